/*
 * Places and draws text and picture watermarks on a photo, either whole or one horizontal band at
 * a time. The band forms take the whole photo's size and the band's first row, so positions are
 * always worked out for the whole photo and then shifted by top. TextWatermarkRows and
 * PictureWatermarkRows give the half-open range of photo rows a mark can touch, so a caller can
 * tell which bands need it. Text gets a one-pixel outline, white or black as NeedsWhiteOutline
 * picks for the text colour.
 */
#include "album/render/watermark.h"

#include "album/render/rendererror.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <algorithm>

namespace render {

namespace {

// Text sits 30 pixels from a side, a picture mark 30 or 5, and both 5 from the top.
constexpr int kSideMargin = 30;
constexpr int kTopMargin = 5;
constexpr int kTextBottomMargin = 30;
constexpr int kPictureMargin = 5;

// Only these exact ColorRef values get a white outline; any other value, near shades included,
// gets black.
bool NeedsWhiteOutline(ColorRef c)
{
    switch (c) {
    case 0x000000:
    case 0xFF0000:
    case 0x808080:
    case 0x008000:
    case 0x000080:
    case 0x0000FF:
    case 0x800000:
    case 0x008080:
    case 0x800080: return true;
    default: return false;
    }
}

int ParseFontSize(const QString &text)
{
    // Surrounding whitespace is ignored; anything that is not a whole number raises RenderError
    // quoting the text as given.
    bool ok = false;
    const int size = text.trimmed().toInt(&ok);
    if (!ok)
        throw RenderError(QStringLiteral("'%1' is not a valid integer value").arg(text).toStdString());
    return size;
}

} // namespace

QFont WatermarkFont(int pointSize)
{
    // Example: 12 points give (1152 + 36) / 72 = 16 pixels; zero or negative sizes end at 1.
    QFont font(QStringLiteral("Helvetica"));
    // GDI's font height for a point size on a 96 dpi screen, rounded as MulDiv does.
    font.setPixelSize(std::max(1, (pointSize * 96 + 36) / 72));
    return font;
}

void DrawOutlinedText(QImage &bitmap, int x, ColorRef colour, const QString &text, int y, const QFont &font)
{
    const ColorRef outline = NeedsWhiteOutline(colour) ? 0xFFFFFF : 0x000000;
    QPainter p(&bitmap);
    p.setFont(font);
    // y is the top of the text cell, and drawText takes a baseline, so the ascent is added to
    // every call.
    const int ascent = QFontMetrics(font, &bitmap).ascent();
    p.setPen(QColor(RgbFromColorRef(outline)));
    // The offsets of i and j in 0..1 cover the centre and its eight neighbours, so the outline
    // shows one pixel round the text, which is then drawn over it.
    for (int i = 0; i <= 1; ++i)
        for (int j = 0; j <= 1; ++j) {
            p.drawText(x - i, y - j + ascent, text);
            p.drawText(x + i, y - j + ascent, text);
            p.drawText(x + i, y + j + ascent, text);
            p.drawText(x - i, y + j + ascent, text);
        }
    p.setPen(QColor(RgbFromColorRef(colour)));
    p.drawText(x, y + ascent, text);
}

namespace {

// Where the text cell's top-left corner goes on a photo of size.
QPoint TextPlace(QSize size, const WatermarkSettings &settings, const QFont &font, const QPaintDevice *device)
{
    const QFontMetrics metrics(font, device);
    const int tw = metrics.horizontalAdvance(settings.Text);
    const int w = size.width(), h = size.height();
    // At the bottom the cell starts 30 pixels above the edge, or higher when
    // the text and its outline would not end inside the photo.
    const int low = std::max(0, std::min(h - kTextBottomMargin, h - metrics.height() - 1 - kTopMargin));
    // low example: a 600-row photo and a 19-pixel font give min(570, 575) = 570; a 20-row photo
    // gives min(-10, -5), held at 0.
    int x = kSideMargin, y = kTopMargin;
    switch (settings.Orientation) {
    case 1: y = low; break;
    // Text wider than the photo less its margin falls back to the left margin.
    case 2: x = w - tw - kSideMargin < 0 ? kSideMargin : w - tw - kSideMargin; break;
    case 3:
        x = w - kSideMargin - tw < 0 ? kSideMargin : w - kSideMargin - tw;
        y = low;
        break;
    // Orientation 0 or any unknown value keeps the top-left place (30, 5).
    default: break;
    }
    return {x, y};
}

QPoint PicturePlace(QSize size, QSize mark, int orientation)
{
    const int W = size.width(), H = size.height(), w = mark.width(), h = mark.height();
    int x = kSideMargin, y = kTopMargin;
    // Example: a 50-row mark on a 600-row photo sits at 545; a mark taller than the photo less 5
    // sits at 0.
    const int lowY = H - h - kPictureMargin < 0 ? 0 : H - h - kPictureMargin;
    switch (orientation) {
    case 1: y = lowY; break;
    case 2: x = W - w - kSideMargin < 0 ? kSideMargin : W - w - kSideMargin; break;
    case 3:
        // The bottom-right place uses a 5-pixel margin from the right edge, unlike the 30 of the
        // top-right.
        x = W - w - kPictureMargin < 0 ? kSideMargin : W - w - kPictureMargin;
        y = lowY;
        break;
    default: break;
    }
    return {x, y};
}

} // namespace

void DrawTextWatermark(QImage &photo, const WatermarkSettings &settings)
{
    DrawTextWatermark(photo, photo.size(), 0, settings);
}

void DrawTextWatermark(QImage &band, QSize photoSize, int top, const WatermarkSettings &settings)
{
    const QFont font = WatermarkFont(ParseFontSize(settings.FontSize));
    const QPoint at = TextPlace(photoSize, settings, font, &band);
    // The font size is parsed and the place worked out even for a null band, so a bad size still
    // raises.
    if (!band.isNull())
        DrawOutlinedText(band, at.x(), 0xFFFFFF, settings.Text, at.y() - top, font);
}

std::pair<int, int> TextWatermarkRows(QSize photoSize, const WatermarkSettings &settings)
{
    const QFont font = WatermarkFont(ParseFontSize(settings.FontSize));
    // A one-pixel image gives the metrics for an image paint device, as the band used for drawing
    // does.
    const QImage device(1, 1, QImage::Format_RGB32);
    const QFontMetrics metrics(font, &device);
    const int y = TextPlace(photoSize, settings, font, &device).y();
    // The cell and the ink as the font gives them, widened by the outline and by more than
    // antialiasing and hinting can add.
    const QRect ink = metrics.boundingRect(settings.Text).translated(0, metrics.ascent());
    constexpr int kSlack = 8;
    // The slack may reach above the photo's top or below its bottom; the clamp below keeps both
    // ends within 0..height.
    const int first = y + std::min(0, ink.top()) - kSlack;
    const int last = y + std::max(metrics.height(), ink.bottom() + 1) + kSlack;
    return {std::clamp(first, 0, photoSize.height()), std::clamp(last, 0, photoSize.height())};
}

void DrawPictureWatermark(QImage &photo, const QImage &mark, int orientation)
{
    if (photo.format() != QImage::Format_RGB32)
        photo = photo.convertToFormat(QImage::Format_RGB32);
    DrawPictureWatermark(photo, photo.size(), 0, mark, orientation);
}

void DrawPictureWatermark(QImage &band, QSize photoSize, int top, const QImage &mark, int orientation)
{
    const int W = photoSize.width(), w = mark.width(), h = mark.height();
    const QPoint at = PicturePlace(photoSize, mark.size(), orientation);
    const int x = at.x(), y = at.y();
    const QImage m = mark.convertToFormat(QImage::Format_RGB32);
    for (int j = 0; j < h; ++j) {
        const int row = y + j - top;
        // Mark rows past the photo's bottom, or outside this band, are skipped.
        if (y + j >= photoSize.height() || row < 0 || row >= band.height())
            continue;
        const auto *in = reinterpret_cast<const QRgb *>(m.constScanLine(j));
        auto *out = reinterpret_cast<QRgb *>(band.scanLine(row));
        for (int i = 0; i < w; ++i) {
            // Pure white mark pixels (alpha ignored) are see-through, as are columns off the
            // photo's width; all others are copied opaque.
            if (x + i < 0 || x + i >= W || (in[i] & 0xFFFFFFu) == 0xFFFFFFu)
                continue;
            out[x + i] = in[i] | 0xFF000000u;
        }
    }
}

std::pair<int, int> PictureWatermarkRows(QSize photoSize, QSize mark, int orientation)
{
    const int y = PicturePlace(photoSize, mark, orientation).y();
    // The range is half-open: rows y up to y + the mark's height, both held within the photo.
    return {std::clamp(y, 0, photoSize.height()), std::clamp(y + mark.height(), 0, photoSize.height())};
}

} // namespace render
