/*
 * This is the main window of a five-step album wizard: a toolbar, a File menu, a row of step
 * panels and a five-page tab control, over a tiled background. The constructor builds these in
 * order, and later pieces take references to earlier ones. startUp then reads the stored
 * configuration. Moving between steps goes through gate methods that check PhotosAdded,
 * ConfigureOK, OutputFolderOK and AlbumGenerated; a failed check refuses with a beep and a
 * message, and the step highlight follows the shown page. While a generation or upload runs,
 * lockAlbum hands CommandLock every control that could change the album, and the finished signal
 * releases it.
 */
#include "album/ui/tfrmmain.h"

#include "album/document/naming.h"
#include "album/document/errorlog.h"
#include "album/document/templates.h"
#include "album/document/photolist.h"
#include "album/document/programsettings.h"
#include "album/document/thumbcache.h"
#include "album/ui/albumfilecommands.h"
#include "album/publish/ftpprofile.h"
#include "album/generate/generatejob.h"
#include "album/generate/generatesettings.h"
#include "album/publish/uploadsettings.h"
#include "album/ui/commandlock.h"
#include "album/ui/configurepage.h"
#include "album/ui/generatepage.h"
#include "album/ui/livesettings.h"
#include "album/ui/logmessage.h"
#include "album/ui/mainmenu.h"
#include "album/ui/outputfolderpage.h"
#include "album/ui/pagewidgets.h"
#include "album/ui/selectphotospage.h"
#include "album/ui/steppagecontrol.h"
#include "album/ui/steppanel.h"
#include "album/ui/tcolorspeedbutton.h"
#include "album/ui/templatecommands.h"
#include "album/ui/tfrmabout.h"
#include "album/ui/tfrmcatalogpref.h"
#include "album/ui/tfrmeditor.h"
#include "album/ui/tfrmftp.h"
#include "album/ui/tfrmjpeg.h"
#include "album/ui/uploadpage.h"
#include "platform/ui/dialoggeometry.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "platform/core/numbers.h"
#include "platform/ini/profile.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QScopeGuard>
#include <QScreen>
#include <QStandardPaths>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <QWindow>

#include <algorithm>

using namespace document;
using namespace ini;

namespace albumui {

// Set by CreateForms and cleared by DestroyForms or by the destructor, so it is null once the
// window is gone.
TfrmMain *frmMain = nullptr;

namespace {

const QString M1 = QStringLiteral("You did not add any photographs to your photo album in Step 1.\r\n\r\n"
                                  "The \"Options\" button contains options for moving photos to/from the photo album.");
const QString M2 = QStringLiteral("You must first select an Output Folder from Step 3.");
const QString M3 = QStringLiteral("You must first generate a photo album in Step 4.\r\n");

struct ToolButtonDef
{
    const char *glyph;
    const char *hint;
};

// BuildToolbar places entry i at x = 10 + 42*i, so the order sets both the position and the index
// used for wiring: 0–2 album files, 3 configure, 4 compression, 5 upload, 6 formats, 7 web site, 8
// help.
const ToolButtonDef toolButtons[9] = {
    {"resource/New.res", "New Photo Album"},
    {"resource/open.res", "Open Photo Album"},
    {"resource/Save.res", "Save Photo Album"},
    {"resource/config.res", "Configuration Settings"},
    {"resource/compress.res", "JPEG Compression Settings"},
    {"resource/ftp.res", "File Transfer Protocal (Upload)"}, // spelt as the program always has: keep
    {"resource/jpg.res", "Graphic Formats"},
    {"resource/surf.res", "View Morvane Software Website"},
    {"resource/Help.res", "Read Help File"},
};

// Left edges of the five step panels, each 121 pixels wide. The last sets the window width in
// startUp: 643 + 121 + 15 = 779.
constexpr int PanelLeft[5] = {10, 169, 331, 488, 643};
const char *const StepCaptions[5] = {"1. Select Photos", "2. Configure", "3. Output Folder", "4. Generate",
                                     "5. Upload"};
const char *const PageCaptions[5] = {"1. Select Photos  ", "2. Configure Settings  ", "3. Select Destination Folder  ",
                                     "4. Generate Photo Album  ", "5. Upload Photo Album  "};
// Each panel's picture; the step-2 panel shares the gate of step 2's caption.
const char *const PictureNames[5] = {"imgFolders", "imgPixelSize", "imgFileDrawer", "imgGrinder", "imgFTP"};
const char *const PictureFiles[5] = {"resource/folders.bmp", "resource/pixelsize.bmp", "resource/filedrawer.bmp",
                                     "resource/grinder.bmp", "resource/ftpstep.bmp"};
// Indexed like the pages, so the page-change handler can tell whether the help text shown belongs
// to the new page's step.
const char *const HoverHelp[5] = {
    "Select the photos to include in your Photo Album Catalog - Use the Arrow Buttons to select photos",
    "Select a Photo Album template and adjust many configuration settings",
    "Select the the destination folder where the photo album is created", // "the the" as the program always had it: keep
    "Generate the photo album including all HTML documents and thumbnails",
    "Publish your photo album on the Internet",
};

// The client area of the main window: paints the tiled background.
class BackgroundWidget : public QWidget
{
public:
    explicit BackgroundWidget(TfrmMain *form) : QWidget(form), m_form(form) {}

protected:
    // Painting is left to the form, which reads and keeps the tile image.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        m_form->TileFormBackground(painter, size());
    }

private:
    TfrmMain *m_form;
};

} // namespace

