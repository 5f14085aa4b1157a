#pragma once

class QImage;
class QRect;

namespace render {

// The plain stretch of the class library: every destination pixel of target takes the source
// pixel under its centre (no filtering). Pixels of destination outside target are kept.
void StretchDraw(QImage &destination, const QRect &target, const QImage &source);

} // namespace render
