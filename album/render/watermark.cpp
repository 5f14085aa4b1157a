#include "album/render/watermark.h"

#include "album/render/rendererror.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

using namespace core;

namespace render {

namespace {

constexpr int kSideMargin = 30;
constexpr int kTopMargin = 5;
constexpr int kTextBottomMargin = 30;
constexpr int kPictureMargin = 5;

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
    bool ok = false;
    const int size = text.trimmed().toInt(&ok);
    if (!ok)
        throw RenderError(QStringLiteral("'%1' is not a valid integer value").arg(text).toStdString());
    return size;
}

} // namespace

QFont WatermarkFont(int pointSize)
{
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
    const int ascent = QFontMetrics(font, &bitmap).ascent();
    p.setPen(QColor(RgbFromColorRef(outline)));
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

void DrawTextWatermark(QImage &photo, const WatermarkSettings &settings)
{
    const QFont font = WatermarkFont(ParseFontSize(settings.FontSize));
    const int tw = QFontMetrics(font, &photo).horizontalAdvance(settings.Text);
    const int w = photo.width(), h = photo.height();
    int x = kSideMargin, y = kTopMargin;
    switch (settings.Orientation) {
    case 1: y = h - kTextBottomMargin; break;
    case 2: x = w - tw - kSideMargin < 0 ? kSideMargin : w - tw - kSideMargin; break;
    case 3:
        x = w - kSideMargin - tw < 0 ? kSideMargin : w - kSideMargin - tw;
        y = h - kTextBottomMargin;
        break;
    default: break;
    }
    DrawOutlinedText(photo, x, 0xFFFFFF, settings.Text, y, font);
}

void DrawPictureWatermark(QImage &photo, const QImage &mark, int orientation)
{
    const int W = photo.width(), H = photo.height(), w = mark.width(), h = mark.height();
    int x = kSideMargin, y = kTopMargin;
    const int lowY = H - h - kPictureMargin < 0 ? 0 : H - h - kPictureMargin;
    switch (orientation) {
    case 1: y = lowY; break;
    case 2: x = W - w - kSideMargin < 0 ? kSideMargin : W - w - kSideMargin; break;
    case 3:
        x = W - w - kPictureMargin < 0 ? kSideMargin : W - w - kPictureMargin;
        y = lowY;
        break;
    default: break;
    }
    if (photo.format() != QImage::Format_RGB32)
        photo = photo.convertToFormat(QImage::Format_RGB32);
    const QImage m = mark.convertToFormat(QImage::Format_RGB32);
    for (int j = 0; j < h; ++j) {
        if (y + j < 0 || y + j >= H)
            continue;
        const auto *in = reinterpret_cast<const QRgb *>(m.constScanLine(j));
        auto *out = reinterpret_cast<QRgb *>(photo.scanLine(y + j));
        for (int i = 0; i < w; ++i) {
            if (x + i < 0 || x + i >= W || (in[i] & 0xFFFFFFu) == 0xFFFFFFu)
                continue;
            out[x + i] = in[i] | 0xFF000000u;
        }
    }
}

} // namespace render
