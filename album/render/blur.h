#pragma once

#include <QRgb>

#include <array>

class QImage;

namespace render {

// A gaussian kernel trimmed to the taps that can still move a value by half a step.
struct TKernel
{
    int HalfWidth = 40;           // 1..40
    std::array<float, 81> Taps{}; // index i + 40 for tap i in -40..40

    float Tap(int i) const { return Taps[static_cast<size_t>(i + 40)]; }
};

TKernel BuildBlurKernel(double radius, double largestValue, double valueStep);
// Blurs n pixels (blue, green, red; the fourth byte becomes 0xFF) from line into out.
void BlurLine(const TKernel &kernel, const QRgb *line, QRgb *out, int n);
// Gaussian blur in place, rows then columns. Raises RenderError "Not a 24-bit bitmap" unless
// the bitmap is Format_RGB32 (three colour bytes and one unused byte per pixel).
void GSBlur(QImage &bitmap, double radius);

} // namespace render
