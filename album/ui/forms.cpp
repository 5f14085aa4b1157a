#include "album/ui/forms.h"

#include "album/document/programvalues.h"
#include "album/ui/placeholderforms.h"
#include "album/ui/selectphotospage.h"
#include "album/ui/shellfilelist.h"
#include "album/ui/tfrmabout.h"
#include "album/ui/tfrmcatalogpref.h"
#include "album/ui/tfrmfullscreen.h"
#include "album/ui/tfrmfiletypes.h"
#include "album/ui/tfrmmain.h"
#include "album/ui/tfrmnewcatalog.h"

TfrmFullScreen *frmFullScreen = nullptr;

void CreateForms(ProgramValues &values, const QString &programFolder, MachineSettings &machine)
{
    frmMain = new TfrmMain(values, programFolder, machine);
    frmFileTypes = new TfrmFileTypes(values, machine, frmMain);
    QObject::connect(frmFileTypes, &TfrmFileTypes::formatsSaved, frmMain->tsOne,
                     [page = frmMain->tsOne] { page->fileList->viewport()->update(); });
    frmJPEG = new TfrmJPEG(frmMain);
    frmSelectDir = new TfrmSelectDir(frmMain);
    frmFTP = new TfrmFTP(frmMain);
    frmAbout = new TfrmAbout(values.ProgramTitle, frmMain);
    frmPreview = new TfrmPreview(frmMain);
    frmEditor = new TfrmEditor(frmMain);
    frmCatalogPref = new TfrmCatalogPref(frmMain);
    frmWizard = new TfrmWizard(frmMain);
    frmLog = new TfrmLog(frmMain);
    frmFirewall = new TfrmFirewall(frmMain);
    frmNewCatalog = new TfrmNewCatalog(frmMain);
    frmFullScreen = new TfrmFullScreen(frmMain);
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
