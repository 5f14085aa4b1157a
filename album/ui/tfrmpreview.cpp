/*
 * Lets the user pick the album's colours. Twelve colour panels on four tabs are each bound to one
 * AlbumColor field of SettingsMirrors, beside a drawn sketch of an index page whose plain areas
 * are recoloured by flood fill from fixed seed points. A click on a panel opens the colour dialog
 * and paints the choice into the sketch or the labels over it. Each showing replays every panel
 * from the stored mirrors with RepaintingPreview set, so no dialog opens. OK copies the panel
 * colours back into the mirrors; Save does the same, then writes them through whichever callback
 * applies, and closes.
 */
#include "album/ui/tfrmpreview.h"

#include "album/ui/pagewidgets.h"
#include "album/ui/tcolorspeedbutton.h"
#include "platform/ui/dialoggeometry.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"

#include <QColorDialog>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>

#include <vector>

using namespace document;

namespace albumui {

TfrmPreview *frmPreview = nullptr;

namespace {

// Where the sketch's areas lie; each area is one plain colour at its seed.
const QPoint PageSeed(1, 1);
// Each seed lies inside one area that buildSketch paints: (1,1) in the navy page, (48,48) in the
// teal template area, and (73,119) in the white backdrop between the frame and the photo. The two
// label seeds fall one in each dark band (rows 84–89 and 90–98). Moving an area in buildSketch
// means moving its seed too.
const QPoint TemplateSeed(48, 48);
const QPoint BackdropSeed(73, 119);
const QPoint LabelBandSeeds[2] = {{67, 87}, {69, 92}};
// Built from two corners, so it spans 92 by 91 pixels; its outline is drawn with the size less one
// so the line lands on the inclusive right and bottom edges.
const QRect ThumbnailFrame(QPoint(65, 101), QPoint(156, 191)); // right and bottom inclusive

// Packs red into the low byte, then green, then blue: QColor(255, 128, 0) gives 0x0080FF, which
// colorFromBGR turns back.
AlbumColor toAlbumColor(const QColor &c)
{
    return AlbumColor(c.red() | (c.green() << 8) | (c.blue() << 16));
}

QRgb rgbOf(AlbumColor color)
{
    return colorFromBGR(color).rgb();
}

void setTextColor(QLabel *label, AlbumColor color)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colorFromBGR(color));
    label->setPalette(p);
}

} // namespace

ColorPanel::ColorPanel(QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::Box);
    setLineWidth(1);
    setAutoFillBackground(true);
    setCursor(Qt::PointingHandCursor);
    setColor(0);
}

// Window and WindowText both take the colour, so the plain box line and the fill show as one
// square; a new panel starts at 0, black.
void ColorPanel::setColor(AlbumColor color)
{
    m_color = color;
    QPalette p = palette();
    p.setColor(QPalette::Window, colorFromBGR(color));
    p.setColor(QPalette::WindowText, colorFromBGR(color));
    setPalette(p);
}

void ColorPanel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit clicked();
}

// Recolours the 4-connected area of pixels equal to the seed's pixel; a seed outside the image
// leaves the image unchanged.
void FloodFill(QImage &image, QPoint seed, QRgb color)
{
    if (!image.rect().contains(seed))
        return;
    // In RGB32 each scan line can be read as QRgb values by at below.
    if (image.format() != QImage::Format_RGB32)
        image = image.convertToFormat(QImage::Format_RGB32);
    const QRgb target = image.pixel(seed);
    // RGB32 pixels carry full alpha, so the colour gets it too and can equal target. The return
    // below matters: filling with the colour already present would leave every pixel matching, and
    // they would be queued again without end.
    color |= 0xFF000000;
    if (target == color)
        return;
    const auto at = [&image](int x, int y) -> QRgb & { return reinterpret_cast<QRgb *>(image.scanLine(y))[x]; };
    // Span fill: each popped point fills its whole run, then queues the rows
    // above and below.
    std::vector<QPoint> stack{seed};
    while (!stack.empty()) {
        const QPoint p = stack.back();
        stack.pop_back();
        // A point can be queued more than once; once its pixel is filled it no longer matches, so
        // it is skipped.
        if (at(p.x(), p.y()) != target)
            continue;
        int left = p.x();
        while (left > 0 && at(left - 1, p.y()) == target)
            --left;
        int right = p.x();
        while (right + 1 < image.width() && at(right + 1, p.y()) == target)
            ++right;
        // Each pixel of the run is recoloured, and each matching pixel above and below is pushed,
        // so the stack may hold several points of one later run.
        for (int x = left; x <= right; ++x) {
            at(x, p.y()) = color;
            for (int dy : {-1, 1}) {
                const int y = p.y() + dy;
                if (y >= 0 && y < image.height() && at(x, y) == target)
                    stack.emplace_back(x, y);
            }
        }
    }
}

