#include "platform/picture/orientation.h"

namespace picture {

namespace {

// The orientation as the map from output to stored coordinates about the centre: a 2 x 2 matrix
// of 0 and +-1, the mirror after the swap.
struct Matrix
{
    int m[2][2];
};

Matrix matrixOf(Orientation o)
{
    const int x = o.mirrorX ? -1 : 1, y = o.mirrorY ? -1 : 1;
    if (o.swap)
        return {{{0, x}, {y, 0}}};
    return {{{x, 0}, {0, y}}};
}

Matrix times(const Matrix &a, const Matrix &b)
{
    Matrix c{};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            c.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j];
    return c;
}

Orientation orientationOf(const Matrix &m)
{
    if (m.m[0][0] != 0)
        return {false, m.m[0][0] < 0, m.m[1][1] < 0};
    return {true, m.m[0][1] < 0, m.m[1][0] < 0};
}

} // namespace

Orientation Orientation::fromExif(int value)
{
    switch (value) {
    case 2: return {false, true, false}; // mirrored left to right
    case 3: return {false, true, true};  // half turn
    case 4: return {false, false, true}; // mirrored top to bottom
    case 5: return {true, false, false}; // mirrored across the main diagonal
    case 6: return {true, false, true};  // a quarter turn clockwise
    case 7: return {true, true, true};   // mirrored across the other diagonal
    case 8: return {true, true, false};  // a quarter turn counter-clockwise
    default: return {};
    }
}

Orientation Orientation::fromTurn(int rotation)
{
    switch (rotation) {
    case 1: return fromExif(8);
    case 2: return fromExif(6);
    case 3: return fromExif(3);
    default: return {};
    }
}

Orientation Orientation::then(Orientation next) const
{
    // Output of next reads from output of this, which reads from the stored pixels.
    return orientationOf(times(matrixOf(*this), matrixOf(next)));
}

void OrientedRows(const QImage &picture, Orientation o, int top, int count, QRgb *out, qsizetype to)
{
    const int w = picture.width(), h = picture.height();
    auto row = [&](int y) { return reinterpret_cast<const QRgb *>(picture.constScanLine(y)); };
    if (o.swap) {
        // Output column x is stored row x (or its mirror): each stored row is read once a strip.
        for (int x = 0; x < h; ++x) {
            const QRgb *source = row(o.mirrorY ? h - 1 - x : x);
            for (int i = 0; i < count; ++i) {
                const int y = top + i;
                out[i * to + x] = source[o.mirrorX ? w - 1 - y : y] | 0xFF000000u;
            }
        }
        return;
    }
    for (int i = 0; i < count; ++i) {
        const int y = top + i;
        const QRgb *source = row(o.mirrorY ? h - 1 - y : y);
        QRgb *target = out + i * to;
        if (o.mirrorX) {
            for (int x = 0; x < w; ++x)
                target[x] = source[w - 1 - x] | 0xFF000000u;
        } else {
            for (int x = 0; x < w; ++x)
                target[x] = source[x] | 0xFF000000u;
        }
    }
}

QImage Oriented(const QImage &picture, Orientation o)
{
    if (o.isUpright() || picture.isNull())
        return picture;
    const QImage source = picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32
                              ? picture
                              : picture.convertToFormat(QImage::Format_RGB32);
    QImage out(o.apply(source.size()), QImage::Format_RGB32);
    if (out.isNull())
        return out;
    OrientedRows(source, o, 0, out.height(), reinterpret_cast<QRgb *>(out.bits()), out.bytesPerLine() / 4);
    return out;
}

OrientedPlacement PlacementFor(Orientation o, QSize stored, qsizetype to)
{
    const qsizetype a0 = o.mirrorX ? stored.width() - 1 : 0, sa = o.mirrorX ? -1 : 1;
    const qsizetype b0 = o.mirrorY ? stored.height() - 1 : 0, sb = o.mirrorY ? -1 : 1;
    if (o.swap)
        return {a0 * to + b0, sa * to, sb};
    return {b0 * to + a0, sa, sb * to};
}

} // namespace picture
