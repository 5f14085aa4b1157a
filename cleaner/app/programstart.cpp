#include "cleaner/app/programstart.h"

#include "cleaner/app/frmsplash.h"

namespace app {

StartedProgram startProgram(registry::SettingsStore &settings, const QString &programFolder, const QString &strVersion)
{
    StartedProgram started;
    {
        frmSplash splash(programFolder);
        splash.showWhile([&] { started.installation = std::make_unique<PrefixInstallation>(); });
    }
    if (!started.installation)
        started.installation = std::make_unique<PrefixInstallation>();
    started.window = std::make_unique<frmMain>(*started.installation, settings, programFolder, strVersion);
    started.window->showAtStart();
    return started;
}

} // namespace app
