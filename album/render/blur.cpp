/*
 * Gaussian blur of a Format_RGB32 picture in place. A kernel is first built over all 81 taps and
 * normalised. Its outer taps are then trimmed while the weight they carry is below half a colour
 * step, and what remains is normalised again. The kernel runs along every row and then down every
 * column, with the end pixel repeated past each edge.
 */
#include "album/render/blur.h"

#include "album/render/rendererror.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <vector>

namespace render {

namespace {

// Values inside the range are truncated, not rounded: 254.9 gives 254.
int ClampFloat(double lower, double upper, double x)
{
    if (x > upper)
        return static_cast<int>(upper);
    if (x < lower)
        return static_cast<int>(lower);
    return static_cast<int>(x);
}

} // namespace

TKernel BuildBlurKernel(double radius, double largestValue, double valueStep)
{
    TKernel k;
    double sum = 0;
    for (int i = -40; i <= 40; ++i) {
        const double t = i / radius;
        k.Taps[static_cast<size_t>(i + 40)] = static_cast<float>(std::exp(-t * t / 2));
        sum += k.Tap(i);
    }
    for (float &t : k.Taps)
        t = static_cast<float>(t / sum);

    // With largestValue 255 and valueStep 1, delta is 1/510, about 0.00196. Pairs are dropped
    // while the weight dropped so far is under delta, so the last pair can carry it past delta,
    // and HalfWidth never falls below 1.
    const double delta = valueStep / (2 * largestValue);
    double dropped = 0;
    k.HalfWidth = 40;
    while (dropped < delta && k.HalfWidth > 1) {
        dropped += 2.0 * k.Tap(k.HalfWidth);
        --k.HalfWidth;
    }

    // Normalised again so the kept taps sum to 1 and a flat area keeps its value.
    sum = 0;
    for (int i = -k.HalfWidth; i <= k.HalfWidth; ++i)
        sum += k.Tap(i);
    for (int i = -k.HalfWidth; i <= k.HalfWidth; ++i)
        k.Taps[static_cast<size_t>(i + 40)] = static_cast<float>(k.Tap(i) / sum);
    return k;
}

void BlurLine(const TKernel &kernel, const QRgb *line, QRgb *out, int n)
{
    const int hw = kernel.HalfWidth;
    for (int j = 0; j < n; ++j) {
        double b = 0, g = 0, r = 0;
        for (int k = -hw; k <= hw; ++k) {
            const double t = kernel.Tap(k);
            // Out-of-range indices read the end pixel, so the edges are not darkened. The kernel
            // is symmetric, so j - k samples the same taps as j + k would.
            const QRgb p = line[std::clamp(j - k, 0, n - 1)];
            b += t * qBlue(p);
            g += t * qGreen(p);
            r += t * qRed(p);
        }
        out[j] = qRgb(ClampFloat(0, 255, r), ClampFloat(0, 255, g), ClampFloat(0, 255, b));
    }
}

void GSBlur(QImage &bitmap, double radius)
{
    if (bitmap.format() != QImage::Format_RGB32)
        throw RenderError("Not a 24-bit bitmap");
    // The added 0.0001 keeps a radius of 0 from dividing by zero; the kernel then has a centre tap
    // of 1 and blurs nothing.
    const TKernel kernel = BuildBlurKernel(radius + 0.0001, 255, 1);
    const int w = bitmap.width(), h = bitmap.height();
    std::vector<QRgb> line(static_cast<size_t>(std::max(w, h))), out(line.size());
    for (int y = 0; y < h; ++y) {
        auto *row = reinterpret_cast<QRgb *>(bitmap.scanLine(y));
        BlurLine(kernel, row, out.data(), w);
        // Copied back only after the whole row is done, because BlurLine must read unblurred
        // neighbours.
        std::copy_n(out.data(), w, row);
    }
    for (int x = 0; x < w; ++x) {
        // A column is strided in memory, so it is gathered into line and written back after
        // blurring.
        for (int y = 0; y < h; ++y)
            line[static_cast<size_t>(y)] = reinterpret_cast<const QRgb *>(bitmap.constScanLine(y))[x];
        BlurLine(kernel, line.data(), out.data(), h);
        for (int y = 0; y < h; ++y)
            reinterpret_cast<QRgb *>(bitmap.scanLine(y))[x] = out[static_cast<size_t>(y)];
    }
}

} // namespace render
