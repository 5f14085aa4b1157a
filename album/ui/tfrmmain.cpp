#include "album/ui/tfrmmain.h"

#include "album/document/errorlog.h"
#include "album/document/templates.h"
#include "album/document/inisettingsfile.h"
#include "album/document/photolist.h"
#include "album/document/programsettings.h"
#include "album/document/thumbcache.h"
#include "album/ui/albumfilecommands.h"
#include "album/ui/formsettingscontrols.h"
#include "album/ui/generatecommand.h"
#include "album/ui/mainmenu.h"
#include "album/ui/outputfolderstep.h"
#include "album/ui/pagewidgets.h"
#include "album/ui/selectphotospage.h"
#include "album/ui/shellfilelist.h"
#include "album/ui/steppagecontrol.h"
#include "album/ui/tcolorspeedbutton.h"
#include "album/ui/templatecommands.h"
#include "album/ui/tfrmabout.h"
#include "album/ui/tfrmcatalogpref.h"
#include "platform/ui/datetexts.h"
#include "platform/ui/dialoggeometry.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "platform/ui/numbers.h"
#include "platform/ini/profile.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <QTreeView>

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

const ToolButtonDef toolButtons[9] = {
    {"resource/New.res", "New Photo Album"},
    {"resource/open.res", "Open Photo Album"},
    {"resource/Save.res", "Save Photo Album"},
    {"resource/config.res", "Configuration Settings"},
    {"resource/compress.res", "JPEG Compression Settings"},
    {"resource/ftp.res", "File Transfer Protocal (Upload)"},
    {"resource/jpg.res", "Graphic Formats"},
    {"resource/surf.res", "View Morvane Software Website"},
    {"resource/Help.res", "Read Help File"},
};

constexpr int PanelLeft[5] = {10, 169, 331, 488, 643};
const char *const StepCaptions[5] = {"1. Select Photos", "2. Configure", "3. Output Folder", "4. Generate",
                                     "5. Upload"};
const char *const PageCaptions[5] = {"1. Select Photos  ", "2. Configure Settings  ", "3. Select Destination Folder  ",
                                     "4. Generate Photo Album  ", "5. Upload Photo Album  "};
const char *const PictureNames[5] = {"imgFolders", "imgPixelSize", "imgFileDrawer", "imgGrinder", "imgFTP"};
const char *const PictureFiles[5] = {"resource/folders.bmp", "resource/pixelsize.bmp", "resource/filedrawer.bmp",
                                     "resource/grinder.bmp", "resource/ftpstep.bmp"};
const char *const HoverHelp[5] = {
    "Select the photos to include in your Photo Album Catalog - Use the Arrow Buttons to select photos",
    "Select a Photo Album template and adjust many configuration settings",
    "Select the the destination folder where the photo album is created",
    "Generate the photo album including all HTML documents and thumbnails",
    "Publish your photo album on the Internet",
};

void setBackground(QWidget *w, AlbumColor color)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, colorFromBGR(color));
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

QString withSlash(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// The client area of the main window: paints the tiled background.
class BackgroundWidget : public QWidget
{
public:
    explicit BackgroundWidget(TfrmMain *form) : QWidget(form), m_form(form) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        m_form->TileFormBackground(painter, size());
    }

private:
    TfrmMain *m_form;
};

} // namespace

TfrmMain::TfrmMain(ProgramValues &values, const QString &programFolder, MachineSettings &machine, QWidget *parent)
    : QMainWindow(parent), m_values(values)
{
    setObjectName(QStringLiteral("frmMain"));
    m_values.ProgramFolder = withSlash(programFolder);
    resize(785, 571);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(11);
    setFont(font);

    File1 = menuBar()->addMenu(QStringLiteral("&File"));
    File1->setObjectName(QStringLiteral("File1"));

    m_client = new BackgroundWidget(this);
    m_client->setObjectName(QStringLiteral("client"));
    m_client->setMouseTracking(true);
    m_client->installEventFilter(this);
    setCentralWidget(m_client);

    Photos = new PhotoList(this);
    buildStepPanels(m_client);
    buildPages(m_client);
    connect(tsOne, &SelectPhotosPage::photosAdding, this, [this] { cbRenderPhotos->setChecked(true); });
    OutputStep = new OutputFolderStep(*this);
    Generate = new GenerateCommand(*this);

    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget *old, QWidget *now) { platform::guard([&] { focusMoved(old, now); }); });

    startUp(machine);
    Menu = new MainMenu(*this);
    Templates = new TemplateCommands(*this);
    AlbumFiles = new AlbumFileCommands(*this);
}

