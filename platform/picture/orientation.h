#pragma once

#include <QImage>
#include <QRgb>
#include <QSize>

namespace picture {

// How a picture's stored pixels are turned and mirrored to look as they are meant to: what a
// camera records in the EXIF Orientation tag, and what a quarter turn of the album adds on top.
// Output pixel (x, y) of a picture stored W x H is stored pixel (sx, sy), where (a, b) is (y, x)
// when swapped, else (x, y), and sx = a, or W - 1 - a when mirrored across; sy = b, or H - 1 - b
// when mirrored down.
struct Orientation
{
    bool swap = false;    // width and height trade places
    bool mirrorX = false; // columns are taken from the right
    bool mirrorY = false; // rows are taken from the bottom

    // The EXIF Orientation value 1 .. 8; any other value leaves the picture as stored.
    static Orientation fromExif(int value);
    // A quarter turn of the album: 1 left, 2 right, 3 half; any other value none.
    static Orientation fromTurn(int rotation);
    // This orientation, then next on its result.
    Orientation then(Orientation next) const;

    bool isUpright() const { return !swap && !mirrorX && !mirrorY; }
    QSize apply(QSize stored) const { return swap ? stored.transposed() : stored; }
    bool operator==(const Orientation &) const = default;
};

// Rows [top, top + count) of picture (Format_RGB32 or ARGB32) oriented, into out, to pixels
// from one row to the next; the fourth byte of every pixel is set.
void OrientedRows(const QImage &picture, Orientation orientation, int top, int count, QRgb *out, qsizetype to);
// The whole picture oriented, as Format_RGB32; an upright orientation gives it back unchanged.
QImage Oriented(const QImage &picture, Orientation orientation);

// Where oriented places a stored pixel: the output index of stored pixel (sx, sy) is
// origin + sx * perColumn + sy * perRow, for an output of to pixels a row.
struct OrientedPlacement
{
    qsizetype origin = 0;
    qsizetype perColumn = 1;
    qsizetype perRow = 0;
};
OrientedPlacement PlacementFor(Orientation orientation, QSize stored, qsizetype to);

} // namespace picture
