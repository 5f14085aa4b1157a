#include "album/render/turns.h"

#include <QImage>

namespace render {

namespace {

QImage AsRgb32(const QImage &image)
{
    if (image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32)
        return image;
    return image.convertToFormat(QImage::Format_RGB32);
}

inline QRgb Opaque(QRgb p)
{
    return p | 0xFF000000u;
}

// dst(x, y) := src(map(x, y)) over the whole destination.
template <typename Map>
void Turn(const QImage &source, QImage &destination, int dstW, int dstH, Map map)
{
    const QImage src = AsRgb32(source);
    QImage dst(dstW, dstH, QImage::Format_RGB32);
    const auto *bits = src.constBits();
    const qsizetype stride = src.bytesPerLine();
    for (int y = 0; y < dstH; ++y) {
        auto *out = reinterpret_cast<QRgb *>(dst.scanLine(y));
        for (int x = 0; x < dstW; ++x) {
            const auto [sx, sy] = map(x, y);
            out[x] = Opaque(reinterpret_cast<const QRgb *>(bits + sy * stride)[sx]);
        }
    }
    destination = dst;
}

} // namespace

void RotateBitmapRight(const QImage &source, QImage &destination)
{
    const int h = source.height();
    Turn(source, destination, h, source.width(), [h](int x, int y) { return std::pair{y, h - 1 - x}; });
}

void RotateBitmapLeft(const QImage &source, QImage &destination)
{
    const int w = source.width();
    Turn(source, destination, source.height(), w, [w](int x, int y) { return std::pair{w - 1 - y, x}; });
}

void RotateBitmap180(const QImage &source, QImage &destination)
{
    const int w = source.width(), h = source.height();
    Turn(source, destination, w, h, [w, h](int x, int y) { return std::pair{w - 1 - x, h - 1 - y}; });
}

void RotateBitmap(int rotation, const QImage &source, QImage &destination)
{
    switch (rotation) {
    case 1: RotateBitmapLeft(source, destination); break;
    case 2: RotateBitmapRight(source, destination); break;
    case 3: RotateBitmap180(source, destination); break;
    default: break;
    }
}

} // namespace render