TfrmMain::~TfrmMain()
{
    if (frmMain == this)
        frmMain = nullptr;
}

void TfrmMain::buildStepPanels(QWidget *client)
{
    QFont stepFont(QStringLiteral("Arial"));
    stepFont.setPixelSize(13);
    stepFont.setBold(true);
    for (int k = 0; k < 5; ++k) {
        auto *panel = new QFrame(client);
        panel->setObjectName(QStringLiteral("PanelStep%1").arg(k + 1));
        panel->setGeometry(PanelLeft[k], 32, 121, 101);
        panel->setFrameShape(QFrame::NoFrame);
        panel->setLineWidth(2);
        panel->installEventFilter(this);
        PanelStep[k] = panel;

        auto *caption = new QLabel(QString::fromLatin1(StepCaptions[k]), panel);
        caption->setObjectName(QStringLiteral("lblStep%1").arg(k + 1));
        caption->setFont(stepFont);
        caption->setGeometry(0, 3, 121, 18);
        caption->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        caption->installEventFilter(this);
        lblStep[k] = caption;

        auto *picture = new QLabel(panel);
        picture->setObjectName(QLatin1String(PictureNames[k]));
        picture->setGeometry(28, 26, 64, 64);
        picture->setAlignment(Qt::AlignCenter);
        picture->setMouseTracking(true);
        picture->installEventFilter(this);
        QImage image;
        if (image.load(m_values.ProgramFolder + QLatin1String(PictureFiles[k]), "BMP")) {
            // The pictures are drawn transparently: their bottom-left colour is the background.
            QImage masked = image.convertToFormat(QImage::Format_ARGB32);
            const QRgb key = masked.pixel(0, masked.height() - 1);
            for (int y = 0; y < masked.height(); ++y) {
                auto *row = reinterpret_cast<QRgb *>(masked.scanLine(y));
                for (int x = 0; x < masked.width(); ++x)
                    if (row[x] == key)
                        row[x] = 0;
            }
            picture->setPixmap(QPixmap::fromImage(masked));
        }
    }
    imgFolders = qobject_cast<QLabel *>(PanelStep[0]->findChild<QLabel *>(QStringLiteral("imgFolders")));
    imgPixelSize = PanelStep[1]->findChild<QLabel *>(QStringLiteral("imgPixelSize"));
    imgFileDrawer = PanelStep[2]->findChild<QLabel *>(QStringLiteral("imgFileDrawer"));
    imgGrinder = PanelStep[3]->findChild<QLabel *>(QStringLiteral("imgGrinder"));
    imgFTP = PanelStep[4]->findChild<QLabel *>(QStringLiteral("imgFTP"));

    lblHelp = named(new QLabel(client), "lblHelp");
    QFont helpFont(QStringLiteral("Arial"));
    helpFont.setPixelSize(15);
    lblHelp->setFont(helpFont);
    QPalette p = lblHelp->palette();
    p.setColor(QPalette::WindowText, Qt::white);
    lblHelp->setPalette(p);
    lblHelp->setGeometry(8, 157 - 25, 760, 20);
}

void TfrmMain::buildPages(QWidget *client)
{
    PageControl1 = named(new StepPageControl(client), "PageControl1");
    PageControl1->setGeometry(0, 157, 777, 360);
    PageControl1->setDocumentMode(false);
    PageControl1->tabBar()->setExpanding(false);
    PageControl1->changing = [this](int index) {
        bool allow = true;
        platform::guard([&] { allow = PageControl1Changing(index); });
        return allow;
    };
    tsOne = new SelectPhotosPage(m_values, *Photos);
    tsTwo = named(new QWidget, "tsTwo");
    tsThree = named(new QWidget, "tsThree");
    tsFour = named(new QWidget, "tsFour");
    tsFive = named(new QWidget, "tsFive");
    QWidget *pages[5] = {tsOne, tsTwo, tsThree, tsFour, tsFive};
    for (int k = 0; k < 5; ++k)
        PageControl1->addTab(pages[k], QString::fromLatin1(PageCaptions[k]));
    tsTwo->setMouseTracking(true);
    tsTwo->installEventFilter(this);
    buildStepTwo();
    buildStepThree();
    buildStepFour();
    buildStepFive();
}