// Order matters here. The pages must exist before LiveSettings takes PageControl1 and tsThree, and
// startUp builds the toolbar that connectMenu and connectAlbumCommands later wire by index.
TfrmMain::TfrmMain(ProgramValues &values, const QString &programFolder, MachineSettings &machine, QWidget *parent)
    : QMainWindow(parent), m_values(values), m_placement(*this, values.window)
{
    setObjectName(QStringLiteral("frmMain"));
    m_values.files.ProgramFolder = withSlash(programFolder);
    resize(785, 571);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(11);
    setFont(font);

    QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("File1"));

    m_client = new BackgroundWidget(this);
    m_client->setObjectName(QStringLiteral("client"));
    m_client->setMouseTracking(true);
    // With mouse tracking on, moves without a pressed button reach eventFilter, which clears the
    // hover help.
    m_client->installEventFilter(this);
    setCentralWidget(m_client);

    Photos = new PhotoList(this);
    m_lock = new CommandLock(this);
    buildStepPanels(m_client);
    buildPages(m_client);
    m_settings = std::make_unique<LiveSettings>(m_values.files, m_values.mirrors, *PageControl1, *tsThree);
    tsFour->setSettings(*m_settings);
    connectPages();

    // These two connections drive step 2's enter and step 3's exit handling and the
    // return-to-step-1 on reactivation.
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget *old, QWidget *now) { ui::guard([&] { focusMoved(old, now); }); });
    connect(qApp, &QGuiApplication::focusWindowChanged, this,
            [this](QWindow *now) { ui::guard([&] { focusWindowChanged(now); }); });

    startUp(machine);
    Menu = new MainMenu(menuBar(), file, this);
    connectMenu();
    Templates = new TemplateCommands(m_values.files, m_values.mirrors, *tsTwo, *tsThree, *m_settings, *Menu, this);
    connect(Templates, &TemplateCommands::renderNeeded, this, &TfrmMain::markRenderNeeded);
    connect(Templates, &TemplateCommands::albumModified, this, &TfrmMain::markAlbumModified);
    connect(Templates, &TemplateCommands::backgroundChosen, this, &TfrmMain::markBackgroundChosen);
    // After the start, which has read the last album the File menu offers.
    AlbumFiles = new AlbumFileCommands(m_values.files, m_values.state, m_values.mirrors, *Photos, pages(), *m_settings,
                                       *Templates, *Menu, this);
    connectAlbumCommands();
}

TfrmMain::~TfrmMain()
{
    // Focus moves while the child widgets go; by then this is no longer a TfrmMain.
    QObject::disconnect(qApp, nullptr, this, nullptr);
    // The global is cleared only when it points to this window.
    if (frmMain == this)
        frmMain = nullptr;
}

void CreateForms(ProgramValues &values, const QString &programFolder, MachineSettings &machine)
{
    frmMain = new TfrmMain(values, programFolder, machine);
    // The dialogs receive the main window's parts, so the main window has to exist first.
    CreateDialogs(values, machine, frmMain->formParts());
}

void DestroyForms()
{
    // The dialogs are children of the main window and go with it.
    delete frmMain;
    frmMain = nullptr;
    ForgetDialogs();
}

StepPages TfrmMain::pages() const
{
    return {tsOne, tsTwo, tsThree, tsFour, tsFive};
}

// Besides the pages and helpers, the dialogs get callbacks that capture this. They must not be
// called after the window is destroyed.
MainFormParts TfrmMain::formParts()
{
    MainFormParts parts{this, pages(), Photos, AlbumFiles, m_settings.get(), Menu};
    parts.markRenderNeeded = [this] { markRenderNeeded(); };
    parts.markAlbumModified = [this] { markAlbumModified(); };
    parts.markConfigureOK = [this](bool ok) { markConfigureOK(ok); };
    return parts;
}

void TfrmMain::buildStepPanels(QWidget *client)
{
    QFont stepFont(QStringLiteral("Arial"));
    stepFont.setPixelSize(13);
    stepFont.setBold(true);
    std::array<StepPanel *, 5> panels{};
    for (int k = 0; k < 5; ++k) {
        auto *panel = new StepPanel(k + 1, QString::fromLatin1(StepCaptions[k]), PictureNames[k], client);
        panel->setGeometry(PanelLeft[k], 32, 121, 101);
        panel->caption()->setFont(stepFont);
        panel->loadPicture(m_values.files.ProgramFolder + QLatin1String(PictureFiles[k]));
        panels[std::size_t(k)] = panel;
        // PanelStep and lblStep hold the panels and captions in step order, indexed 0–4 for steps
        // 1–5. HighlightStep, lockAlbum and FormResize rely on that order.
        PanelStep[std::size_t(k)] = panel;
        lblStep[std::size_t(k)] = panel->caption();
    }
    imgFolders = panels[0]->picture();
    imgPixelSize = panels[1]->picture();
    imgFileDrawer = panels[2]->picture();
    imgGrinder = panels[3]->picture();
    imgFTP = panels[4]->picture();

    lblHelp = named(new QLabel(client), "lblHelp");
    QFont helpFont(QStringLiteral("Arial"));
    helpFont.setPixelSize(15);
    lblHelp->setFont(helpFont);
    QPalette p = lblHelp->palette();
    p.setColor(QPalette::WindowText, Qt::white);
    lblHelp->setPalette(p);
    // The help line sits 25 pixels above the page control's top at 157, and FormResize keeps that
    // gap.
    lblHelp->setGeometry(8, 157 - 25, 760, 20);
    connectStepPanels();
}

