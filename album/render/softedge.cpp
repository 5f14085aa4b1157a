/*
 * Fades an RGB32 photo towards one colour through a mask stretched over it, in place:
 * StretchSource picks the mask pixel under each photo pixel's centre, grey mask pixels set how far
 * that pixel moves to the colour, and other mask pixels replace it.
 */
#include "album/render/softedge.h"

#include "album/render/stretchdraw.h"

#include <QImage>

#include <algorithm>
#include <vector>

namespace render {

void Mask(QImage &photo, const QImage &mask, ColorRef colour)
{
    if (photo.format() != QImage::Format_RGB32)
        photo = photo.convertToFormat(QImage::Format_RGB32);
    const int w = photo.width(), h = photo.height();
    // An empty photo is left as converted, and the mask is never read.
    if (w < 1 || h < 1)
        return;
    // The mask stretched over the photo, looked up row by row rather than drawn into a second
    // picture of the photo's size; a mask without pixels keeps the photo (white).
    const QImage m32 = mask.format() == QImage::Format_RGB32 || mask.format() == QImage::Format_ARGB32
                           ? mask
                           : mask.convertToFormat(QImage::Format_RGB32);
    // Source columns are worked out once and reused for every row; they stay zero and unread when
    // the mask is null.
    std::vector<int> columns(static_cast<size_t>(w));
    for (int x = 0; x < w && !m32.isNull(); ++x)
        columns[static_cast<size_t>(x)] = StretchSource(x, w, m32.width());

    // ColorRef holds red in its lowest byte, green in the next and blue in the third.
    const float red = static_cast<float>(colour & 0xFF);
    const float green = static_cast<float>((colour >> 8) & 0xFF);
    const float blue = static_cast<float>((colour >> 16) & 0xFF);
    for (int y = 0; y < h; ++y) {
        auto *p = reinterpret_cast<QRgb *>(photo.scanLine(y));
        const auto *row = m32.isNull()
                              ? nullptr
                              : reinterpret_cast<const QRgb *>(m32.constScanLine(StretchSource(y, h, m32.height())));
        for (int x = 0; x < w; ++x) {
            // Alpha is forced to 255 so that an ARGB32 mask pixel counts by its colour alone; with
            // no mask every pixel reads as white and keeps the photo.
            const QRgb m = row ? row[columns[static_cast<size_t>(x)]] | 0xFF000000u : qRgb(255, 255, 255);
            const int g = qGreen(m);
            // Only a pixel with equal red, green and blue is a grey level; any other mask colour
            // is written as it is.
            if (qBlue(m) != g || qRed(m) != g) {
                p[x] = m;
                continue;
            }
            // The grey level sets the weight: g 128 gives a = 127/255, about 0.498, so a channel
            // of 200 towards a target of 0 becomes 200 * 0.502 = 100.4, stored as 100.
            const float a = static_cast<float>(std::max(0, 255 - g)) * (1.0f / 255.0f);
            const float keep = 1.0f - a;
            auto blend = [&](int c, float target) {
                const float v = keep * static_cast<float>(c) + a * target;
                // The cast truncates; v is never negative here, so this rounds down.
                return static_cast<int>(v);
            };
            p[x] = qRgb(blend(qRed(p[x]), red), blend(qGreen(p[x]), green), blend(qBlue(p[x]), blue));
        }
    }
}

} // namespace render