void TfrmMain::buildStepTwo()
{
    QWidget *p = tsTwo;
    label(p, "lblPhotoAlbum", QStringLiteral("Photo Album Template"), 16, 16);
    cbPhotoAlbum = named(new QComboBox(p), "cbPhotoAlbum");
    cbPhotoAlbum->setGeometry(200, 12, 260, 24);
    cbPhotoAlbum->addItem(QStringLiteral("<Basic Photo Album>"));
    // A template is chosen from the list only: typed characters are dropped.
    cbPhotoAlbum->installEventFilter(this);
    label(p, "lblAlbumTitle", QStringLiteral("Album Title"), 16, 52);
    edAlbumTitle = named(new QLineEdit(QStringLiteral("Untitled Album"), p), "edAlbumTitle");
    edAlbumTitle->setGeometry(200, 48, 260, 24);
    label(p, "lblShortAlbumName", QStringLiteral("Short Album Name"), 16, 88);
    edShortAlbumName = named(new QLineEdit(QStringLiteral("myalbum"), p), "edShortAlbumName");
    edShortAlbumName->setGeometry(200, 84, 260, 24);
    label(p, "lblStyleTheme", QStringLiteral("Style Theme"), 16, 124);
    cbStyleTheme = named(new QComboBox(p), "cbStyleTheme");
    cbStyleTheme->addItems({QStringLiteral("Blue Theme"), QStringLiteral("Red Theme"), QStringLiteral("Yellow Theme"),
                            QStringLiteral("Green Theme"), QStringLiteral("Black Theme"), QStringLiteral("Gray Theme"),
                            QStringLiteral("Orange Theme"), QStringLiteral("Pink Theme"), QStringLiteral("Cyan Theme"),
                            QStringLiteral("White Theme"), QStringLiteral("Purple Theme"),
                            QStringLiteral("Light Gray Theme")});
    cbStyleTheme->setGeometry(200, 120, 260, 24);
    btnConfigure = named(new QPushButton(QStringLiteral("Configure Settings..."), p), "btnConfigure");
    btnConfigure->setGeometry(500, 12, 170, 28);
    connect(btnConfigure, &QPushButton::clicked, this, platform::guarded([this] { btnConfigureClick(); }));
    btnRestore = named(new QPushButton(QStringLiteral("Restore Defaults"), p), "btnRestore");
    btnRestore->setGeometry(500, 48, 170, 28);
}

void TfrmMain::buildStepThree()
{
    QWidget *p = tsThree;
    label(p, "lblOutputFolder", QStringLiteral("Select the folder where the photo album is created"), 10, 8);
    DirectoryListBoxStep4 = folderTree(p, "DirectoryListBoxStep4");
    DirectoryListBoxStep4->setGeometry(10, 28, 500, 150);
    Label11 = label(p, "Label11", QStringLiteral("Index page background"), 10, 0);
    edIndexPageBgFileName = named(new QLineEdit(p), "edIndexPageBgFileName");
    edIndexPageBgFileName->resize(330, 22);
    btnThumbBgImageBrowse = named(new QPushButton(QStringLiteral("Select.."), p), "btnThumbBgImageBrowse");
    btnThumbBgImageBrowse->resize(70, 24);
    Label12 = label(p, "Label12", QStringLiteral("(optional) tiled picture behind the index pages"), 160, 0);
    Label5 = label(p, "Label5", QStringLiteral("Photo page background"), 10, 0);
    edPhotoTileBgFileName = named(new QLineEdit(p), "edPhotoTileBgFileName");
    edPhotoTileBgFileName->resize(330, 22);
    btnBgImageBrowse = named(new QPushButton(QStringLiteral("Select.."), p), "btnBgImageBrowse");
    btnBgImageBrowse->resize(70, 24);
    Label10 = label(p, "Label10", QStringLiteral("(optional) tiled picture behind the photo pages"), 160, 0);
    for (QWidget *w : {static_cast<QWidget *>(edIndexPageBgFileName), static_cast<QWidget *>(edPhotoTileBgFileName)})
        w->move(160, 0);
    btnThumbBgImageBrowse->move(500, 0);
    btnBgImageBrowse->move(500, 0);
}