void TfrmMain::connectStepPanels()
{
    // Per panel: the panel's own gate, its caption's and its picture's.
    using Gate = void (TfrmMain::*)();
    // Each row gives the handlers for a panel's frame, caption and picture clicks. The step-3
    // picture uses imgFileDrawerClick, which does nothing when configuration is not OK, where
    // openStep3 beeps.
    const struct
    {
        Gate panel, caption, picture;
    } gates[5] = {
        {&TfrmMain::PanelStep1Click, &TfrmMain::lblStep1Click, &TfrmMain::lblStep1Click},
        {&TfrmMain::PanelStep1Click, &TfrmMain::lblStep2Click, &TfrmMain::lblStep2Click},
        {&TfrmMain::PanelStep3Click, &TfrmMain::lblStep3Click, &TfrmMain::imgFileDrawerClick},
        {&TfrmMain::PanelStep4Click, &TfrmMain::lblStep4Click, &TfrmMain::lblStep4Click},
        {&TfrmMain::PanelStep5Click, &TfrmMain::lblStep5Click, &TfrmMain::lblStep5Click},
    };
    for (int k = 0; k < 5; ++k) {
        auto *panel = static_cast<StepPanel *>(PanelStep[std::size_t(k)]);
        const auto &g = gates[k];
        // g is captured by value because gates is a local array that ends with this function.
        connect(panel, &StepPanel::panelClicked, this, [this, g] { (this->*g.panel)(); });
        connect(panel, &StepPanel::captionClicked, this, [this, g] { (this->*g.caption)(); });
        connect(panel, &StepPanel::pictureClicked, this, [this, g] { (this->*g.picture)(); });
        connect(panel, &StepPanel::pictureHovered, this,
                [this, k] { lblHelp->setText(QString::fromLatin1(HoverHelp[k])); });
    }
}

void TfrmMain::buildPages(QWidget *client)
{
    PageControl1 = named(new StepPageControl(client), "PageControl1");
    PageControl1->setGeometry(0, 157, 777, 360);
    PageControl1->setDocumentMode(false);
    PageControl1->tabBar()->setExpanding(false);
    // The returned flag is PageControl1Changing's answer: false when a gate refused the requested
    // step.
    PageControl1->changing = [this](int index) {
        bool allow = true;
        ui::guard([&] { allow = PageControl1Changing(index); });
        return allow;
    };
    tsOne = new SelectPhotosPage(m_values.files, m_values.machine, *Photos);
    tsTwo = new ConfigurePage(m_values.mirrors, m_values.generated);
    tsThree = new OutputFolderPage(m_values.files, m_values.mirrors);
    tsFour = new GeneratePage(m_values.files, m_values.machine, m_values.mirrors, m_values.generated, m_values.state,
                              *Photos);
    tsFive = new UploadPage(m_values.files, m_values.upload, m_values.generated);
    QWidget *pages[5] = {tsOne, tsTwo, tsThree, tsFour, tsFive};
    for (int k = 0; k < 5; ++k)
        PageControl1->addTab(pages[k], QString::fromLatin1(PageCaptions[k]));
    // Moves over step 2's page then reach eventFilter in the same way as moves over the client
    // area.
    tsTwo->setMouseTracking(true);
    tsTwo->installEventFilter(this);
    // The highlight always names the step whose page is shown, whoever changed the page.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        HighlightStep(index + 1);
        // Nor does the hover help of another step's picture stay over this page.
        if (index < 0 || index >= 5 || lblHelp->text() != QLatin1String(HoverHelp[index]))
            lblHelp->clear();
    });
}

