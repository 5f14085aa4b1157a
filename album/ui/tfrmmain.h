#pragma once

#include "album/document/naming.h"
#include "album/document/programvalues.h"
#include "album/ui/forms.h"
#include "album/ui/windowplacement.h"

#include <QImage>
#include <QMainWindow>

#include <array>
#include <memory>

class QFrame;
class QWindow;
class QLabel;

namespace document {
class MachineSettings;
class PhotoList;
} // namespace document

namespace albumui {

class AlbumFileCommands;
class CommandLock;
class ConfigurePage;
class GeneratePage;
class LiveSettings;
class MainMenu;
class OutputFolderPage;
class SelectPhotosPage;
class StepPageControl;
class TemplateCommands;
class TColorSpeedButton;
class UploadPage;

// The album program's main window: the toolbar, the five step panels with the
// hover help, and the page control with the five step pages. Its constructor
// prepares the program folder and reads the machine settings; its first
// showing shows the splash and loads the basic album's settings.
class TfrmMain : public QMainWindow
{
    Q_OBJECT

public:
    // values: the program's values; programFolder: the program folder (with
    // the trailing "/"); machine: the per-machine settings store.
    TfrmMain(document::ProgramValues &values, const QString &programFolder, document::MachineSettings &machine,
             QWidget *parent = nullptr);
    ~TfrmMain() override;

    // Toolbar
    std::array<TColorSpeedButton *, 9> ToolButtons{};
    TColorSpeedButton *SaveButton = nullptr;

    // Step panels
    std::array<QFrame *, 5> PanelStep{};
    std::array<QLabel *, 5> lblStep{};
    QLabel *imgFolders, *imgPixelSize, *imgFileDrawer, *imgGrinder, *imgFTP;
    QLabel *lblHelp;

    // The step pages: each owns its controls.
    StepPageControl *PageControl1 = nullptr;
    SelectPhotosPage *tsOne = nullptr;
    ConfigurePage *tsTwo = nullptr;
    OutputFolderPage *tsThree = nullptr;
    GeneratePage *tsFour = nullptr;
    UploadPage *tsFive = nullptr;

    // The album's photo list, shown by tsOne's lbImages.
    document::PhotoList *Photos;
    MainMenu *Menu = nullptr;
    AlbumFileCommands *AlbumFiles = nullptr; // File menu: new, open, save, close
    TemplateCommands *Templates = nullptr;   // template list, backgrounds

    QString HelpFile;

    document::ProgramValues &values() { return m_values; }
    StepPages pages() const;
    // What the dialogs act on.
    MainFormParts formParts();

    // The work of the first showing; later calls do nothing.
    void FormShow();

    void BuildToolbar();
    void HighlightStep(int step);
    int highlightedStep() const { return m_highlighted; }

    // Step gates, by the control that runs them.
    void lblStep1Click();
    void pnlStepOneClick();
    void PanelStep1Click(); // the step-2 panel gate
    void lblStep2Click();
    void PanelStep3Click();
    void lblStep3Click();
    void imgFileDrawerClick();
    void PanelStep4Click();
    void lblStep4Click();
    void PanelStep5Click();
    void lblStep5Click();
    // Runs before the page control changes to index; false keeps the page.
    bool PageControl1Changing(int index);
    void tsTwoEnter();
    void tsThreeExit();
    // The window has become the application's active window again: step 1,
    // unless a generation or an upload runs.
    void FormActivate();
    // A generation or an upload is running.
    bool runInProgress() const;
    // The application's active window changed to now (null: another program's).
    void focusWindowChanged(QWindow *now);

    // Shows msg in an error box and appends it to error.log.
    void LogMessage(const QString &msg);

    // The settings files: template and album settings keys.
    void ReadConfigFile(const QString &path, bool full);
    void WriteConfigFile(const QString &path);

    document::NamingOptions namingOptions() const;

    // Lists the album templates into cbPhotoAlbum.
    void AddAlbums();

    // The album commands other forms run: the save of the album file, and
    // the save of the settings as the current template (with its question).
    bool SaveCatalogClick();
    void SaveCurrentAlbumSettings1Click();
    // Toolbar button 2: the save with the button shown grey meanwhile.
    void btnSaveCatClick();

    // The background picture tiled over the window.
    void TileFormBackground(QPainter &painter, const QSize &area);
    void FormResize();

    // Stores the window placement, the step-1 folder and the last album in
    // album.cfg, then asks about a changed album: false keeps the program open.
    bool FormClose();

    void btnConfigureClick();
    void btnHelpClick();
    // Tools > Photo Album Editor: needs photos in the album.
    void btnEditorClick();
    // Settings > JPEG Compression and its toolbar button.
    void SelectBaseNames1Click();
    // Settings > File Upload Settings and its toolbar button: Remote Settings.
    void FTPSettings1Click();
    // A topic of the program's help file; empty: the contents.
    void showHelp(const QString &topic);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    void buildStepPanels(QWidget *client);
    void connectStepPanels();
    void buildPages(QWidget *client);
    void connectPages();
    void connectMenu();
    void connectAlbumCommands();
    // Holds back the album's commands while runningPage (step 4 or 5) runs.
    void lockAlbum(QWidget *runningPage);
    void startUp(document::MachineSettings &machine);
    void recomputeFlags();
    bool refuse(bool panelForm);
    // The gates of steps 3, 4 and 5; the panel form also marks the step as refused.
    void openStep3(bool panelForm);
    void openLaterStep(int step, bool panelForm);
    void goToPage(QWidget *page);
    void focusMoved(QWidget *old, QWidget *now);

    // The album's flags are the window's: its pages and dialogs say what
    // changed, and these mark it.
    void markRenderNeeded() { m_values.state.RenderNeeded = true; }
    void markAlbumModified() { m_values.state.AlbumModified = true; }
    void markConfigureOK(bool ok) { m_values.state.ConfigureOK = ok; }
    // A background picture was typed or chosen: the output step may be left.
    void markBackgroundChosen()
    {
        markAlbumModified();
        m_values.state.OutputFolderOK = true;
    }

    document::ProgramValues &m_values;
    WindowPlacer m_placement;
    int m_highlighted = 1;
    // The last window of the application to become active was a dialog.
    bool m_dialogWasActive = false;
    QWidget *m_client = nullptr;
    CommandLock *m_lock = nullptr;
    std::unique_ptr<LiveSettings> m_settings;
    QImage m_background; // the picture tiled over the window
    bool m_backgroundRead = false;
    // What the start found wrong in the settings files, shown at the first show.
    QStringList m_startWarnings;
};

extern TfrmMain *frmMain;

// Creates every form of the program once, in its fixed order: the main window
// first, then the dialogs. They live until DestroyForms.
void CreateForms(document::ProgramValues &values, const QString &programFolder, document::MachineSettings &machine);
void DestroyForms();

} // namespace albumui