void TfrmMain::buildStepFour()
{
    pnlGenerate = named(new QWidget(tsFour), "pnlGenerate");
    pnlGenerate->setGeometry(0, 0, 777, 330);
    QWidget *p = pnlGenerate;
    cbMultipleFrames = named(new QComboBox(p), "cbMultipleFrames");
    cbMultipleFrames->addItems({QStringLiteral("Use Frames - Thumbnails and Photos will be displayed on the same page"),
                                QStringLiteral("No Frames - Thumbnails and photos are displayed on separate pages")});
    cbMultipleFrames->setCurrentIndex(1);
    cbMultipleFrames->setGeometry(130, 12, 460, 24);
    cbSneakPeek = named(new QComboBox(p), "cbSneakPeek");
    cbSneakPeek->addItems({QStringLiteral("Full Mode - Generate complete photo album"),
                           QStringLiteral("Quick Mode - Generate only 1 web page (for testing purposes)")});
    cbSneakPeek->setGeometry(130, 44, 460, 24);
    cbRenderPhotos = check(p, "cbRenderPhotos", QStringLiteral("Smart Render - Improves rendering speed"), true, 130,
                           80);
    cbDeleteFolder = check(p, "cbDeleteFolder", QStringLiteral("Empty Output Folder before generating photo album"),
                           false, 130, 104);
    cbCDROM = check(p, "cbCDROM", QStringLiteral("Include additional files for auto-run CDROM"), false, 130, 128);
    cbUnderscore = check(p, "cbUnderscore", QStringLiteral("Replace blanks and && in file names with underscores"),
                         true, 130, 152);
    cbLowercase = check(p, "cbLowercase", QStringLiteral("Convert file names to lowercase"), false, 130, 176);
    lblGenerate = label(p, "lblGenerate", QStringLiteral("Generate Photo Album"), 130, 214);
    ProgressBar1 = named(new QProgressBar(p), "ProgressBar1");
    ProgressBar1->setGeometry(130, 236, 400, 20);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setValue(0);
    lblPerc = label(p, "lblPerc", QStringLiteral("0%"), 540, 238);
}

void TfrmMain::buildStepFive()
{
    QWidget *p = tsFive;
    btnFTP = named(new QPushButton(p), "btnFTP");
    btnFTP->setGeometry(16, 16, 90, 70);
    btnCancel = named(new QPushButton(QStringLiteral("Cancel"), p), "btnCancel");
    btnCancel->setGeometry(16, 96, 90, 26);
    label(p, "lblUploadDirectoryCaption", QStringLiteral("Upload Directory"), 130, 20);
    edUploadDirectory = named(new QLineEdit(QStringLiteral("MyAlbum"), p), "edUploadDirectory");
    edUploadDirectory->setGeometry(260, 16, 200, 24);
    cbOverwritePhotos = check(p, "cbOverwritePhotos", QStringLiteral("Overwrite existing photos on the web server?"),
                              true, 130, 52);
    cbUploadAudio = check(p, "cbUploadAudio", QStringLiteral("Upload audio files"), true, 130, 76);
    cbPassiveMode = check(p, "cbPassiveMode", QStringLiteral("Passive Mode (Enable for most servers)"), true, 130, 100);
    label(p, "lblUploadStatusCaption", QStringLiteral("Upload Status:"), 130, 134);
    lblFTPStatus = label(p, "lblFTPStatus", QStringLiteral("N/A"), 240, 134);
    label(p, "lblUploadLocationCaption", QStringLiteral("Upload Location:"), 130, 156);
    lblUploadDirectory = label(p, "lblUploadDirectory", QString(), 240, 156);
}

void TfrmMain::BuildToolbar()
{
    for (int i = 0; i < 9; ++i) {
        auto *button = new TColorSpeedButton(m_client);
        button->setObjectName(QStringLiteral("ToolButton%1").arg(i));
        button->SetColor(FormColor);
        button->setGeometry(10 + 42 * i, 1, 40, 26);
        // A missing glyph leaves the button without a picture.
        button->LoadGlyph(m_values.ProgramFolder + QLatin1String(toolButtons[i].glyph));
        button->setToolTip(QString::fromLatin1(toolButtons[i].hint));
        ToolButtons[std::size_t(i)] = button;
    }
    SaveButton = ToolButtons[2];
    connect(ToolButtons[3], &QAbstractButton::clicked, this, platform::guarded([this] { btnConfigureClick(); }));
    connect(ToolButtons[8], &QAbstractButton::clicked, this, platform::guarded([this] { btnHelpClick(); }));
}

