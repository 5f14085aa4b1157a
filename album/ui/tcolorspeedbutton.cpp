/*
 * Paints a flat colour button whose face colour is kept as a 0x00BBGGRR integer and converted only
 * when painting. The glyph's key colour is cleared once, when it is set, so painting just draws
 * the prepared image.
 */
#include "album/ui/tcolorspeedbutton.h"

#include <QPainter>

namespace albumui {

QColor colorFromBGR(std::int32_t color)
{
    // Red is the low byte and the top byte is ignored: 0x0000FF gives QColor(255, 0, 0), and
    // 0xE0A081 gives (0x81, 0xA0, 0xE0).
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

TColorSpeedButton::TColorSpeedButton(QWidget *parent) : QAbstractButton(parent)
{
    // NoFocus keeps a click from taking the keyboard focus.
    setFocusPolicy(Qt::NoFocus);
}

void TColorSpeedButton::SetGlyph(const QImage &glyph)
{
    if (glyph.isNull()) {
        m_glyph = QImage();
        return;
    }
    // The transparent colour is the bottom-left pixel's.
    QImage image = glyph.convertToFormat(QImage::Format_ARGB32);
    // Alpha is forced opaque on both sides of the comparison, so a pixel matches the key whatever
    // alpha it carries.
    const QRgb key = image.pixel(0, image.height() - 1) | 0xFF000000u;
    for (int y = 0; y < image.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if ((row[x] | 0xFF000000u) == key)
                row[x] = 0;
        }
    }
    m_glyph = image;
}

bool TColorSpeedButton::LoadGlyph(const QString &fileName)
{
    QImage image;
    // The glyph files are Windows bitmaps whatever their extension says.
    const bool ok = image.load(fileName, "BMP");
    SetGlyph(ok ? image : QImage());
    return ok;
}

void TColorSpeedButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The face is inset one pixel. The white frame traces its edge and the black frame sits one
    // pixel further in, each shrunk by one pixel because drawRect draws one pixel wider and taller
    // than the rectangle.
    const QRect outer(1, 1, width() - 2, height() - 2);
    painter.fillRect(outer, colorFromBGR(m_color));
    painter.setPen(Qt::white);
    painter.drawRect(outer.adjusted(0, 0, -1, -1));
    painter.setPen(Qt::black);
    painter.drawRect(QRect(2, 2, width() - 4, height() - 4).adjusted(0, 0, -1, -1));
    // The glyph is drawn unscaled at the fixed offset (12, 5).
    if (!m_glyph.isNull())
        painter.drawImage(12, 5, m_glyph);
}

} // namespace albumui
