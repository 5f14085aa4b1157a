#include "album/render/turns.h"

#include <QImage>

namespace render {

namespace {

void Turn(int rotation, const QImage &source, QImage &destination)
{
    const QImage src = source.format() == QImage::Format_RGB32 || source.format() == QImage::Format_ARGB32
                           ? source
                           : source.convertToFormat(QImage::Format_RGB32);
    QImage dst(rotation == 3 ? src.size() : src.size().transposed(), QImage::Format_RGB32);
    TurnedRows(src, rotation, 0, dst.height(), reinterpret_cast<QRgb *>(dst.bits()), dst.bytesPerLine() / 4);
    destination = dst;
}

} // namespace

void RotateBitmapRight(const QImage &source, QImage &destination)
{
    Turn(2, source, destination);
}

void RotateBitmapLeft(const QImage &source, QImage &destination)
{
    Turn(1, source, destination);
}

void RotateBitmap180(const QImage &source, QImage &destination)
{
    Turn(3, source, destination);
}

void RotateBitmap(int rotation, const QImage &source, QImage &destination)
{
    if (rotation >= 1 && rotation <= 3)
        Turn(rotation, source, destination);
}

void TurnedRows(const QImage &source, int rotation, int top, int count, QRgb *out, qsizetype to)
{
    const int w = source.width(), h = source.height();
    const int width = rotation == 3 ? w : h;
    auto sourceRow = [&](int y) { return reinterpret_cast<const QRgb *>(source.constScanLine(y)); };
    if (rotation == 1) {
        for (int x = 0; x < width; ++x)
            for (int i = 0; i < count; ++i)
                out[i * to + x] = sourceRow(x)[w - 1 - (top + i)] | 0xFF000000u;
    } else if (rotation == 2) {
        for (int x = 0; x < width; ++x)
            for (int i = 0; i < count; ++i)
                out[i * to + x] = sourceRow(h - 1 - x)[top + i] | 0xFF000000u;
    } else {
        for (int i = 0; i < count; ++i) {
            const QRgb *row = sourceRow(h - 1 - (top + i));
            for (int x = 0; x < w; ++x)
                out[i * to + x] = row[w - 1 - x] | 0xFF000000u;
        }
    }
}

} // namespace render
