#include "album/document/hivemachinesettings.h"
#include "album/document/naming.h"
#include "platform/fileio/programfolder.h"
#include "album/document/programvalues.h"
#include "album/ui/forms.h"
#include "album/ui/tfrmmain.h"
#include "platform/core/memory.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"

#include <QApplication>
#include <QFileInfo>

using namespace albumui;
using namespace document;

int main(int argc, char *argv[])
{
    core::useOneHeap();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pixoria"));
    // The windows' titles name the program themselves; a display name would be added to each.
    ui::setApplicationTitle(program().files.ProgramTitle);
    // An exception that escapes the start is shown, then the program ends.
    ui::guard([&] {
        const QString folder = withSlash(
            fileio::resolveProgramFolder(QCoreApplication::applicationDirPath(), QStringLiteral("pixoria")));
        // The per-machine settings live in the program's own hive file.
        HiveMachineSettings machine(folder + QLatin1String("album.reg"));
        CreateForms(program(), folder, machine);
        frmMain->show();
        app.exec();
        DestroyForms();
    });
    return 0;
}