void TfrmMain::startUp(MachineSettings &machine)
{
    ProgramValues &v = m_values;
    BuildToolbar();
    for (QWidget *w : std::initializer_list<QWidget *>{cbStyleTheme, edIndexPageBgFileName, edPhotoTileBgFileName,
                                                       edAlbumTitle, edShortAlbumName, cbPhotoAlbum})
        setEditColor(w);
    setBackground(this, FormColor);
    v.MenuHeight = menuBar()->sizeHint().height();
    v.CaptionHeight = style()->pixelMetric(QStyle::PM_TitleBarHeight);
    resize(PanelStep[4]->x() + PanelStep[4]->width() + 15, height());
    setWindowTitle(v.ProgramTitle);
    {
        QPalette p = btnRestore->palette();
        p.setColor(QPalette::ButtonText, colorFromBGR(0x654200));
        btnRestore->setPalette(p);
    }
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QSize s = screen->size();
        move((s.width() - width()) / 2, (s.height() - height()) / 2);
    }

    const QString &pf = v.ProgramFolder;
    for (const char *folder : {"CDROM", "Projects", "temp", "catalog"})
        QDir().mkpath(pf + QLatin1String(folder));
    HelpFile = pf + QLatin1String("album.htm");
    OpenCatalogFolder = pf + QLatin1String("catalog");
    SaveCatalogFolder = OpenCatalogFolder;
    for (QFrame *panel : PanelStep)
        setBackground(panel, FormColor);

    ReadMachineSettings(machine, v);
    v.PhotosFolder = pf + QLatin1String("PHOTOS");
    const QString lastDirectory = ReadAlbumCfg(pf + QLatin1String("album.cfg"), v);

    if (!v.LastCatalogPath.isEmpty() && QFileInfo(v.LastCatalogPath).isFile()) {
        SaveCatalogFolder = withSlash(QFileInfo(v.LastCatalogPath).absolutePath());
        if (!LastCatalogMenuItem) {
            LastCatalogMenuItem = File1->addAction(FileNamePart(v.LastCatalogPath));
            LastCatalogMenuItem->setObjectName(QStringLiteral("LastCatalogMenu1"));
        }
        LastCatalogMenuItem->setText(FileNamePart(v.LastCatalogPath));
    } else {
        v.CatalogName.clear();
    }

    // The current FTP profile is read here once the publishing work provides ReadFTPProfile.

    v.IndexPageList.clear();
    v.IndexPictureList.clear();
    DeleteTempFiles(pf);
    v.RemoteFileList.clear();
    v.AlbumModified = false;

    // On Linux the folder is named as it was created: "Projects".
    browseTo(DirectoryListBoxStep4, pf + QLatin1String("Projects/"));
    // On a fresh installation neither folder exists: the user's pictures, else home.
    QString stepOne = QDir::homePath();
    for (const QString &folder : {lastDirectory, pf + QLatin1String("PHOTOS/"),
                                  QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)}) {
        if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
            stepOne = folder;
            break;
        }
    }
    tsOne->browseTree(stepOne);
    v.OutputFolder = pf + QLatin1String("Projects/");

    const QString nav = pf + QLatin1String("NAVBUTS/");
    v.NavHomeImage = nav + QLatin1String("home.gif");
    v.NavFirstImage = nav + QLatin1String("first.gif");
    v.NavLastImage = nav + QLatin1String("last.gif");
    v.NavNextImage = nav + QLatin1String("next.gif");
    v.NavPrevImage = nav + QLatin1String("prev.gif");
    v.SpeakerImage = nav + QLatin1String("speaker.gif");
    lblHelp->clear();
    HighlightStep(1);

    applyMinimumSize();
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

void TfrmMain::FormShow()
{
    ProgramValues &v = m_values;
    if (v.FormShownOnce)
        return;
    if (frmAbout)
        platform::showModal(*frmAbout);
    AddAlbums();
    ReadConfigFile(TemplateFile(v.ProgramFolder, QLatin1String(BasicTemplateName), QStringLiteral(".CFG")), false);
    setPageNames();
    v.PhotosAdded = false;
    v.ConfigureOK = true;
    v.OutputFolderOK = false;
    v.AlbumGenerated = false;
    placeWindow();
    v.AlbumModified = false;
    v.FormShownOnce = true;
}