void TfrmMain::connectPages()
{
    // Adding photos ticks step 4's render box, so the next generation has rendering selected.
    connect(tsOne, &SelectPhotosPage::photosAdding, this, [this] { tsFour->cbRenderPhotos->setChecked(true); });
    connect(tsOne, &SelectPhotosPage::renderNeeded, this, &TfrmMain::markRenderNeeded);
    connect(tsOne, &SelectPhotosPage::albumModified, this, &TfrmMain::markAlbumModified);
    connect(tsOne, &SelectPhotosPage::photosCounted, this, [this](bool any) { m_values.state.PhotosAdded = any; });
    // An outdated album makes openLaterStep refuse step 5 until the album is generated again.
    connect(tsTwo, &ConfigurePage::generatedAlbumOutdated, this, [this] { m_values.state.AlbumGenerated = false; });
    connect(tsTwo, &ConfigurePage::helpRequested, this, &TfrmMain::showHelp);
    connect(tsThree, &OutputFolderPage::helpRequested, this, &TfrmMain::showHelp);
    connect(tsFour, &GeneratePage::helpRequested, this, &TfrmMain::showHelp);
    connect(tsFive, &UploadPage::helpRequested, this, &TfrmMain::showHelp);
    connect(tsFour, &GeneratePage::renderNeeded, this, &TfrmMain::markRenderNeeded);
    connect(tsFour, &GeneratePage::renderChosen, this, [this](bool render) { m_values.state.RenderNeeded = render; });
    // Each start locks the album and the matching finished signal releases it. A missing finished
    // signal would leave the controls locked.
    connect(tsFour, &GeneratePage::generationStarted, this, [this] { lockAlbum(tsFour); });
    connect(tsFour, &GeneratePage::generationFinished, m_lock, &CommandLock::release);
    // Built on each request, so an upload uses step 4's settings and the generator's frame page as
    // they stand when it starts.
    tsFive->makeUploadSettings = [this] {
        return publish::UploadSettingsFor(m_values.upload, m_values.generated, m_values.mirrors, tsFour->readSettings(),
                                          *Photos, tsFour->generator().framePageFile());
    };
    connect(tsFive, &UploadPage::uploadStarted, this, [this] { lockAlbum(tsFive); });
    connect(tsFive, &UploadPage::uploadFinished, m_lock, &CommandLock::release);
    connect(tsFive, &UploadPage::connectedToServer, this, [this] { goToPage(tsFive); });
}

void TfrmMain::connectMenu()
{
    connect(Menu, &MainMenu::exitRequested, this, &QWidget::close);
    connect(Menu, &MainMenu::configureRequested, this, &TfrmMain::btnConfigureClick);
    connect(Menu, &MainMenu::helpRequested, this, &TfrmMain::showHelp);
    connect(Menu->CatalogEditor1, &QAction::triggered, this, ui::guarded([this] { btnEditorClick(); }));
    connect(Menu->SelectBaseNames1, &QAction::triggered, this, ui::guarded([this] { SelectBaseNames1Click(); }));
    // "View Log Details .." of step 5 shows the report of "&View Log", also while an upload runs.
    connect(tsFive, &UploadPage::logRequested, Menu, ui::guarded([this] { Menu->ViewLog1Click(); }));
    // Toolbar: "JPEG Compression Settings", "Graphic Formats" and the web site button.
    connect(ToolButtons[4], &QAbstractButton::clicked, this, ui::guarded([this] { SelectBaseNames1Click(); }));
    connect(ToolButtons[6], &QAbstractButton::clicked, Menu, ui::guarded([this] { Menu->FileTypes1Click(); }));
    connect(ToolButtons[7], &QAbstractButton::clicked, Menu, ui::guarded([this] { Menu->Visitwebsite1Click(); }));
    // "  &File Upload Settings" and the toolbar's upload button.
    connect(Menu->FTPSettings1, &QAction::triggered, this, ui::guarded([this] { FTPSettings1Click(); }));
    connect(ToolButtons[5], &QAbstractButton::clicked, this, ui::guarded([this] { FTPSettings1Click(); }));
}

void TfrmMain::connectAlbumCommands()
{
    connect(AlbumFiles, &AlbumFileCommands::titleChanged, this, &QWidget::setWindowTitle);
    connect(AlbumFiles, &AlbumFileCommands::stepOneRequested, this, &TfrmMain::lblStep1Click);
    // Toolbar: "New Photo Album", "Open Photo Album" and "Save Photo Album".
    connect(ToolButtons[0], &QAbstractButton::clicked, AlbumFiles,
            ui::guarded([this] { AlbumFiles->NewCatalog1Click(); }));
    connect(ToolButtons[1], &QAbstractButton::clicked, AlbumFiles,
            ui::guarded([this] { AlbumFiles->OpenCatalog1Click(); }));
    // Save goes through btnSaveCatClick, not straight to AlbumFiles, so the button shows its grey
    // pressed face during the save.
    connect(ToolButtons[2], &QAbstractButton::clicked, this, ui::guarded([this] { btnSaveCatClick(); }));
}

void TfrmMain::btnSaveCatClick()
{
    SaveButton->SetColor(0x808080);
    // repaint paints at once, so the grey face appears before the save begins rather than after it
    // returns.
    SaveButton->repaint();
    // The normal face comes back 100 ms after the save, also after a failed one.
    const auto restore = qScopeGuard([button = SaveButton] {
        QTimer::singleShot(100, button, [button] {
            button->SetColor(FormColor);
            button->update();
        });
    });
    SaveCatalogClick();
}

void TfrmMain::FTPSettings1Click()
{
    // Null until the dialogs have been created.
    if (!frmFTP)
        return;
    // Edits left unconfirmed at the last showing are dropped.
    frmFTP->LoadProfile(m_values.files.ProfileName);
    ui::showModal(*frmFTP);
}

