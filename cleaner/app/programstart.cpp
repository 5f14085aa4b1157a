#include "cleaner/app/programstart.h"

#include "cleaner/app/frmsplash.h"
#include "cleaner/app/leftovers.h"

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
    // What a kill left of the last run's writes; this instance has the prefix to itself now.
    const PrefixPaths *paths = started.installation->paths();
    removeLeftovers(paths ? paths->prefixFolder() : QString(), programFolder + QStringLiteral("/Backup"));
    started.window = std::make_unique<frmMain>(*started.installation, settings, programFolder, strVersion);
    started.window->showAtStart();
    return started;
}

} // namespace app