void TfrmMain::setPageNames()
{
    // The page names are full paths in the output folder, which also becomes
    // the process's current folder.
    const QString folder = withSlash(m_values.OutputFolder);
    QDir::setCurrent(folder);
    const QString shortName = edShortAlbumName->text();
    m_values.IndexPageName = QDir::cleanPath(folder + shortName + QLatin1String(".htm"));
    m_values.FramePageName = QDir::cleanPath(folder + shortName + QLatin1String("_frame.htm"));
    m_values.IndexPictureName = QDir::cleanPath(folder + shortName + QLatin1String("_thumb.jpg"));
}

void TfrmMain::applyMinimumSize()
{
    // The window cannot be made smaller than 656 x 500, frame included.
    const QSize extra = outerSize() - size();
    setMinimumSize(656 - extra.width(), 500 - extra.height());
}

QSize TfrmMain::outerSize() const
{
    const QSize frame = frameGeometry().size();
    if (frame.height() > height())
        return frame;
    return {width(), height() + m_values.CaptionHeight};
}

void TfrmMain::setOuterGeometry(int left, int top, int width, int height)
{
    const QSize extra = outerSize() - size();
    move(left, top);
    resize(width - extra.width(), height - extra.height());
}

void TfrmMain::placeWindow()
{
    const ProgramValues &v = m_values;
    if (v.WindowLeft != 0 || v.WindowTop != 0) {
        setOuterGeometry(v.WindowLeft, v.WindowTop, v.WindowWidth, v.WindowHeight);
        return;
    }
    QSize screen(1024, 768);
    if (const QScreen *s = QGuiApplication::primaryScreen())
        screen = s->size();
    setOuterGeometry((screen.width() - v.WindowWidth) / 2, (screen.height() - v.WindowHeight) / 2, v.WindowWidth,
                     v.WindowHeight);
}

void TfrmMain::ReadConfigFile(const QString &path, bool full)
{
    FormSettingsControls controls(frmCatalogPref, this, [this](const QString &folder) {
        const QModelIndex current = DirectoryListBoxStep4->currentIndex();
        const auto *model = qobject_cast<QFileSystemModel *>(DirectoryListBoxStep4->model());
        const QString selected = model && current.isValid() ? withSlash(model->filePath(current)) : QString();
        if (selected == folder)
            return;
        if (QFileInfo(folder).isDir()) {
            browseTo(DirectoryListBoxStep4, folder);
        } else {
            browseTo(DirectoryListBoxStep4, m_values.ProgramFolder + QLatin1String("Projects"));
            DirectoryListBoxStep4->expand(DirectoryListBoxStep4->currentIndex());
        }
    });
    ::ReadConfigFile(path, full, controls, m_values);
}

void TfrmMain::WriteConfigFile(const QString &path)
{
    FormSettingsControls controls(frmCatalogPref, this);
    ::WriteConfigFile(path, controls, m_values);
}

NamingOptions TfrmMain::namingOptions() const
{
    return {cbUnderscore->isChecked(), cbLowercase->isChecked()};
}

void TfrmMain::LogMessage(const QString &msg)
{
    platform::showError(msg);
    AppendErrorLog(m_values.ProgramFolder, platform::nowText(), msg);
}

// Step highlight and gates

