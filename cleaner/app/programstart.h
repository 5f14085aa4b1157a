#pragma once

#include "cleaner/app/frmmain.h"
#include "cleaner/app/prefixinstallation.h"

#include <QString>

#include <memory>

namespace registry {
class SettingsStore;
}

namespace app {

struct StartedProgram
{
    std::unique_ptr<PrefixInstallation> installation;
    std::unique_ptr<frmMain> window;
};

// The start after the test for a second instance: the splash for its two seconds, with the
// prefix read behind it once it is on the screen, then the main window, shown.
StartedProgram startProgram(registry::SettingsStore &settings, const QString &programFolder, const QString &strVersion);

} // namespace app
