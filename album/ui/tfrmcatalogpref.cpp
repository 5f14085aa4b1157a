/*
 * Builds the Preferences dialog in code: eleven tab pages on one tab widget, each filled by its
 * own build function with labels, edits, check boxes and radio groups at fixed pixel positions,
 * then OK, Save and Restore buttons below. The widgets are public members that other classes read
 * and set; for example, TemplateCommands enables the margin and thumbnail-size edits and reads
 * cbSoftEdge. The texts, checks and choices given here are what the dialog shows before any
 * settings are loaded. connectReactions runs once every widget exists, and the dialog's fixed size
 * is then worked out from the laid-out widgets.
 */
#include "album/ui/tfrmcatalogpref.h"

#include "album/document/buttonsets.h"
#include "album/ui/buttonsetcombo.h"
#include "album/ui/pagewidgets.h"
#include "album/ui/radiogroup.h"
#include "platform/ui/dialoggeometry.h"
#include "platform/ui/guard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>

using namespace document;

namespace albumui {

// Null until a dialog is assigned to it.
TfrmCatalogPref *frmCatalogPref = nullptr;

namespace {

constexpr int PageWidth = 620;
constexpr int PageHeight = 330;

// The page is created without a parent; addTab reparents it to the tab widget. The order of calls
// sets the tab order.
QWidget *page(QTabWidget *tabs, const char *name, const QString &caption)
{
    auto *w = new QWidget;
    w->setObjectName(QLatin1String(name));
    tabs->addTab(w, caption);
    return w;
}

// A label with its edit to the right at editX.
QLineEdit *edit(QWidget *parent, const char *name, const QString &caption, const QString &initial, int x, int y,
                int editX, int width = 60)
{
    // An empty caption makes no label, for edits whose caption sits on its own line above them.
    // The label is 3 pixels lower so its text lines up with the edit's.
    if (!caption.isEmpty())
        label(parent, nullptr, caption, x, y + 3);
    auto *e = new QLineEdit(initial, parent);
    e->setObjectName(QLatin1String(name));
    // Every edit is 22 pixels high, and 60 wide unless a width is given.
    e->setGeometry(editX, y, width, 22);
    return e;
}

RadioGroup *radio(QWidget *parent, const char *name, const QString &caption, const QStringList &items, int columns,
                  int initial, const QRect &rect)
{
    auto *r = new RadioGroup(caption, items, columns, parent);
    r->setObjectName(QLatin1String(name));
    // Radio groups take their initial choice by index into items.
    r->setItemIndex(initial);
    r->setGeometry(rect);
    return r;
}

// Shared by the list box and navigation button groups: 0 is top, 1 bottom and 2 both.
const QStringList placeItems = {QStringLiteral("Top of each HTML page"), QStringLiteral("Bottom of each HTML page"),
                                QStringLiteral("Both top and bottom of each HTML page")};

} // namespace

TfrmCatalogPref::TfrmCatalogPref(const ProgramFiles &files, SettingsMirrors &mirrors, QWidget *parent)
    : QDialog(parent), m_files(files), m_mirrors(mirrors)
{
    setObjectName(QStringLiteral("frmCatalogPref"));
    setWindowTitle(QStringLiteral("Preferences"));

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // The tab widget is 620 wide and 330 + 60 = 390 high.
    PageControl1->setGeometry(4, 4, PageWidth, PageHeight + 60);
    // Tabs keep their natural width instead of stretching across the bar.
    PageControl1->tabBar()->setExpanding(false);
    // Qt's tab bar has one row; the arrows reach the tabs that do not fit.
    PageControl1->setUsesScrollButtons(true);
    // The object names are kept as given, since other code can look the pages up by them.
    tsThubnails = page(PageControl1, "tsThubnails", QStringLiteral("&Thumbnail Settings"));
    tsAlbum = page(PageControl1, "tsAlbum", QStringLiteral("&Index Pages"));
    tsHTMLPage = page(PageControl1, "tsHTMLPage", QStringLiteral("&Photo Album Pages"));
    tsNavigate = page(PageControl1, "tsNavigate", QStringLiteral("&Navigation Buttons"));
    tsSlideShow = page(PageControl1, "tsSlideShow", QStringLiteral("&Slide Show"));
    tsCatalog = page(PageControl1, "tsCatalog", QStringLiteral("&Index Page Links"));
    TabSheet1 = page(PageControl1, "TabSheet1", QStringLiteral("Style Sheet/&Keywords"));
    tsFTPImages = page(PageControl1, "tsFTPImages", QStringLiteral("Resize Photos"));
    tsEmbellish = page(PageControl1, "tsEmbellish", QStringLiteral("&Watermark"));
    tsFonts = page(PageControl1, "tsFonts", QStringLiteral("&Fonts"));
    TabSheet2 = page(PageControl1, "TabSheet2", QStringLiteral("Miscellaneous"));

    // Each build function fills only the page made for it above. All of them must run before
    // connectReactions and before the sizing below, which reads cbNewWindow1 and btnRestore.
    buildThumbnailPage();
    buildIndexPage();
    buildPhotoPage();
    buildNavigationPage();
    buildSlideShowPage();
    buildLinksPage();
    buildStyleSheetPage();
    buildResizePage();
    buildWatermarkPage();
    buildFontsPage();
    buildMiscPage();

    // With the numbers above, buttonTop = 4 + 390 + 8 = 402.
    const int buttonTop = PageControl1->y() + PageControl1->height() + 8;
    btnOK = button(this, "btnOK", QStringLiteral("&OK"), QRect(150, buttonTop, 100, 27));
    btnSave = button(this, "btnSave", QStringLiteral("&Save To Album Template"), QRect(260, buttonTop, 170, 27));
    btnRestore = button(this, "btnRestore", QStringLiteral("&Restore Defaults"), QRect(440, buttonTop, 130, 27));
    // Here OK only accepts the dialog.
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connectReactions();

    // The first showing opens the style sheet page; later showings keep the last page.
    PageControl1->setCurrentWidget(TabSheet1);
    // The links page starts hidden; setCatalogPageVisible(true) brings it back.
    setCatalogPageVisible(false);

    // Width from the right edge of the links page's check box, height from the buttons.
    const int checkRight = PageControl1->x() + 4 + cbNewWindow1->x() + cbNewWindow1->width();
    setFixedSize(ui::dialogSize(qMax(checkRight, PageControl1->x() + PageControl1->width() - 40),
                                btnRestore->y() + btnRestore->height()));
}

void TfrmCatalogPref::setCatalogPageVisible(bool visible)
{
    // The index is found on every call, since hiding a tab does not remove it from the widget.
    const int index = PageControl1->indexOf(tsCatalog);
    // A hidden tab must not be reached with Ctrl+Tab (which skips disabled
    // tabs only), nor stay the current page, which would show a blank page.
    if (!visible && PageControl1->currentIndex() == index)
        PageControl1->setCurrentWidget(TabSheet1);
    PageControl1->setTabEnabled(index, visible);
    PageControl1->setTabVisible(index, visible);
}

// Grid settings run down the left in 30-pixel steps with their edits at x 200, and the thumbnail
// look options down the right at x 300. The defaults are 10 rows of 8 thumbnails, each 80 by 80,
// 15 pixels apart.
void TfrmCatalogPref::buildThumbnailPage()
{
    QWidget *p = tsThubnails;
    edRowsPerPage = edit(p, "edRowsPerPage", QStringLiteral("Number Rows"), QStringLiteral("10"), 16, 16, 200);
    edThumbsPerRow = edit(p, "edThumbsPerRow", QStringLiteral("Thumbnails Per Row"), QStringLiteral("8"), 16, 46, 200);
    edThumbWidth = edit(p, "edThumbWidth", QStringLiteral("Thumb Width "), QStringLiteral("80"), 16, 76, 200);
    edThumbHeight = edit(p, "edThumbHeight", QStringLiteral("Thumb Height "), QStringLiteral("80"), 16, 106, 200);
    edSpacingCols = edit(p, "edSpacingCols", QStringLiteral("Spacing Between Columns"), QStringLiteral("15"), 16, 136,
                         200);
    edSpacingRows = edit(p, "edSpacingRows", QStringLiteral("Spacing Between Rows"), QStringLiteral("15"), 16, 166,
                         200);
    cbLabels = check(p, "cbLabels", QStringLiteral("Display a label for the thumbnail"), true, 300, 16);
    // The label height edit is indented 20 pixels under the check box it belongs to.
    edLabelHeight = edit(p, "edLabelHeight", QStringLiteral("Thumbnail Label  Height"), QStringLiteral("15"), 320, 44,
                         480);
    cbBorder = check(p, "cbBorder", QStringLiteral("Put Border Around Thumbnail"), true, 300, 80);
    cbAspect = check(p, "cbAspect", QStringLiteral("Maintain Height and Width Ratio"), true, 300, 106);
    cbBackdrop = check(p, "cbBackdrop", QStringLiteral("Thumbnail Background"), true, 300, 132);
    // TemplateCommands clears this box whenever a template is chosen.
    cbShadow = check(p, "cbShadow", QStringLiteral("Drop Shadow"), true, 300, 158);
    cbButtonize = check(p, "cbButtonize", QStringLiteral("Buttonize"), true, 300, 184);
}

// Page layout and the border offsets that TemplateCommands enables only while an album template is
// chosen.
void TfrmCatalogPref::buildIndexPage()
{
    QWidget *p = tsAlbum;
    cbCenterAlbum = check(p, "cbCenterAlbum", QStringLiteral("Center Photo Album on web page"), false, 16, 16);
    cbPages = check(p, "cbPages", QStringLiteral("Display Page Numbers"), false, 16, 42);
    rgAlbumTitleAlign = radio(p, "rgAlbumTitleAlign", QStringLiteral("Album Title Alignment"),
                              {QStringLiteral("Center"), QStringLiteral("Left"), QStringLiteral("Right")}, 3, 0,
                              QRect(16, 72, 360, 50));
    cbDisplayNavButtons = check(p, "cbDisplayNavButtons",
                                QStringLiteral("Display Navigation Buttons on Main Index Page"), true, 16, 132);
    // A group with no caption, so it is only 36 pixels high.
    rgFrameAlignment = radio(p, "rgFrameAlignment", QString(),
                             {QStringLiteral("Vertical Frames"), QStringLiteral("Horizontal Frames")}, 2, 0,
                             QRect(16, 162, 360, 36));
    label(p, nullptr, QStringLiteral("Border Offsets:"), 16, 214);
    // The four offsets share one row at y 210, each with a 40-pixel edit to the right of its
    // caption.
    edLeft = edit(p, "edLeft", QStringLiteral("Left"), QStringLiteral("40"), 120, 210, 160, 40);
    edTop = edit(p, "edTop", QStringLiteral("Top"), QStringLiteral("40"), 220, 210, 255, 40);
    edRight = edit(p, "edRight", QStringLiteral("Right"), QStringLiteral("40"), 315, 210, 355, 40);
    edBottom = edit(p, "edBottom", QStringLiteral("Bottom"), QStringLiteral("40"), 415, 210, 465, 40);
    // They start disabled because the list starts on the basic album.
    for (QLineEdit *e : {edLeft, edTop, edRight, edBottom})
        e->setEnabled(false);
    label(p, nullptr,
          QStringLiteral("Note: these offsets do not need to be adjusted except when creating a new album template"),
          16, 244);
}

// Photo page options, with the border width as an edit driven by an up-down control.
void TfrmCatalogPref::buildPhotoPage()
{
    QWidget *p = tsHTMLPage;
    cbPhotoTitle = check(p, "cbPhotoTitle", QStringLiteral("Display Photo Title"), true, 16, 16);
    cbPhotoDesc = check(p, "cbPhotoDesc", QStringLiteral("Display Photo Description"), true, 16, 42);
    // One column with initial choice 1, so the description starts at the bottom.
    rgPhoto = radio(p, "rgPhoto", QStringLiteral("Location of photo description"),
                    {QStringLiteral("Top of HTML page"), QStringLiteral("Bottom of HTML page")}, 1, 1,
                    QRect(16, 70, 260, 66));
    cbPhotoBorder = check(p, "cbPhotoBorder", QStringLiteral("Put Border around Photo"), false, 300, 16);
    edBorderWidth = edit(p, "edBorderWidth", QStringLiteral("Border Width"), QStringLiteral("1"), 320, 44, 420, 40);
    edBorderWidth->setMaxLength(20);
    UpDown1 = new QSpinBox(p);
    UpDown1->setObjectName(QStringLiteral("UpDown1"));
    // The up-down counts from 1 to 50 and stops at the ends instead of wrapping.
    UpDown1->setRange(1, 50);
    UpDown1->setWrapping(false);
    UpDown1->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    // It is 18 pixels wide at x 462, just right of the edit, which ends at 420 + 40 = 460.
    UpDown1->setGeometry(462, 44, 18, 22);
    UpDown1->setValue(1);
    // The up-down moves the number in its edit; the edit stays the setting.
    connect(UpDown1, &QSpinBox::valueChanged, edBorderWidth,
            ui::guarded([this](int v) { edBorderWidth->setText(QString::number(v)); }));
    edPhotoListboxPrefix = edit(p, "edPhotoListboxPrefix", QStringLiteral("Custom Prefix for Listbox (ex.Photo)"),
                                QString(), 16, 156, 260, 120);
    edPhotoListboxPrefix->setMaxLength(20);
    // When this is checked, choosing another template makes TemplateCommands ask for the photos to
    // be rendered again.
    cbSoftEdge = check(p, "cbSoftEdge", QStringLiteral("Create soft edge around photo - Photo blends into background"),
                       false, 16, 196);
    label(p, nullptr,
          QStringLiteral("This feature will override the tiled wallpaper and photo border option (if used)"), 36, 220);
}

// List box and navigation button placement on the left; the button set picker, button texts, home
// link and target frame on the right.
void TfrmCatalogPref::buildNavigationPage()
{
    QWidget *p = tsNavigate;
    cbDisplayListbox = check(p, "cbDisplayListbox", QStringLiteral("Display Pull Down List Box"), true, 16, 10);
    rgDisplayListbox = radio(p, "rgDisplayListbox", QStringLiteral("Location of List Box"), placeItems, 1, 0,
                             QRect(16, 34, 300, 84));
    cbDisplayNavigationButtons = check(p, "cbDisplayNavigationButtons", QStringLiteral("Display Navigation Buttons"),
                                       true, 16, 126);
    rgDisplayNavigationButtons = radio(p, "rgDisplayNavigationButtons",
                                       QStringLiteral("Location of navigation buttons"), placeItems, 1, 0,
                                       QRect(16, 150, 300, 84));
    label(p, nullptr, QStringLiteral("Navigation Buttons"), 326, 10);
    // Kept as the derived type so its item drawing can be set below; the member itself is a plain
    // QComboBox.
    auto *buttonSets = new ButtonSetCombo(50, p);
    cbButtonSelection = buttonSets;
    cbButtonSelection->setObjectName(QStringLiteral("cbButtonSelection"));
    // One item for each button set, named by ButtonSetName.
    for (int item = 0; item < ButtonSetCount; ++item)
        cbButtonSelection->addItem(ButtonSetName(item));
    cbButtonSelection->setMaxVisibleItems(4);
    cbButtonSelection->setCurrentIndex(0);
    cbButtonSelection->setGeometry(326, 28, 264, 58);
    {
        QPalette palette = cbButtonSelection->palette();
        // Giving the field the page's window colour lets the drawn button set blend into the page.
        palette.setColor(QPalette::Base, palette.color(QPalette::Window));
        cbButtonSelection->setPalette(palette);
    }
    // Each item is painted by cbButtonSelectionDrawItem instead of as plain text.
    buttonSets->setDrawItem(
        [this](QPainter &canvas, int index, const QRect &rect) { cbButtonSelectionDrawItem(canvas, index, rect); });
    edIndex = edit(p, "edIndex", QStringLiteral("Index Button Text"), QStringLiteral("Index"), 326, 96, 460, 110);
    edPrev = edit(p, "edPrev", QStringLiteral("Previous Button Text"), QStringLiteral("Prev"), 326, 124, 460, 110);
    edNext = edit(p, "edNext", QStringLiteral("Next Button Text"), QStringLiteral("Next"), 326, 152, 460, 110);
    edHome = edit(p, "edHome", QStringLiteral("Home Button Text"), QStringLiteral("Home"), 326, 180, 460, 110);
    cbHomeButton = check(p, "cbHomeButton", QStringLiteral("Display Home Button "), false, 16, 250);
    edHomeButtonURL = edit(p, "edHomeButtonURL", QStringLiteral("Home URL (ex. http://www.example.com)"),
                           QStringLiteral("http://"), 16, 278, 290, 220);
    label(p, nullptr, QStringLiteral("Frame Name"), 16, 312);
    cbFrameName = new QComboBox(p);
    cbFrameName->setObjectName(QStringLiteral("cbFrameName"));
    // Editable, so a frame name outside the four HTML target names can be typed.
    cbFrameName->setEditable(true);
    cbFrameName->addItems(
        {QStringLiteral("_blank"), QStringLiteral("_self"), QStringLiteral("_parent"), QStringLiteral("_top")});
    // On an editable combo this sets the edit text directly; _self is the second item.
    cbFrameName->setCurrentText(QStringLiteral("_self"));
    cbFrameName->setGeometry(290, 308, 120, 24);
}

// A check box turns the slide show on, and an edit holds its refresh interval, 5 seconds by
// default.
void TfrmCatalogPref::buildSlideShowPage()
{
    QWidget *p = tsSlideShow;
    cbSlideShow = check(p, "cbSlideShow", QStringLiteral("Create Slide Show"), false, 16, 16);
    edRefresh = edit(p, "edRefresh", QStringLiteral("Refresh Interval in Seconds "), QStringLiteral("5"), 36, 46, 230,
                     40);
    label(p, nullptr,
          QStringLiteral("(If running on the web - make sure interval is long enough for slow connections)"), 36, 78);
}

// Two user links, each with a URL, a description and a new-window check box, all edits 300 wide at
// x 260.
void TfrmCatalogPref::buildLinksPage()
{
    QWidget *p = tsCatalog;
    label(p, nullptr,
          QStringLiteral("Define up to two links to some user defined web page (Displayed on the main index page)"), 16,
          10);
    label(p, nullptr, QStringLiteral("This feature is also handy if you want to link albums together."), 16, 28);
    edLink = edit(p, "edLink", QStringLiteral("First link"), QString(), 16, 56, 260, 300);
    label(p, nullptr, QStringLiteral("(ex. index.html or http://www.example.com)"), 260, 80);
    edDescLink = edit(p, "edDescLink", QStringLiteral("Description of the link defined above"), QString(), 16, 102, 260,
                      300);
    cbNewWindow1 = check(p, "cbNewWindow1", QStringLiteral("Create new window"), true, 260, 130);
    edLink2 = edit(p, "edLink2", QStringLiteral("Second link"), QString(), 16, 176, 260, 300);
    edDescLink2 = edit(p, "edDescLink2", QStringLiteral("Description of the link defined above"), QString(), 16, 206,
                       260, 300);
    cbNewWindow2 = check(p, "cbNewWindow2", QStringLiteral("Create new window"), true, 260, 234);
    // Its right edge sets the dialog's width.
    cbNewWindow1->setFixedWidth(300);
}

// The style sheet source choice with the disk path and URL edits, and the META description and
// keywords. These edits have no caption of their own and start at x 16 under a separate label.
void TfrmCatalogPref::buildStyleSheetPage()
{
    QWidget *p = TabSheet1;
    // Three choices in three columns, starting on the embedded style tag.
    rgStyleSheet = radio(p, "rgStyleSheet", QStringLiteral("Style Sheet Selection"),
                         {QStringLiteral("Embed <STYLE> Tag"), QStringLiteral("Style Sheet from disk"),
                          QStringLiteral("Style Sheet (URL)")},
                         3, 0, QRect(16, 10, 570, 50));
    label(p, nullptr, QStringLiteral("Style Sheet (*.CSS) from disk"), 16, 72);
    edStyleSheet = edit(p, "edStyleSheet", QString(), QString(), 16, 90, 16, 500);
    // Sits right of the 500-wide edit that ends at 16 + 500 = 516.
    btnStyleSheet = button(p, "btnStyleSheet", QStringLiteral(".."), QRect(522, 90, 30, 22));
    label(p, nullptr, QStringLiteral("Style Sheet (*.CSS) - Specify a URL"), 16, 122);
    edStyleSheetURL = edit(p, "edStyleSheetURL", QString(), QString(), 16, 140, 16, 500);
    cbGenerateMeta = check(p, "cbGenerateMeta", QStringLiteral("Generate META TAG"), true, 16, 178);
    label(p, nullptr, QStringLiteral("Description for web pages"), 16, 206);
    edMetaDesc = edit(p, "edMetaDesc", QString(), QStringLiteral("Pixoria - Generate photo albums for the web"), 16,
                      224, 16, 570);
    label(p, nullptr, QStringLiteral("Keywords for web pages (separated by spaces)"), 16, 256);
    edMetaKeywords = edit(p, "edMetaKeywords", QString(),
                          QStringLiteral("software html internet photo album web ftp thumbnail catalog slideshow"), 16,
                          274, 16, 570);
}

// The resize mode, its size and percentage edits, and JPEG compression.
void TfrmCatalogPref::buildResizePage()
{
    QWidget *p = tsFTPImages;
    rgRemoteResize = radio(p, "rgRemoteResize", QString(),
                           {QStringLiteral("Do not resize any photos"),
                            QStringLiteral("Resize photos by selecting pixel width/height"),
                            QStringLiteral("Resize photos by a percentage")},
                           1, 0, QRect(16, 10, 340, 80));
    cbResample = check(p, "cbResample",
                       QStringLiteral("Resample photos - eliminates jagged appearance (can be CPU intensive)"), false,
                       16, 98);
    // The resample box and the three edits below start disabled while the mode starts on its first
    // choice, "Do not resize any photos".
    cbResample->setEnabled(false);
    label(p, nullptr, QStringLiteral("The maximum width and height, the image will be resized proportionately"), 16,
          128);
    edRemotePhotoWidth = edit(p, "edRemotePhotoWidth", QStringLiteral("Max Photo Width"), QStringLiteral("600"), 16,
                              148, 140);
    edRemotePhotoHeight = edit(p, "edRemotePhotoHeight", QStringLiteral("Max Photo Height"), QStringLiteral("400"), 220,
                               148, 340);
    label(p, nullptr, QStringLiteral("You can reduce or increase the size of the image by a specified percentage"), 16,
          186);
    edPhotoResizePercentage = edit(p, "edPhotoResizePercentage", QStringLiteral("Photo Scale Percentage"),
                                   QStringLiteral("100"), 16, 206, 160);
    label(p, nullptr, QStringLiteral("%"), 224, 209);
    for (QLineEdit *e : {edRemotePhotoWidth, edRemotePhotoHeight, edPhotoResizePercentage})
        e->setEnabled(false);
    cbCompressJPEG = check(p, "cbCompressJPEG", QStringLiteral("Enable JPEG Compression"), false, 16, 248);
    // Kept as a member, unlike the other captions here, which are made with no name.
    Label50 = label(p, "Label50", QStringLiteral("Compression (100=best quality)"), 36, 279);
    // Made directly rather than with edit(), since its caption is the stored Label50. The default
    // quality is 90.
    edCompression = new QLineEdit(QStringLiteral("90"), p);
    edCompression->setObjectName(QStringLiteral("edCompression"));
    edCompression->setGeometry(240, 276, 50, 22);
    label(p, nullptr, QStringLiteral("%"), 294, 279);
}

// The watermark kind, its corner, the text, and the image path with a browse button.
void TfrmCatalogPref::buildWatermarkPage()
{
    QWidget *p = tsEmbellish;
    rgWatermark = radio(p, "rgWatermark", QStringLiteral("Watermark"),
                        {QStringLiteral("No watermark"), QStringLiteral("Add text"),
                         QStringLiteral("Add graphic (JPG, BMP, GIF, etc)")},
                        1, 0, QRect(16, 10, 280, 90));
    // Two columns of corners, starting on index 3, Bottom Right.
    rgWatermarkOrientation = radio(p, "rgWatermarkOrientation", QStringLiteral("Orientation"),
                                   {QStringLiteral("Top Left"), QStringLiteral("Bottom Left"),
                                    QStringLiteral("Top Right"), QStringLiteral("Bottom Right")},
                                   2, 3, QRect(310, 10, 280, 70));
    label(p, nullptr, QStringLiteral("Watermark text description"), 16, 116);
    edWatermarkText = edit(p, "edWatermarkText", QString(), QString(), 16, 134, 16, 500);
    label(p, nullptr, QStringLiteral("Watermark image (white regions will appear transparent) "), 16, 168);
    edWatermarkImage = edit(p, "edWatermarkImage", QString(), QString(), 16, 186, 16, 500);
    btnBgImage = button(p, "btnBgImage", QStringLiteral("..."), QRect(522, 186, 30, 22));
}

// Nine font-size edits built from a table on the left, and a font family picker with a sample
// label on the right.
void TfrmCatalogPref::buildFontsPage()
{
    QWidget *p = tsFonts;
    label(p, nullptr, QStringLiteral("FONT SIZE"), 16, 8);
    label(p, nullptr, QStringLiteral("Style Sheet - FONT FAMILY"), 320, 8);
    struct Row
    {
        // Holds the address of the member to fill, so the loop can store each new edit in its
        // member.
        QLineEdit **edit;
        const char *name;
        const char *caption;
        const char *initial;
    };
    const Row rows[] = {
        {&edTitleFontSize, "edTitleFontSize", "Album Title", "12"},
        {&edThumbFontSize, "edThumbFontSize", "Thumbnail Label", "8"},
        {&edPhotoTitleFontSize, "edPhotoTitleFontSize", "Photo Title", "8"},
        {&edPhotoLongDescFontSize, "edPhotoLongDescFontSize", "Photo Long Description", "8"},
        {&edNavButtonsFontSize, "edNavButtonsFontSize", "Navigation Buttons", "8"},
        {&edListBoxFontSize, "edListBoxFontSize", "Pull-down List Box", "8"},
        {&edPageNumberFontSize, "edPageNumberFontSize", "Page Number", "8"},
        {&edCustomLinkFontSize, "edCustomLinkFontSize", "Custom Link", "8"},
        {&edWatermarkFontSize, "edWatermarkFontSize", "Watermark Text", "8"},
    };
    // The rows start at y 30 and go down 30 pixels each, so the ninth edit sits at y 270.
    int y = 30;
    for (const Row &row : rows) {
        *row.edit = edit(p, row.name, QString::fromLatin1(row.caption), QString::fromLatin1(row.initial), 16, y, 200,
                         50);
        y += 30;
    }
    cbFonts = new QComboBox(p);
    cbFonts->setObjectName(QStringLiteral("cbFonts"));
    cbFonts->setEditable(true);
    // Lists the font families installed on this system.
    cbFonts->addItems(QFontDatabase::families());
    // The combo is editable, so Arial is shown as the text even when it is not installed.
    cbFonts->setCurrentText(QStringLiteral("Arial"));
    cbFonts->setGeometry(320, 30, 250, 24);
    lblFontExample = label(p, "lblFontExample", QStringLiteral("Example Text"), 320, 66);
    label(p, nullptr, QStringLiteral("Not all fonts are supported on the web"), 320, 110);
    label(p, nullptr, QStringLiteral("Some reliable fonts for the web are:"), 320, 130);
    label(p, nullptr, QStringLiteral("Helvetica, Arial, Verdana"), 320, 150);
}

// Two browser options, each followed by note labels indented 36 pixels under its check box.
void TfrmCatalogPref::buildMiscPage()
{
    QWidget *p = TabSheet2;
    cbFadeIn = check(p, "cbFadeIn", QStringLiteral("Fade-In Effect  for Photos"), false, 16, 16);
    label(p, nullptr, QStringLiteral("This effect can only be used with Microsoft Internet Explorer"), 36, 40);
    cbProtect = check(
        p, "cbProtect",
        QStringLiteral("Protect images by disabling the right-click button in the browsers using JavaScript."), false,
        16, 76);
    label(p, nullptr,
          QStringLiteral("Note: This feature is not guaranteed to work with all browsers.  It does provide"), 36, 100);
    label(p, nullptr, QStringLiteral("some protection from the casual end-user."), 36, 118);
}

} // namespace albumui