void TfrmMain::lockAlbum(QWidget *runningPage)
{
    // Every page but the running one holds commands that change the album or
    // what the run reads; so do the toolbar and the menus. Step 4 keeps only
    // its Cancel, step 5 its Cancel and console.
    QList<QWidget *> widgets{tsOne, tsTwo, tsThree, PageControl1->tabBar()};
    if (runningPage == tsFour)
        widgets << tsFour->pnlGenerate << tsFive;
    else
        widgets << tsFour << tsFive->edUploadDirectory << tsFive->cbOverwritePhotos << tsFive->cbUploadAudio
                << tsFive->cbPassiveMode;
    for (TColorSpeedButton *button : ToolButtons)
        widgets << button;
    QList<QAction *> actions = menuBar()->actions();
    // The index loop re-reads the size on each pass, so submenu actions appended during the loop
    // are visited too, which reaches menus at any depth.
    for (int i = 0; i < actions.size(); ++i)
        if (QMenu *menu = actions[i]->menu())
            actions << menu->actions();
    // The step panels, their captions and pictures would leave step 4 and its
    // Cancel button; their clicks wait until the run is over.
    QList<QObject *> held;
    for (QFrame *panel : PanelStep) {
        held << panel;
        // The children are the caption and the picture, so every click path out of the current
        // step is held.
        for (QObject *child : panel->children())
            held << child;
    }
    m_lock->lock(widgets, actions, held);
}

void TfrmMain::BuildToolbar()
{
    for (int i = 0; i < 9; ++i) {
        auto *button = new TColorSpeedButton(m_client);
        button->setObjectName(QStringLiteral("ToolButton%1").arg(i));
        button->SetColor(FormColor);
        // Nine buttons at a 42-pixel pitch: the last starts at x 346 and ends at 386.
        button->setGeometry(10 + 42 * i, 1, 40, 26);
        // A missing glyph leaves the button without a picture.
        button->LoadGlyph(m_values.files.ProgramFolder + QLatin1String(toolButtons[i].glyph));
        button->setToolTip(QString::fromLatin1(toolButtons[i].hint));
        ToolButtons[std::size_t(i)] = button;
    }
    // SaveButton is the same object as ToolButtons[2]; btnSaveCatClick changes its face.
    SaveButton = ToolButtons[2];
    connect(ToolButtons[3], &QAbstractButton::clicked, this, ui::guarded([this] { btnConfigureClick(); }));
    connect(ToolButtons[8], &QAbstractButton::clicked, this, ui::guarded([this] { btnHelpClick(); }));
}

void TfrmMain::startUp(MachineSettings &machine)
{
    ProgramValues &v = m_values;
    BuildToolbar();
    setBackground(this, FormColor);
    // FormResize subtracts both heights when it sizes the page control.
    v.window.MenuHeight = menuBar()->sizeHint().height();
    v.window.CaptionHeight = style()->pixelMetric(QStyle::PM_TitleBarHeight);
    resize(PanelStep[4]->x() + PanelStep[4]->width() + 15, height());
    setWindowTitle(v.files.ProgramTitle);
    // With no primary screen, the window keeps its default position.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QSize s = screen->size();
        move((s.width() - width()) / 2, (s.height() - height()) / 2);
    }

    const QString &pf = v.files.ProgramFolder;
    // Creates the working folders; mkpath also succeeds when a folder already exists.
    for (const char *folder : {"CDROM", "Projects", "temp", "catalog"})
        QDir().mkpath(pf + QLatin1String(folder));
    HelpFile = pf + QLatin1String("album.htm");
    for (QFrame *panel : PanelStep)
        setBackground(panel, FormColor);

    ReadMachineSettings(machine, v.files, v.machine);
    v.files.PhotosFolder = pf + QLatin1String("PHOTOS");
    // Warnings are collected here and shown by FormShow once the window is on screen.
    const QString lastDirectory = ReadAlbumCfg(pf + QLatin1String("album.cfg"), v.files, v.window, v.upload,
                                               &m_startWarnings);

    // album.cfg holds the proxy password: it is kept readable by its owner only.
    if (QFileInfo::exists(pf + QLatin1String("album.cfg")))
        publish::KeepPrivate(pf + QLatin1String("album.cfg"));
    publish::ReadFTPProfile(publish::ProfilePath(pf, v.files.ProfileName), v.upload);

    // These lists are cleared and the temp files deleted, so each start begins with no generated
    // album and no remote file list.
    v.generated.IndexPageList.clear();
    v.generated.IndexPictureList.clear();
    DeleteTempFiles(pf);
    v.upload.RemoteFileList.clear();
    v.state.AlbumModified = false;

    // On Linux the folder is named as it was created: "Projects".
    tsThree->browseTree(pf + QLatin1String("Projects/"));
    // On a fresh installation neither folder exists: the user's pictures, else home.
    QString stepOne = QDir::homePath();
    // The first existing folder wins: the last directory from album.cfg, then PHOTOS, then the
    // pictures location. Empty entries are skipped, and home is the fallback.
    for (const QString &folder : {lastDirectory, pf + QLatin1String("PHOTOS/"),
                                  QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)}) {
        if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
            stepOne = folder;
            break;
        }
    }
    tsOne->browseTree(stepOne);
    v.mirrors.OutputFolder = pf + QLatin1String("Projects/");

    const QString nav = pf + QLatin1String("NAVBUTS/");
    // The navigation images of generated pages all come from the program's NAVBUTS folder.
    v.generated.NavHomeImage = nav + QLatin1String("home.gif");
    v.generated.NavFirstImage = nav + QLatin1String("first.gif");
    v.generated.NavLastImage = nav + QLatin1String("last.gif");
    v.generated.NavNextImage = nav + QLatin1String("next.gif");
    v.generated.NavPrevImage = nav + QLatin1String("prev.gif");
    v.generated.SpeakerImage = nav + QLatin1String("speaker.gif");
    lblHelp->clear();
    HighlightStep(1);

    m_placement.applyMinimumSize();
    // Lays out the pages for the starting size; resize events before this point may have found no
    // page control.
    FormResize();
}

