/*
 * Starts the program: it sets up the application, opens the settings file in the program folder,
 * and reads the stored version (by default "1.25") for its messages. A lock tied to the default
 * prefix lets only one copy run; a second copy shows a notice and exits with 0. Otherwise it
 * builds the main window and, when asked, queues one quick scan to run once the event loop starts.
 */
#include "cleaner/app/applicationsetup.h"
#include "cleaner/app/productname.h"
#include "cleaner/app/programstart.h"
#include "platform/fileio/programfolder.h"
#include "cleaner/app/singleinstance.h"
#include "platform/registry/settingsstore.h"
#include "platform/ui/dialogs.h"
#include "platform/winenv/winprefix.h"

#include <QApplication>
#include <QTimer>

#include <memory>

using namespace app;
using namespace registry;
using namespace winenv;

namespace {

bool quickScanAsked()
{
    // The arguments are joined with spaces, so "-Quick" matches anywhere, even inside a longer
    // argument such as "-QuickScan".
    return QCoreApplication::arguments().join(QLatin1Char(' ')).contains(QLatin1String("-Quick"), Qt::CaseInsensitive);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    setUpApplication();

    const QString programFolder = fileio::resolveProgramFolder(QCoreApplication::applicationDirPath(),
                                                               QStringLiteral("Saltrune"));
    SettingsStore settings;
    settings.open(programFolder + QStringLiteral("/settings.reg"));
    const QString strVersion = settings.getSetting(productName + QStringLiteral("_Version"), QStringLiteral("Version"),
                                                   QStringLiteral("Version"), QStringLiteral("1.25"));

    SingleInstance instance(WinPrefix::defaultPath());
    if (!instance.tryLock()) {
        ui::showInformation(productName + QStringLiteral(" v") + strVersion + QStringLiteral(" is already running."),
                            productName);
        return 0;
    }

    const StartedProgram started = startProgram(settings, programFolder, strVersion);
    frmMain *form = started.window.get();
    if (quickScanAsked())
        QTimer::singleShot(0, form, [form] { form->runQuickScanOnce(); });
    return app.exec();
}
