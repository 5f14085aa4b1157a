/*
 * Maps the quarter-turn codes 1 (left), 2 (right) and 3 (half turn) onto picture::Orientation, and
 * leaves the turning of whole pictures and of strips of rows to picture::Oriented and
 * picture::OrientedRows.
 */
#include "album/render/turns.h"

#include "platform/picture/orientation.h"

#include <QImage>

namespace render {

namespace {

void Turn(int rotation, const QImage &source, QImage &destination)
{
    destination = picture::Oriented(source, picture::Orientation::fromTurn(rotation));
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
    // Any rotation outside 1 to 3, zero included, leaves the destination as it was.
    if (rotation >= 1 && rotation <= 3)
        Turn(rotation, source, destination);
}

void TurnedRows(const QImage &source, int rotation, int top, int count, QRgb *out, qsizetype to)
{
    // rotation is not checked here; it goes straight to Orientation::fromTurn.
    picture::OrientedRows(source, picture::Orientation::fromTurn(rotation), top, count, out, to);
}

} // namespace render