void TfrmMain::AddAlbums()
{
    Templates->AddAlbums();
}

bool TfrmMain::SaveCatalogClick()
{
    return AlbumFiles->SaveCatalogClick();
}

void TfrmMain::SaveCurrentAlbumSettings1Click()
{
    Templates->SaveCurrentAlbumSettings1Click();
}

// Runs once, after the first show. Loading the basic template can touch the state, so the flags
// are set afterwards and AlbumModified is cleared last. The result is a fresh album with only step
// 2's configuration marked OK.
void TfrmMain::FormShow()
{
    ProgramValues &v = m_values;
    if (v.window.FormShownOnce)
        return;
    if (frmAbout)
        ui::showModal(*frmAbout);
    AddAlbums();
    ReadConfigFile(TemplateFile(v.files.ProgramFolder, QLatin1String(BasicTemplateName), QStringLiteral(".CFG")),
                   false);
    tsTwo->edShortAlbumNameChange();
    v.state.PhotosAdded = false;
    v.state.ConfigureOK = true;
    v.state.OutputFolderOK = false;
    v.state.AlbumGenerated = false;
    m_placement.place();
    v.state.AlbumModified = false;
    v.window.FormShownOnce = true;
    // std::exchange empties the list, so each warning is shown only once.
    for (const QString &warning : std::exchange(m_startWarnings, {}))
        ui::showWarning(warning);
}

void TfrmMain::ReadConfigFile(const QString &path, bool full)
{
    m_settings->ReadConfigFile(path, full);
}

void TfrmMain::WriteConfigFile(const QString &path)
{
    m_settings->WriteConfigFile(path);
}

NamingOptions TfrmMain::namingOptions() const
{
    return tsFour->namingOptions();
}

void TfrmMain::LogMessage(const QString &msg)
{
    albumui::LogMessage(m_values.files.ProgramFolder, msg);
}

// Step highlight and gates

void TfrmMain::HighlightStep(int step)
{
    // A step outside 1–5, such as 0 from a page index of -1, leaves every step unhighlighted and
    // frameless.
    m_highlighted = step;
    for (int k = 0; k < 5; ++k) {
        const bool on = k + 1 == step;
        QPalette p = lblStep[k]->palette();
        p.setColor(QPalette::WindowText, on ? Qt::white : colorFromBGR(0xFF0000));
        lblStep[k]->setPalette(p);
        PanelStep[k]->setFrameShape(on ? QFrame::Panel : QFrame::NoFrame);
        PanelStep[k]->setFrameShadow(QFrame::Raised);
    }
}

void TfrmMain::goToPage(QWidget *page)
{
    PageControl1->setCurrentWidget(page);
}

// Only the panel form sets StepRefused, which PageControl1Changing reads to veto a tab change. The
// caption forms are not run through a tab change, so beeping and warning is enough.
bool TfrmMain::refuse(bool panelForm)
{
    if (panelForm)
        m_values.state.StepRefused = true;
    ui::beep();
    return false;
}

void TfrmMain::lblStep1Click()
{
    goToPage(tsOne);
    HighlightStep(1);
}

void TfrmMain::pnlStepOneClick()
{
    lblStep1Click();
}

// This is the gate for step 2; PageControl1Changing calls it for tab index 1.
void TfrmMain::PanelStep1Click()
{
    if (m_values.state.PhotosAdded) {
        // The page goes with the highlight, so the two never name different steps.
        HighlightStep(2);
        goToPage(tsTwo);
        return;
    }
    refuse(true);
    ui::showWarning(M1);
}

void TfrmMain::lblStep2Click()
{
    if (m_values.state.PhotosAdded) {
        HighlightStep(2);
        goToPage(tsTwo);
        return;
    }
    ui::beep();
    ui::showWarning(M1);
}

void TfrmMain::PanelStep3Click()
{
    openStep3(true);
}

void TfrmMain::lblStep3Click()
{
    openStep3(false);
}

// Opening step 3 sets OutputFolderOK, which openLaterStep needs for steps 4 and 5. When
// configuration is not OK, the click only beeps and StepRefused is not set.
void TfrmMain::openStep3(bool panelForm)
{
    if (!m_values.state.PhotosAdded) {
        refuse(panelForm);
        ui::showWarning(M1);
    } else if (m_values.state.ConfigureOK) {
        HighlightStep(3);
        goToPage(tsThree);
        m_values.state.OutputFolderOK = true;
    } else {
        ui::beep();
    }
}

