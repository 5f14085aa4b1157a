#pragma once

class QImage;

namespace render {

// Quarter turns. The destination becomes Format_RGB32 of the turned size; only blue, green and
// red are taken from the source.
void RotateBitmapRight(const QImage &source, QImage &destination); // 90 degrees clockwise
void RotateBitmapLeft(const QImage &source, QImage &destination);  // 90 degrees counter-clockwise
void RotateBitmap180(const QImage &source, QImage &destination);
// 1 left, 2 right, 3 half turn; any other value leaves the destination untouched.
void RotateBitmap(int rotation, const QImage &source, QImage &destination);

} // namespace render
