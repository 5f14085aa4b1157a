#include "album/render/softedge.h"

#include "album/render/stretchdraw.h"

#include <QImage>

#include <algorithm>

namespace render {

void Mask(QImage &photo, const QImage &mask, ColorRef colour)
{
    if (photo.format() != QImage::Format_RGB32)
        photo = photo.convertToFormat(QImage::Format_RGB32);
    const int w = photo.width(), h = photo.height();
    if (w < 1 || h < 1)
        return;
    QImage stretched(w, h, QImage::Format_RGB32);
    stretched.fill(qRgb(255, 255, 255));
    StretchDraw(stretched, stretched.rect(), mask);

    const float red = static_cast<float>(colour & 0xFF);
    const float green = static_cast<float>((colour >> 8) & 0xFF);
    const float blue = static_cast<float>((colour >> 16) & 0xFF);
    for (int y = 0; y < h; ++y) {
        auto *p = reinterpret_cast<QRgb *>(photo.scanLine(y));
        const auto *m = reinterpret_cast<const QRgb *>(stretched.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const int g = qGreen(m[x]);
            if (qBlue(m[x]) != g || qRed(m[x]) != g) {
                p[x] = m[x] | 0xFF000000u;
                continue;
            }
            const float a = static_cast<float>(std::max(0, 255 - g)) * (1.0f / 255.0f);
            const float keep = 1.0f - a;
            auto blend = [&](int c, float target) {
                const float v = keep * static_cast<float>(c) + a * target;
                return static_cast<int>(v);
            };
            p[x] = qRgb(blend(qRed(p[x]), red), blend(qGreen(p[x]), green), blend(qBlue(p[x]), blue));
        }
    }
}

} // namespace render