void TfrmMain::imgFileDrawerClick()
{
    if (!m_values.state.PhotosAdded) {
        ui::beep();
        ui::showWarning(M1);
    } else if (m_values.state.ConfigureOK) {
        HighlightStep(3);
        goToPage(tsThree);
        m_values.state.OutputFolderOK = true;
    }
}

void TfrmMain::PanelStep4Click()
{
    openLaterStep(4, true);
}

void TfrmMain::lblStep4Click()
{
    openLaterStep(4, false);
}

void TfrmMain::PanelStep5Click()
{
    openLaterStep(5, true);
}

void TfrmMain::lblStep5Click()
{
    openLaterStep(5, false);
}

// The checks run in order and only the first failure is reported. With no photos and no output
// folder, only M1 is shown.
void TfrmMain::openLaterStep(int step, bool panelForm)
{
    if (!m_values.state.PhotosAdded) {
        refuse(panelForm);
        ui::showWarning(M1);
    } else if (!m_values.state.OutputFolderOK) {
        refuse(panelForm);
        ui::showError(M2);
    } else if (step == 5 && !m_values.state.AlbumGenerated) {
        refuse(panelForm);
        ui::showWarning(M3);
    } else {
        HighlightStep(step);
        // The cast gives both arms of the conditional one type.
        goToPage(step == 5 ? static_cast<QWidget *>(tsFive) : tsFour);
    }
}

// Resets the flags from the current content after each attempted tab change. PhotosAdded follows
// the photo count, and ConfigureOK is false when any of the six spacing and thumbnail fields reads
// below zero. frmCatalogPref must exist by then.
void TfrmMain::recomputeFlags()
{
    ProgramValues &v = m_values;
    v.state.PhotosAdded = Photos->count() > 0;
    bool ok = true;
    for (QLineEdit *e : {frmCatalogPref->edSpacingRows, frmCatalogPref->edSpacingCols, frmCatalogPref->edThumbFontSize,
                         frmCatalogPref->edThumbsPerRow, frmCatalogPref->edThumbWidth, frmCatalogPref->edThumbHeight}) {
        if (core::StrToInt(e->text()) < 0) {
            ok = false;
            break;
        }
    }
    v.state.ConfigureOK = ok;
    v.state.OutputFolderOK = true;
}

// Index 0 has no gate, so step 1's page can always be entered. StepRefused is cleared first so
// only this attempt's gate counts, and the flags are recomputed only after the decision.
bool TfrmMain::PageControl1Changing(int index)
{
    m_values.state.StepRefused = false;
    switch (index) {
    case 1: PanelStep1Click(); break;
    case 2: PanelStep3Click(); break;
    case 3: PanelStep4Click(); break;
    case 4: PanelStep5Click(); break;
    default: break;
    }
    const bool allow = !m_values.state.StepRefused;
    ui::guard([this] { recomputeFlags(); });
    return allow;
}

void TfrmMain::tsTwoEnter()
{
    // Focus entering step 2's page marks configuration OK until recomputeFlags checks the fields
    // again.
    m_values.state.ConfigureOK = true;
}

void TfrmMain::tsThreeExit()
{
    recomputeFlags();
}

bool TfrmMain::runInProgress() const
{
    return (tsFour && tsFour->isRunning()) || (tsFive && tsFive->isUploading());
}

void TfrmMain::FormActivate()
{
    // A generation or an upload keeps its page, where its Cancel button is.
    if (runInProgress())
        return;
    // Reactivation always returns the window to step 1 when no run is in progress.
    goToPage(tsOne);
}

void TfrmMain::focusWindowChanged(QWindow *now)
{
    // Menus and tool tips never take the activation from the window.
    if (!now || now->type() == Qt::Popup || now->type() == Qt::ToolTip)
        return;
    const bool mine = now == windowHandle();
    // Back from a dialog, a message box or the splash: the window becomes the
    // application's active window again. Back from another program, where no
    // window of the application was active meanwhile, it does not; nor from
    // the help window, which stands beside the program as a help viewer would.
    if (mine && m_dialogWasActive)
        FormActivate();
    // Remembers whether a modal window of another kind had focus, so the next return to this
    // window counts as coming back from a dialog. A null window returns early, so the flag
    // survives a switch to another program.
    m_dialogWasActive = !mine && now->modality() != Qt::NonModal;
}

void TfrmMain::focusMoved(QWidget *old, QWidget *now)
{
    // isAncestorOf makes focus moving between widgets inside one page count as neither leaving nor
    // entering it.
    const bool wasThree = old && tsThree->isAncestorOf(old);
    const bool isThree = now && tsThree->isAncestorOf(now);
    const bool wasTwo = old && tsTwo->isAncestorOf(old);
    const bool isTwo = now && tsTwo->isAncestorOf(now);
    if (wasThree && !isThree)
        tsThreeExit();
    if (isTwo && !wasTwo)
        tsTwoEnter();
}

bool TfrmMain::eventFilter(QObject *watched, QEvent *event)
{
    // Moving over the window's background or step 2's page takes the hover help away.
    if (event->type() == QEvent::MouseMove && (watched == m_client || watched == tsTwo))
        lblHelp->clear();
    return QMainWindow::eventFilter(watched, event);
}