TfrmPreview::TfrmPreview(const ProgramFiles &files, SettingsMirrors &mirrors, QWidget *parent)
    : QDialog(parent), m_files(files), m_mirrors(mirrors)
{
    setObjectName(QStringLiteral("frmPreview"));
    setWindowTitle(QStringLiteral("Preview Album"));

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(8, 8, 222, 272);
    buildSketch();
    // Labels sit at sketch coordinates plus Image1's offset of 8: the title over the page area,
    // the thumbnail text on the label bands (sketch rows 85–97), and the links over the template
    // area.
    lblTitle = new QLabel(QStringLiteral("Album Title"), this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setGeometry(8 + 72, 8 + 12, 78, 18);
    lblTitle->setAlignment(Qt::AlignCenter);
    lblThumbnail = new QLabel(QStringLiteral("Thumbnail"), this);
    lblThumbnail->setObjectName(QStringLiteral("lblThumbnail"));
    lblThumbnail->setGeometry(8 + 86, 8 + 85, 60, 13);
    lblThumbnail->setAlignment(Qt::AlignCenter);
    lblLink = new QLabel(QStringLiteral("Links"), this);
    lblLink->setObjectName(QStringLiteral("lblLink"));
    lblLink->setGeometry(8 + 90, 8 + 222, 44, 16);
    lblLink->setAlignment(Qt::AlignCenter);
    QFont small = lblThumbnail->font();
    small.setPointSize(7);
    lblThumbnail->setFont(small);
    QFont underlined = lblLink->font();
    underlined.setUnderline(true);
    lblLink->setFont(underlined);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setGeometry(244, 8, 330, 232);
    const auto page = [this](const char *name, const QString &caption) {
        auto *w = new QWidget;
        w->setObjectName(QLatin1String(name));
        PageControl1->addTab(w, caption);
        return w;
    };
    QWidget *index = page("tsIndexPage", QStringLiteral("Index Page"));
    QWidget *photo = page("tsPhotoPage", QStringLiteral("Photo Page"));
    QWidget *thumbs = page("tsThumbnails", QStringLiteral("Thumbnails"));
    QWidget *templates = page("tsTemplates", QStringLiteral("Album Templates"));

    pnlIndexPageBgColor = addPanel(index, "pnlIndexPageBgColor", QStringLiteral("Background Color"), 16);
    pnlTitleColor = addPanel(index, "pnlTitleColor", QStringLiteral("Album Title Color"), 50);
    pnlLink = addPanel(index, "pnlLink", QStringLiteral("Custom Links Color"), 84);
    pnlPhotoBgColor = addPanel(photo, "pnlPhotoBgColor", QStringLiteral("Background Color"), 16);
    pnlPhotoTextColor = addPanel(photo, "pnlPhotoTextColor", QStringLiteral("Photo Title Color"), 50);
    pnlPhotoDescColor = addPanel(photo, "pnlPhotoDescColor", QStringLiteral("Long Photo Description"), 84);
    pnlPhotoBorderColor = addPanel(photo, "pnlPhotoBorderColor", QStringLiteral("Photo Border Color"), 118);
    auto *noPreview = new QLabel(QStringLiteral("No preview available for Photo Page"), photo);
    noPreview->move(16, 160);
    noPreview->adjustSize();
    pnlThumbBgColor = addPanel(thumbs, "pnlThumbBgColor", QStringLiteral("Background Color"), 16);
    pnlThumbBorderCol = addPanel(thumbs, "pnlThumbBorderCol", QStringLiteral("Border Color"), 50);
    pnlLabelBorder = addPanel(thumbs, "pnlLabelBorder", QStringLiteral("Label Background Color"), 84);
    pnlLabelText = addPanel(thumbs, "pnlLabelText", QStringLiteral("Label Font Color"), 118);
    pnlTemplateBgCol = addPanel(templates, "pnlTemplateBgCol", QStringLiteral("Template Background Color"), 16);

    // The single table from panel to stored field: storedOf looks panels up here and
    // storePanelColors walks it, so a panel left out is neither loaded nor saved.
    m_bindings = {{{pnlIndexPageBgColor, &SettingsMirrors::WebBgColor},
                   {pnlTitleColor, &SettingsMirrors::AlbumTitleColor},
                   {pnlLink, &SettingsMirrors::LinkColor},
                   {pnlPhotoBgColor, &SettingsMirrors::WebPhotoBgColor},
                   {pnlPhotoTextColor, &SettingsMirrors::WebPhotoTextColor},
                   {pnlPhotoDescColor, &SettingsMirrors::WebPhotoDescColor},
                   {pnlPhotoBorderColor, &SettingsMirrors::WebPhotoBorderColor},
                   {pnlThumbBgColor, &SettingsMirrors::ThumbBgColor},
                   {pnlThumbBorderCol, &SettingsMirrors::ThumbBorderColor},
                   {pnlLabelBorder, &SettingsMirrors::LabelBgColor},
                   {pnlLabelText, &SettingsMirrors::LabelTextColor},
                   {pnlTemplateBgCol, &SettingsMirrors::BgColor}}};

    ColorDialog1 = new QColorDialog(this);
    ColorDialog1->setObjectName(QStringLiteral("ColorDialog1"));

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setGeometry(244, 252, 80, 28);
    BitBtn1 = new QPushButton(QStringLiteral("Cancel"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(330, 252, 80, 28);
    btnSave = new QPushButton(QStringLiteral("&Save Album Preferences"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setGeometry(416, 252, 158, 28);
    connect(btnOK, &QPushButton::clicked, this, ui::guarded([this] { btnOKClick(); }));
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnSave, &QPushButton::clicked, this, ui::guarded([this] { btnSaveClick(); }));

    // The first showing opens the photo page; later ones keep the last page.
    PageControl1->setCurrentWidget(photo);
    ui::sizeToControls(*this, *PageControl1, *btnOK);
}

// A 25-pixel square at x 16, with its caption 5 pixels lower to line up beside it; a click runs
// PanelClick with this panel.
ColorPanel *TfrmPreview::addPanel(QWidget *page, const char *name, const QString &caption, int y)
{
    auto *panel = new ColorPanel(page);
    panel->setObjectName(QLatin1String(name));
    panel->setGeometry(16, y, 25, 25);
    auto *l = new QLabel(caption, page);
    l->move(52, y + 5);
    l->adjustSize();
    connect(panel, &ColorPanel::clicked, this, ui::guarded([this, panel] { PanelClick(panel); }));
    return panel;
}

void TfrmPreview::buildSketch()
{
    // Our own sketch of an index page, in plain areas: page, template area,
    // thumbnail cell with its white backdrop, photo, shadow and label band.
    m_sketch = QImage(222, 272, QImage::Format_RGB32);
    m_sketch.fill(QColor(0, 0, 128));
    QPainter p(&m_sketch);
    p.fillRect(QRect(QPoint(24, 40), QPoint(197, 251)), QColor(0, 128, 128));
    p.fillRect(QRect(QPoint(69, 105), QPoint(160, 195)), QColor(96, 96, 96)); // shadow
    p.fillRect(ThumbnailFrame, Qt::white);
    // FloodFill stops only where the colour changes, so these two bands differ slightly and each
    // stays its own area with its own seed.
    p.fillRect(QRect(QPoint(65, 84), QPoint(156, 89)), QColor(0, 0, 0));
    p.fillRect(QRect(QPoint(65, 90), QPoint(156, 98)), QColor(16, 16, 16));
    p.fillRect(QRect(QPoint(80, 112), QPoint(141, 146)), QColor(120, 170, 230)); // sky
    p.fillRect(QRect(QPoint(80, 147), QPoint(141, 180)), QColor(70, 140, 60));   // meadow
    p.setPen(QColor(250, 220, 90));
    p.setBrush(QColor(250, 220, 90));
    p.drawEllipse(QPoint(125, 124), 6, 6); // sun
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(ThumbnailFrame.topLeft(), ThumbnailFrame.size() - QSize(1, 1)));
    p.end();
    refreshSketch();
}

// Image1 shows a pixmap made from m_sketch, so changes to the image appear only after this.
void TfrmPreview::refreshSketch()
{
    Image1->setPixmap(QPixmap::fromImage(m_sketch));
}

void TfrmPreview::fill(QPoint seed, AlbumColor c)
{
    FloodFill(m_sketch, seed, rgbOf(c));
}

// Searches the twelve bindings in turn; a panel not in the table yields a null member pointer.
AlbumColor SettingsMirrors::*TfrmPreview::storedOf(const ColorPanel *panel) const
{
    for (const Binding &b : m_bindings) {
        if (b.panel == panel)
            return b.stored;
    }
    return nullptr;
}

// While RepaintingPreview is set, the stored colour is replayed without a dialog and confirmed
// stays false. Otherwise the dialog opens at the panel's colour, and only Accepted changes the
// panel. The effect is painted either way, with the panel's colour, which is unchanged after
// Cancel.
void TfrmPreview::PanelClick(ColorPanel *panel)
{
    AlbumColor c = panel->color();
    bool confirmed = false;
    if (RepaintingPreview) {
        c = m_mirrors.*storedOf(panel);
    } else {
        ColorDialog1->setCurrentColor(colorFromBGR(panel->color()));
        if (ui::showModal(*ColorDialog1) == QDialog::Accepted) {
            panel->setColor(toAlbumColor(ColorDialog1->currentColor()));
            confirmed = true;
        }
        c = panel->color();
    }
    paintEffect(panel, c, confirmed);
}

void TfrmPreview::paintEffect(ColorPanel *panel, AlbumColor c, bool confirmed)
{
    // The photo title, description and border panels have no branch here and only refresh the
    // sketch.
    if (panel == pnlTemplateBgCol) {
        fill(TemplateSeed, c);
    } else if (panel == pnlIndexPageBgColor) {
        // Here the title's background follows the page colour only after an accepted dialog;
        // during the replay the title branch sets it from WebBgColor instead.
        if (confirmed)
            setBackground(lblTitle, c);
        fill(PageSeed, c);
    } else if (panel == pnlThumbBgColor) {
        fill(BackdropSeed, c);
    } else if (panel == pnlLabelBorder) {
        for (const QPoint &seed : LabelBandSeeds)
            fill(seed, c);
    } else if (panel == pnlThumbBorderCol) {
        // Redraws the thumbnail outline in the border colour; the painter ends at the close of
        // this branch, before refreshSketch reads the image.
        QPainter p(&m_sketch);
        p.setPen(colorFromBGR(panel->color()));
        p.drawRect(QRect(ThumbnailFrame.topLeft(), ThumbnailFrame.size() - QSize(1, 1)));
    } else if (panel == pnlLabelText) {
        setTextColor(lblThumbnail, c);
    } else if (panel == pnlTitleColor) {
        setBackground(lblTitle, RepaintingPreview ? m_mirrors.WebBgColor : pnlIndexPageBgColor->color());
        setTextColor(lblTitle, c);
    } else if (panel == pnlLink) {
        setTextColor(lblLink, panel->color());
    } else if (panel == pnlPhotoBgColor) {
        // This colour feeds the soft edge of the rendered photos.
        emit renderNeeded();
    }
    refreshSketch();
}

void TfrmPreview::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Runs at every showing, after the base class, so the panels and the sketch start from the
    // stored mirrors each time.
    ui::guard([this] { FormShow(); });
}

// The sketch is not rebuilt: each replayed fill replaces whatever colour its seed holds now.
void TfrmPreview::FormShow()
{
    RepaintingPreview = true;
    const auto repaintFromStore = [this] {
        for (ColorPanel *panel : {pnlTemplateBgCol, pnlLabelBorder, pnlLabelText, pnlThumbBgColor, pnlIndexPageBgColor,
                                  pnlLink, pnlPhotoBgColor, pnlPhotoTextColor, pnlPhotoBorderColor, pnlPhotoDescColor,
                                  pnlThumbBorderCol, pnlTitleColor}) {
            panel->setColor(m_mirrors.*storedOf(panel));
            PanelClick(panel);
        }
    };
    ui::guard(repaintFromStore);
    RepaintingPreview = false;
}

// Only OK and Save call this. Cancel leaves the mirrors as they were, and the next showing resets
// the panels from them.
void TfrmPreview::storePanelColors()
{
    for (const Binding &b : m_bindings)
        m_mirrors.*b.stored = b.panel->color();
}

void TfrmPreview::btnOKClick()
{
    storePanelColors();
    accept();
}

// With an album open (CatalogName not empty), the album's settings are written; without one, they
// are saved as the current template. An unset callback is skipped, and the dialog closes either
// way.
void TfrmPreview::btnSaveClick()
{
    storePanelColors();
    if (!m_files.CatalogName.isEmpty()) {
        if (WriteAlbumSettings)
            WriteAlbumSettings();
    } else if (SaveCurrentAlbumSettings1Click) {
        SaveCurrentAlbumSettings1Click();
    }
    accept();
}

} // namespace albumui