void TfrmMain::HighlightStep(int step)
{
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

bool TfrmMain::refuse(bool panelForm)
{
    if (panelForm)
        m_values.StepRefused = true;
    platform::beep();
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

void TfrmMain::PanelStep1Click()
{
    if (m_values.PhotosAdded) {
        HighlightStep(2);
        return;
    }
    refuse(true);
    platform::showWarning(M1);
}

void TfrmMain::lblStep2Click()
{
    if (m_values.PhotosAdded) {
        HighlightStep(2);
        goToPage(tsTwo);
        return;
    }
    platform::beep();
    platform::showWarning(M1);
}

void TfrmMain::PanelStep3Click()
{
    openStep3(true);
}

void TfrmMain::lblStep3Click()
{
    openStep3(false);
}

void TfrmMain::openStep3(bool panelForm)
{
    if (!m_values.PhotosAdded) {
        refuse(panelForm);
        platform::showWarning(M1);
    } else if (m_values.ConfigureOK) {
        HighlightStep(3);
        goToPage(tsThree);
        m_values.OutputFolderOK = true;
    } else {
        platform::beep();
    }
}

void TfrmMain::imgFileDrawerClick()
{
    if (!m_values.PhotosAdded) {
        platform::beep();
        platform::showWarning(M1);
    } else if (m_values.ConfigureOK) {
        HighlightStep(3);
        goToPage(tsThree);
        m_values.OutputFolderOK = true;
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

void TfrmMain::openLaterStep(int step, bool panelForm)
{
    if (!m_values.PhotosAdded) {
        refuse(panelForm);
        platform::showWarning(M1);
    } else if (!m_values.OutputFolderOK) {
        refuse(panelForm);
        platform::showError(M2);
    } else if (step == 5 && !m_values.AlbumGenerated) {
        refuse(panelForm);
        platform::showWarning(M3);
    } else {
        HighlightStep(step);
        goToPage(step == 5 ? tsFive : tsFour);
    }
}

void TfrmMain::recomputeFlags()
{
    ProgramValues &v = m_values;
    v.PhotosAdded = Photos->count() > 0;
    bool ok = true;
    for (QLineEdit *e : {frmCatalogPref->edSpacingRows, frmCatalogPref->edSpacingCols, frmCatalogPref->edThumbFontSize,
                         frmCatalogPref->edThumbsPerRow, frmCatalogPref->edThumbWidth, frmCatalogPref->edThumbHeight}) {
        if (platform::StrToInt(e->text()) < 0) {
            ok = false;
            break;
        }
    }
    v.ConfigureOK = ok;
    v.OutputFolderOK = true;
}

bool TfrmMain::PageControl1Changing(int index)
{
    m_values.StepRefused = false;
    switch (index) {
    case 1: PanelStep1Click(); break;
    case 2: PanelStep3Click(); break;
    case 3: PanelStep4Click(); break;
    case 4: PanelStep5Click(); break;
    default: break;
    }
    const bool allow = !m_values.StepRefused;
    platform::guard([this] { recomputeFlags(); });
    return allow;
}

void TfrmMain::tsTwoEnter()
{
    m_values.ConfigureOK = true;
}

void TfrmMain::tsThreeExit()
{
    recomputeFlags();
}

void TfrmMain::FormActivate()
{
    goToPage(tsOne);
}

void TfrmMain::focusMoved(QWidget *old, QWidget *now)
{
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
    if (watched == cbPhotoAlbum && event->type() == QEvent::KeyPress)
        return !static_cast<QKeyEvent *>(event)->text().isEmpty();
    if (event->type() == QEvent::MouseMove) {
        for (int k = 0; k < 5; ++k) {
            if (watched->objectName() == QLatin1String(PictureNames[k])) {
                lblHelp->setText(QString::fromLatin1(HoverHelp[k]));
                return false;
            }
        }
        if (watched == m_client || watched == tsTwo)
            lblHelp->clear();
        return false;
    }
    if (event->type() != QEvent::MouseButtonPress || static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton)
        return QMainWindow::eventFilter(watched, event);

    const QString name = watched->objectName();
    bool handled = true;
    platform::guard([&] {
        if (name == QLatin1String("lblStep1") || name == QLatin1String("imgFolders"))
            lblStep1Click();
        else if (name == QLatin1String("PanelStep1") || name == QLatin1String("PanelStep2"))
            PanelStep1Click();
        else if (name == QLatin1String("lblStep2") || name == QLatin1String("imgPixelSize"))
            lblStep2Click();
        else if (name == QLatin1String("PanelStep3"))
            PanelStep3Click();
        else if (name == QLatin1String("lblStep3"))
            lblStep3Click();
        else if (name == QLatin1String("imgFileDrawer"))
            imgFileDrawerClick();
        else if (name == QLatin1String("PanelStep4"))
            PanelStep4Click();
        else if (name == QLatin1String("lblStep4") || name == QLatin1String("imgGrinder"))
            lblStep4Click();
        else if (name == QLatin1String("PanelStep5"))
            PanelStep5Click();
        else if (name == QLatin1String("lblStep5") || name == QLatin1String("imgFTP"))
            lblStep5Click();
        else
            handled = false;
    });
    return handled || QMainWindow::eventFilter(watched, event);
}

void TfrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    applyMinimumSize();
    if (!m_values.FormShownOnce)
        QTimer::singleShot(0, this, platform::guarded([this] { FormShow(); }));
}

void TfrmMain::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TfrmMain::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1)
        platform::guard([this] { platform::showHelp(HelpFile); });
    QMainWindow::keyReleaseEvent(event);
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    bool close = true;
    platform::guard([&] { close = FormClose(); });
    if (!close) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

bool TfrmMain::FormClose()
{
    const QString cfg = m_values.ProgramFolder + QLatin1String("album.cfg");
    const QString catalog = QStringLiteral("Catalog");
    const QRect frame = frameGeometry();
    const QSize outer = outerSize();
    WriteProfileString(cfg, catalog, QStringLiteral("Top"), QString::number(frame.top()));
    WriteProfileString(cfg, catalog, QStringLiteral("Left"), QString::number(frame.left()));
    WriteProfileString(cfg, catalog, QStringLiteral("Width"), QString::number(outer.width()));
    WriteProfileString(cfg, catalog, QStringLiteral("Height"), QString::number(outer.height()));
    WriteProfileString(cfg, catalog, QStringLiteral("LastDirectory"), tsOne->treeFolder());
    // With the album closed, the last album of the File menu is kept for the next start.
    if (!m_values.CatalogName.isEmpty())
        WriteProfileString(cfg, catalog, QStringLiteral("Last Catalog"),
                           withSlash(SaveCatalogFolder) + m_values.CatalogName);
    else if (!m_values.LastCatalogPath.isEmpty())
        WriteProfileString(cfg, catalog, QStringLiteral("Last Catalog"), m_values.LastCatalogPath);
    return AlbumFiles->FormCloseQuery();
}

void TfrmMain::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    FormResize();
}

void TfrmMain::FormResize()
{
    if (!PageControl1)
        return;
    const QSize outer = outerSize();
    const int W = qMax(outer.width(), 656);
    const int H = qMax(outer.height(), 500);
    const ProgramValues &v = m_values;
    PageControl1->setGeometry(PageControl1->x(), PageControl1->y(), qMax(0, m_client->width() - PageControl1->x()),
                              H - PanelStep[1]->height() + lblHelp->height() - v.MenuHeight - v.CaptionHeight - 85);

    tsOne->fitColumns(W, PageControl1->height());
    lblHelp->move(lblHelp->x(), PageControl1->y() - 25);

    const int threeHeight = PageControl1->height() - PageControl1->tabBar()->height() - 4;
    DirectoryListBoxStep4->resize(DirectoryListBoxStep4->width(), qMax(40, threeHeight - 157));
    const int b = DirectoryListBoxStep4->y() + DirectoryListBoxStep4->height();
    Label11->move(Label11->x(), b + 10);
    edIndexPageBgFileName->move(edIndexPageBgFileName->x(), b + 6);
    btnThumbBgImageBrowse->move(btnThumbBgImageBrowse->x(), b + 5);
    Label12->move(Label12->x(), b + 29);
    Label5->move(Label5->x(), b + 58);
    edPhotoTileBgFileName->move(edPhotoTileBgFileName->x(), b + 54);
    btnBgImageBrowse->move(btnBgImageBrowse->x(), b + 53);
    Label10->move(Label10->x(), b + 79);
}

void TfrmMain::TileFormBackground(QPainter &painter, const QSize &area)
{
    QImage tile;
    // A missing or unreadable picture paints the form colour; nothing is reported.
    if (!tile.load(m_values.ProgramFolder + QLatin1String("gradient.res"), "BMP") || tile.width() <= 0
        || tile.height() <= 0) {
        painter.fillRect(QRect(QPoint(0, 0), area), colorFromBGR(FormColor));
        return;
    }
    for (int y = 0; y < area.height(); y += tile.height())
        for (int x = 0; x < area.width(); x += tile.width())
            painter.drawImage(x, y, tile);
}

void TfrmMain::btnConfigureClick()
{
    frmCatalogPref->setCatalogPageVisible(!m_values.CatalogName.isEmpty());
    platform::showModal(*frmCatalogPref);
    m_values.AlbumGenerated = false;
}

void TfrmMain::btnHelpClick()
{
    platform::showHelp(HelpFile, QStringLiteral("Output_Folder"));
}