bool TfrmMain::event(QEvent *event)
{
    // Closing the window during a generation stops the run at its next photo.
    if (tsFour && tsFour->isRunning() && event->type() == QEvent::Close)
        tsFour->generator().cancel();
    return QMainWindow::event(event);
}

void TfrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    m_placement.applyMinimumSize();
    // The zero timer lets the show finish, so the window is on screen before FormShow opens any
    // dialog.
    if (!m_values.window.FormShownOnce)
        QTimer::singleShot(0, this, ui::guarded([this] { FormShow(); }));
}

void TfrmMain::keyReleaseEvent(QKeyEvent *event)
{
    // F1 opens help with an empty topic, acting on key release.
    if (event->key() == Qt::Key_F1)
        ui::guard([this] { showHelp(QString()); });
    QMainWindow::keyReleaseEvent(event);
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    bool close = true;
    ui::guard([&] { close = FormClose(); });
    if (!close) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

// The placement and last directory are written before the save question, so they are stored even
// when the user keeps the window open.
bool TfrmMain::FormClose()
{
    const QString cfg = m_values.files.ProgramFolder + QLatin1String("album.cfg");
    publish::KeepPrivate(cfg);
    const QString catalog = QStringLiteral("Catalog");
    m_placement.store(cfg);
    WriteProfileString(cfg, catalog, QStringLiteral("LastDirectory"), tsOne->treeFolder());
    if (!AlbumFiles->FormCloseQuery())
        return false;
    // The last album saved or opened (also by the question just answered) is
    // the File menu's last album at the next start; an album named by File >
    // New but never saved has no file to offer.
    if (!m_values.files.LastCatalogPath.isEmpty())
        WriteProfileString(cfg, catalog, QStringLiteral("Last Catalog"), m_values.files.LastCatalogPath);
    return true;
}

void TfrmMain::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    m_placement.fitWhenFramed();
}

void TfrmMain::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    m_placement.fitWhenFramed();
    FormResize();
}

void TfrmMain::FormResize()
{
    // Resize events can arrive before buildPages has made the page control; then there is nothing
    // to lay out.
    if (!PageControl1)
        return;
    const QSize outer = m_placement.outerSize();
    // The layout never shrinks below 656x500, even if the window does.
    const int W = qMax(outer.width(), 656);
    const int H = qMax(outer.height(), 500);
    const ProgramValues &v = m_values;
    // Height = H − 101 + 20 − menu − caption − 85. At the 500 minimum this is 334 minus the menu
    // and caption heights, for example 279 with 25 and 30.
    PageControl1->setGeometry(PageControl1->x(), PageControl1->y(), qMax(0, m_client->width() - PageControl1->x()),
                              H - PanelStep[1]->height() + lblHelp->height() - v.window.MenuHeight
                                  - v.window.CaptionHeight - 85);

    tsOne->fitColumns(W, PageControl1->height());
    lblHelp->move(lblHelp->x(), PageControl1->y() - 25);

    // Step 3 gets the page height without the tab bar and a 4-pixel border.
    tsThree->fitHeight(PageControl1->height() - PageControl1->tabBar()->height() - 4);
}

void TfrmMain::TileFormBackground(QPainter &painter, const QSize &area)
{
    // Read once, at the first paint; a missing or unreadable picture paints
    // the form colour, and nothing is reported.
    if (!m_backgroundRead) {
        m_backgroundRead = true;
        // The file is read as BMP whatever its extension.
        m_background.load(m_values.files.ProgramFolder + QLatin1String("gradient.res"), "BMP");
    }
    const QImage &tile = m_background;
    if (tile.width() <= 0 || tile.height() <= 0) {
        painter.fillRect(QRect(QPoint(0, 0), area), colorFromBGR(FormColor));
        return;
    }
    // Tiles start at the top-left corner; the last row and column are clipped at the area's edge.
    for (int y = 0; y < area.height(); y += tile.height())
        for (int x = 0; x < area.width(); x += tile.width())
            painter.drawImage(x, y, tile);
}

void TfrmMain::btnConfigureClick()
{
    tsTwo->btnConfigureClick();
}

void TfrmMain::btnHelpClick()
{
    showHelp(QStringLiteral("Output_Folder"));
}

void TfrmMain::btnEditorClick()
{
    // The editor opens only once photos have been chosen.
    if (Photos->count() == 0) {
        ui::showInformation(QStringLiteral("You must first select photos for the photo album from Step 1."));
        return;
    }
    if (frmEditor)
        ui::showModal(*frmEditor);
}

void TfrmMain::SelectBaseNames1Click()
{
    if (frmJPEG)
        ui::showModal(*frmJPEG);
    // Other qualities make the album to be generated again before it is uploaded.
    if (PageControl1->currentWidget() == tsFive) {
        m_values.state.AlbumGenerated = false;
        // PanelStep4Click goes through the step-4 gate. AlbumGenerated is already false, and the
        // gate's photo and output-folder checks still apply.
        PanelStep4Click();
    }
}

void TfrmMain::showHelp(const QString &topic)
{
    ui::showHelp(HelpFile, topic);
}

} // namespace albumui
