/*
 * Builds the program's dialogs, all owned by the main window, and wires them to the window's menu
 * commands, live settings, album files and flag marks. CreateDialogs creates each dialog into its
 * global pointer, then calls MarkAlbumFlags and ConnectFormCommands; these helpers dereference
 * those globals, so they run only after the dialogs they touch exist. Most connections carry a
 * dialog or a page as their context object, so a connection ends when that object is destroyed.
 * ForgetDialogs only clears the pointers once the window has taken its dialogs with it.
 */
#include "album/ui/forms.h"

#include "album/document/naming.h"
#include "album/document/programvalues.h"
#include "album/generate/generatesettings.h"
#include "album/publish/settingsreport.h"
#include "album/ui/configurepage.h"
#include "album/ui/generatepage.h"
#include "album/ui/outputfolderpage.h"
#include "album/ui/tfrmselectdir.h"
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
#include "album/ui/livesettings.h"
#include "album/ui/mainmenu.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "album/ui/tfrmnewcatalog.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>

#include <functional>

using namespace document;

namespace albumui {

// Filled by CreateDialogs and cleared by ForgetDialogs, like the other dialog pointers.
TfrmFullScreen *frmFullScreen = nullptr;

namespace {

// Runs a command of the main window's menu; the item's owner connects what
// it does, and a disabled item does nothing.
std::function<void()> menuCommand(QAction *item)
{
    // The QPointer becomes null when the action is deleted, so a command run after its menu item
    // is gone does nothing instead of touching a freed action.
    return [item = QPointer<QAction>(item)] {
        if (item)
            item->trigger();
    };
}

// The dialogs the main window's parts open themselves.
void HandDialogs(const ProgramFiles &files, const MainFormParts &main)
{
    // Each part receives references, so these dialogs must already exist; ConnectFormCommands, the
    // only caller here, runs after all of them are created.
    main.menu->setDialogs(*frmFileTypes, *frmPreview, *frmLog, *frmAbout);
    main.settings->setPreferences(*frmCatalogPref);
    main.albumFiles->useDialogs(*frmCatalogPref, *frmNewCatalog);
    // The catalog page of the preferences dialog is shown only when a catalog name is set; files
    // is captured by reference and read at each request, so the name current at that moment
    // decides.
    QObject::connect(main.pages.tsTwo, &ConfigurePage::preferencesRequested, frmCatalogPref,
                     ui::guarded([&files, dialog = frmCatalogPref] {
                         dialog->setCatalogPageVisible(!files.CatalogName.isEmpty());
                         ui::showModal(*dialog);
                     }));
    // Each request first prepares the dialog's content and only then shows it modally.
    QObject::connect(frmFTP, &TfrmFTP::firewallRequested, frmFirewall, ui::guarded([dialog = frmFirewall] {
                         dialog->FormShow();
                         ui::showModal(*dialog);
                     }));
    QObject::connect(frmFTP, &TfrmFTP::wizardRequested, frmWizard, ui::guarded([dialog = frmWizard] {
                         dialog->Open();
                         ui::showModal(*dialog);
                     }));
}

// The album's flags are the main window's; the dialogs only say what changed.
void MarkAlbumFlags(const MainFormParts &main)
{
    // The dialog is both sender and context of the connection, so the mark stops being called once
    // the dialog is destroyed.
    QObject::connect(frmPreview, &TfrmPreview::renderNeeded, frmPreview, main.markRenderNeeded);
    QObject::connect(frmEditor, &TfrmEditor::renderNeeded, frmEditor, main.markRenderNeeded);
    QObject::connect(frmCatalogPref, &TfrmCatalogPref::renderNeeded, frmCatalogPref, main.markRenderNeeded);
    QObject::connect(frmEditor, &TfrmEditor::albumModified, frmEditor, main.markAlbumModified);
    QObject::connect(frmCatalogPref, &TfrmCatalogPref::albumModified, frmCatalogPref, main.markAlbumModified);
    // The only flag that carries a value: the dialog's check result goes to the window's configure
    // mark.
    QObject::connect(frmCatalogPref, &TfrmCatalogPref::configureChecked, frmCatalogPref, main.markConfigureOK);
}

void ConnectFormCommands(ProgramValues &values, const MainFormParts &main)
{
    HandDialogs(values.files, main);
    // The dialogs' save commands trigger the menu's own actions, so while a menu item is disabled
    // the dialog's command does nothing as well.
    frmCatalogPref->SaveCatalogClick = menuCommand(main.menu->SaveCatalog);
    frmCatalogPref->SaveCurrentAlbumSettings1Click = menuCommand(main.menu->SaveCurrentAlbumSettings1);
    frmCatalogPref->ReadConfigFile = [settings = main.settings](const QString &path, bool full) {
        settings->ReadConfigFile(path, full);
    };
    frmEditor->SaveCatalogClick = menuCommand(main.menu->SaveCatalog);
    // The report is built when the log asks for it, so the page values are read from the step
    // pages' controls at that moment; pages is copied into the lambda by value, keeping the page
    // pointers after main itself is gone.
    frmLog->report = [&values, pages = main.pages] {
        publish::ReportPageValues page;
        page.ShortAlbumName = pages.tsTwo->edShortAlbumName->text();
        page.UploadDirectory = pages.tsFive->edUploadDirectory->text();
        page.OverwritePhotos = pages.tsFive->cbOverwritePhotos->isChecked();
        page.IndexPageBgFileName = pages.tsThree->edIndexPageBgFileName->text();
        page.PhotoTileBgFileName = pages.tsThree->edPhotoTileBgFileName->text();
        return publish::SettingsReport(values, pages.tsFour->readSettings(), page);
    };

    frmPreview->SaveCurrentAlbumSettings1Click = menuCommand(main.menu->SaveCurrentAlbumSettings1);
    // Calls the album file commands directly rather than a menu action, so the menu item's enabled
    // state does not matter here.
    frmPreview->WriteAlbumSettings = [files = main.albumFiles] { files->SaveAlbumPreferences(); };
}

} // namespace

void CreateDialogs(ProgramValues &values, MachineSettings &machine, const MainFormParts &main)
{
    // Every dialog takes the main window as its Qt parent, so the window deletes them all when it
    // is destroyed.
    QWidget *owner = main.window;
    frmFileTypes = new TfrmFileTypes(values.machine, machine, owner);
    // A save of the file formats repaints the viewport of step one's file list so its items are
    // drawn again.
    QObject::connect(frmFileTypes, &TfrmFileTypes::formatsSaved, main.pages.tsOne,
                     [page = main.pages.tsOne] { page->fileList->viewport()->update(); });
    frmJPEG = new TfrmJPEG(values.machine, machine, owner);
    frmSelectDir = new TfrmSelectDir(owner);
    frmFTP = new TfrmFTP(values.files, values.upload, machine, owner);
    // When an upload profile is taken, step five shows this fixed text as the upload location.
    QObject::connect(frmFTP, &TfrmFTP::profileTaken, main.pages.tsFive,
                     [page = main.pages.tsFive] { page->showUploadLocation(QStringLiteral(".../")); });
    frmAbout = new TfrmAbout(values.files.ProgramTitle, owner);
    frmPreview = new TfrmPreview(values.files, values.mirrors, owner);
    frmEditor = new TfrmEditor(values.files, *main.photos, owner);
    frmCatalogPref = new TfrmCatalogPref(values.files, values.mirrors, owner);
    // Runs after the preview, editor and preferences dialogs exist, since it connects exactly
    // those three.
    MarkAlbumFlags(main);
    // The wizard is given the FTP dialog itself, so it must be created after frmFTP.
    frmWizard = new TfrmWizard(values.upload, *frmFTP, owner);
    frmLog = new TfrmLog(owner);
    frmFirewall = new TfrmFirewall(values.files, values.upload, owner);
    frmNewCatalog = new TfrmNewCatalog(owner);
    frmFullScreen = new TfrmFullScreen(owner);
    // Called last, once every dialog pointer it dereferences is set.
    ConnectFormCommands(values, main);
}

// Clears the pointers without deleting anything; as children of the main window the dialogs are
// already gone, and any later check of a pointer finds null.
void ForgetDialogs()
{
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
