#include "album/ui/forms.h"

#include "album/document/programvalues.h"
#include "album/generate/generatesettings.h"
#include "album/publish/settingsreport.h"
#include "album/ui/configurepage.h"
#include "album/ui/generatepage.h"
#include "album/ui/outputfolderpage.h"
#include "album/ui/placeholderforms.h"
#include "album/ui/selectphotospage.h"
#include "album/ui/shellfilelist.h"
#include "album/ui/tfrmabout.h"
#include "album/ui/tfrmcatalogpref.h"
#include "album/ui/tfrmeditor.h"
#include "album/ui/tfrmjpeg.h"
#include "album/ui/tfrmpreview.h"
#include "album/ui/tfrmfullscreen.h"
#include "album/ui/tfrmfiletypes.h"
#include "album/ui/tfrmfirewall.h"
#include "album/ui/tfrmftp.h"
#include "album/ui/tfrmlog.h"
#include "album/ui/tfrmwizard.h"
#include "album/ui/uploadpage.h"
#include "album/ui/albumfilecommands.h"
#include "album/ui/tfrmmain.h"
#include "album/ui/tfrmnewcatalog.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>

#include <functional>

using namespace document;
using namespace generate;
using namespace publish;

namespace albumui {

TfrmFullScreen *frmFullScreen = nullptr;

void CreateForms(ProgramValues &values, const QString &programFolder, MachineSettings &machine)
{
    frmMain = new TfrmMain(values, programFolder, machine);
    frmFileTypes = new TfrmFileTypes(values, machine, frmMain);
    QObject::connect(frmFileTypes, &TfrmFileTypes::formatsSaved, frmMain->tsOne,
                     [page = frmMain->tsOne] { page->fileList->viewport()->update(); });
    frmJPEG = new TfrmJPEG(values, machine, frmMain);
    frmSelectDir = new TfrmSelectDir(frmMain);
    frmFTP = new TfrmFTP(values, machine, frmMain);
    QObject::connect(frmFTP, &TfrmFTP::profileTaken, frmMain->tsFive,
                     [page = frmMain->tsFive] { page->showUploadLocation(QStringLiteral(".../")); });
    frmAbout = new TfrmAbout(values.ProgramTitle, frmMain);
    frmPreview = new TfrmPreview(values, frmMain);
    frmEditor = new TfrmEditor(values, *frmMain->Photos, frmMain);
    frmCatalogPref = new TfrmCatalogPref(values, frmMain);
    frmWizard = new TfrmWizard(values, *frmFTP, frmMain);
    frmLog = new TfrmLog(frmMain);
    frmFirewall = new TfrmFirewall(values, frmMain);
    frmNewCatalog = new TfrmNewCatalog(frmMain);
    frmFullScreen = new TfrmFullScreen(frmMain);
    ConnectFormCommands();
}

namespace {

// Runs a command of the main window's menu by the item's name; the item's
// owner connects what it does.
std::function<void()> menuCommand(const char *item)
{
    return [name = QString::fromLatin1(item)] {
        if (!frmMain)
            return;
        if (auto *action = frmMain->findChild<QAction *>(name))
            action->trigger();
    };
}

} // namespace

void ConnectFormCommands()
{
    frmCatalogPref->SaveCatalogClick = menuCommand("SaveCatalog");
    frmCatalogPref->SaveCurrentAlbumSettings1Click = menuCommand("SaveCurrentAlbumSettings1");
    frmMain->AlbumFiles->watchPreferences(*frmCatalogPref);
    frmCatalogPref->ReadConfigFile = [](const QString &path, bool full) { frmMain->ReadConfigFile(path, full); };
    frmEditor->SaveCatalogClick = menuCommand("SaveCatalog");
    frmLog->report = [] {
        publish::ReportPageValues page;
        page.ShortAlbumName = frmMain->tsTwo->edShortAlbumName->text();
        page.UploadDirectory = frmMain->tsFive->edUploadDirectory->text();
        page.OverwritePhotos = frmMain->tsFive->cbOverwritePhotos->isChecked();
        page.IndexPageBgFileName = frmMain->tsThree->edIndexPageBgFileName->text();
        page.PhotoTileBgFileName = frmMain->tsThree->edPhotoTileBgFileName->text();
        return publish::SettingsReport(frmMain->values(), frmMain->tsFour->readSettings(), page);
    };

    frmPreview->SaveCurrentAlbumSettings1Click = menuCommand("SaveCurrentAlbumSettings1");
    // The album's own file, wherever it was opened from or saved to.
    frmPreview->WriteAlbumSettings = [] {
        QString folder = frmMain->SaveCatalogFolder;
        if (!folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
        frmMain->WriteConfigFile(folder + frmMain->values().CatalogName);
    };
}

void DestroyForms()
{
    // The dialogs are children of the main window and go with it.
    delete frmMain;
    frmMain = nullptr;
    frmFileTypes = nullptr;
    frmJPEG = nullptr;
    frmSelectDir = nullptr;
    frmFTP = nullptr;
    frmAbout = nullptr;
    frmPreview = nullptr;
    frmEditor = nullptr;
    frmCatalogPref = nullptr;
    frmWizard = nullptr;
    frmLog = nullptr;
    frmFirewall = nullptr;
    frmNewCatalog = nullptr;
    frmFullScreen = nullptr;
}

} // namespace albumui
