#pragma once

#include <QRgb>
#include <QtGlobal>

class QImage;

namespace render {

// Quarter turns. The destination becomes Format_RGB32 of the turned size; only blue, green and
// red are taken from the source.
void RotateBitmapRight(const QImage &source, QImage &destination); // 90 degrees clockwise
void RotateBitmapLeft(const QImage &source, QImage &destination);  // 90 degrees counter-clockwise
void RotateBitmap180(const QImage &source, QImage &destination);
// 1 left, 2 right, 3 half turn; any other value leaves the destination untouched.
void RotateBitmap(int rotation, const QImage &source, QImage &destination);

// Rows [top, top + count) of a 32-bit picture turned by rotation (1 to 3, as RotateBitmap), into
// out, to pixels from one row to the next: what a picture too large to hold twice is turned by,
// a strip at a time. Every row read from the picture is read for the whole strip at once.
void TurnedRows(const QImage &source, int rotation, int top, int count, QRgb *out, qsizetype to);

} // namespace render
