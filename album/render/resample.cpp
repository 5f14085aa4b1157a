/*
 * Resizes a 32-bit picture in two separable passes. The row pass brings each source row to the
 * output width in a padded work bitmap, and the column pass then brings the work bitmap's columns
 * to the output height. Both passes read, for each output pixel, a list of source indices and
 * weights built once per axis from the filter and kept across calls for sizes that repeat. A
 * scaled JPEG decode is laid over its original geometry. The kernel chosen by SelectPasses
 * supplies the inner loops, and ParallelRows splits the rows into ranges using a cost per row.
 */
#include "album/render/resample.h"

#include "album/render/keptresults.h"
#include "album/render/rendererror.h"
#include "album/render/resamplepasses.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

namespace render {
namespace detail {

float ScaleFactor(int srcLen, int dstLen)
{
    // Corner-aligned: first and last output pixels sit on the first and last source pixels.
    // A single output pixel would make that 0, so it scales by the plain ratio instead.
    if (srcLen == 1 || dstLen == 1)
        return static_cast<float>(static_cast<double>(dstLen) / static_cast<double>(srcLen));
    // For 5 source pixels to 3: 2 / 4 = 0.5, so output pixel 2 lands at 2 / 0.5 = 4, the last
    // source pixel.
    return static_cast<float>(static_cast<double>(dstLen - 1) / static_cast<double>(srcLen - 1));
}

static int MirrorIndex(int j, int srcLen)
{
    // Reflects taps past either edge. With srcLen 5, j = -2 reads 2 and j = 6 reads 2 * 5 - 6 - 1
    // = 3.
    int m = j;
    if (j < 0)
        m = -j;
    else if (j >= srcLen)
        m = 2 * srcLen - j - 1;
    // At tiny sizes the support reaches past a whole row length; keep the read inside the row.
    return std::clamp(m, 0, srcLen - 1);
}

SourceAxis WidthAxis(const ScaledSource &scaled)
{
    return {scaled.Original.width(), scaled.Denominator};
}

SourceAxis HeightAxis(const ScaledSource &scaled)
{
    return {scaled.Original.height(), scaled.Denominator};
}

namespace {

bool Scaled(SourceAxis axis)
{
    return axis.Denominator > 1 && axis.OriginalLength > 0;
}

// Output pixels a source pixel: a scaled decode's pixel spans Denominator pixels of the original.
float AxisScale(int srcLen, int dstLen, SourceAxis axis)
{
    // Original 4000 decoded at Denominator 4 to 1000 pixels, output 500: ScaleFactor(4000, 500) =
    // 499 / 3999 ≈ 0.1248, times 4 ≈ 0.499 output pixels per decoded pixel.
    if (!Scaled(axis))
        return ScaleFactor(srcLen, dstLen);
    return static_cast<float>(static_cast<double>(ScaleFactor(axis.OriginalLength, dstLen)) * axis.Denominator);
}

// Where output pixel i lies on the source: on the original as StretchAndResample lays a whole
// decode, then on the decode, whose pixel j stands at j * Denominator + (Denominator - 1) / 2.
float Center(int i, float scale, int dstLen, SourceAxis axis)
{
    if (!Scaled(axis))
        return static_cast<float>(i) / scale;
    // Same example: output 1 sits at 3999 / 499 ≈ 8.01 on the original, and decoded pixel j sits
    // at 4j + 1.5, so the centre is (8.01 - 1.5) / 4 ≈ 1.63.
    const double onOriginal = static_cast<double>(i) / static_cast<double>(ScaleFactor(axis.OriginalLength, dstLen));
    return static_cast<float>((onOriginal - (axis.Denominator - 1) / 2.0) / axis.Denominator);
}

} // namespace

namespace {

// First is an offset table: output pixel i uses Pixel and Weight entries First[i] up to First[i +
// 1], so First holds dstLen + 1 entries. When reducing, the filter is stretched by 1 / scale and
// its weights lowered by the same factor. At scale 0.5 a Triangle tap 1.5 source pixels away
// weighs Triangle(0.75) * 0.5 = 0.125.
Contributors ComputeContributors(int srcLen, int dstLen, FilterFunction filter, float filterWidth, SourceAxis axis)
{
    Contributors c;
    c.First.reserve(static_cast<size_t>(dstLen) + 1);
    c.First.push_back(0);
    const float scale = AxisScale(srcLen, dstLen, axis);
    const bool enlarging = scale >= 1.0f;
    const float fscale = enlarging ? 1.0f : 1.0f / scale;
    const float width = enlarging ? filterWidth : filterWidth / scale;
    for (int i = 0; i < dstLen; ++i) {
        const float center = Center(i, scale, dstLen, axis);
        // The tap range is rounded outward, so end taps may fall at zero weight; those are dropped
        // below.
        const int lo = static_cast<int>(std::floor(static_cast<double>(center) - static_cast<double>(width)));
        const int hi = static_cast<int>(std::ceil(static_cast<double>(center) + static_cast<double>(width)));
        for (int j = lo; j <= hi; ++j) {
            float weight;
            if (enlarging) {
                weight = filter(center - static_cast<float>(j));
            } else {
                const float x = (center - static_cast<float>(j)) / fscale;
                weight = filter(x) / fscale;
            }
            if (weight != 0.0f) {
                c.Pixel.push_back(MirrorIndex(j, srcLen));
                c.Weight.push_back(weight);
            }
        }
        c.First.push_back(static_cast<int>(c.Pixel.size()));
    }
    return c;
}

} // namespace

// Photos of one camera or one set of wallpapers share their sizes, so the same weights come back
// photo after photo: they are kept, those of a few sizes at most, each no larger than half a
// megabyte.
Contributors BuildContributors(int srcLen, int dstLen, FilterFunction filter, float filterWidth, SourceAxis axis)
{
    using Key = std::tuple<int, int, FilterFunction, float, int, int>;
    // The key holds the filter pointer and the decode's axis, so a scaled decode never shares
    // weights with a whole decode of the same lengths. Only results of at most 65536 taps are kept
    // (an int and a float each, half a megabyte).
    static KeptResults<Key, Contributors> kept(16);
    return kept.get(
        Key{srcLen, dstLen, filter, filterWidth, axis.OriginalLength, axis.Denominator},
        [&] { return ComputeContributors(srcLen, dstLen, filter, filterWidth, axis); },
        [](const Contributors &c) { return c.Pixel.size() <= 65536; });
}

// Rows are independent, so any row range may run on its own. Taps add in contributor order, which
// the vector kernels reproduce lane by lane. Bytes 0 to 2 are blue, green and red, and byte 3 is
// always written 0xFF.
void RowPassPlain(ConstPlane src, int, Plane work, int dstW, const Contributors &c, int rowBegin, int rowEnd)
{
    for (int y = rowBegin; y < rowEnd; ++y) {
        const std::uint8_t *s = src.Bits + y * src.Stride;
        std::uint8_t *w = work.Bits + y * work.Stride;
        for (int i = 0; i < dstW; ++i) {
            float b = 0.0f, g = 0.0f, r = 0.0f;
            for (int k = c.First[i]; k < c.First[i + 1]; ++k) {
                const float wt = c.Weight[k];
                const std::uint8_t *p = s + 4 * c.Pixel[k];
                b = b + wt * static_cast<float>(p[0]);
                g = g + wt * static_cast<float>(p[1]);
                r = r + wt * static_cast<float>(p[2]);
            }
            w[4 * i + 0] = ClampRound(b);
            w[4 * i + 1] = ClampRound(g);
            w[4 * i + 2] = ClampRound(r);
            w[4 * i + 3] = 0xFF;
        }
    }
}

// Output row y reads the work rows listed in its contributors at the same column x. Work has one
// row per source row and dstW pixels, so the row pass must have finished every row first.
void ColumnPassPlain(ConstPlane work, int dstW, Plane dst, const Contributors &c, int rowBegin, int rowEnd)
{
    for (int y = rowBegin; y < rowEnd; ++y) {
        std::uint8_t *d = dst.Bits + y * dst.Stride;
        for (int x = 0; x < dstW; ++x) {
            float b = 0.0f, g = 0.0f, r = 0.0f;
            for (int k = c.First[y]; k < c.First[y + 1]; ++k) {
                const float wt = c.Weight[k];
                const std::uint8_t *p = work.Bits + c.Pixel[k] * work.Stride + 4 * x;
                b = b + wt * static_cast<float>(p[0]);
                g = g + wt * static_cast<float>(p[1]);
                r = r + wt * static_cast<float>(p[2]);
            }
            d[4 * x + 0] = ClampRound(b);
            d[4 * x + 1] = ClampRound(g);
            d[4 * x + 2] = ClampRound(r);
            d[4 * x + 3] = 0xFF;
        }
    }
}

Passes SelectPasses(ResampleKernel kernel)
{
    // Auto takes AVX2 when the processor has it. An explicit Avx2 on a processor without it falls
    // back to SSE2 rather than failing.
    if (kernel == ResampleKernel::Auto)
        kernel = CpuHasAvx2() ? ResampleKernel::Avx2 : ResampleKernel::Sse2;
    if (kernel == ResampleKernel::Avx2 && !CpuHasAvx2())
        kernel = ResampleKernel::Sse2;
    switch (kernel) {
    case ResampleKernel::Sse2: return {RowPassSse2, ColumnPassSse2};
    case ResampleKernel::Avx2: return {RowPassAvx2, ColumnPassAvx2};
    // Plain lands here.
    default: return {RowPassPlain, ColumnPassPlain};
    }
}

std::ptrdiff_t WorkStride(int dstW)
{
    // Rounds the width up to a whole group of 8 pixels, since the AVX2 column pass reads 32 bytes
    // per group: dstW 13 gives 16 pixels, 64 bytes.
    return static_cast<std::ptrdiff_t>((dstW + 7) / 8 * 8) * 4;
}

void RunColumnPass(const Passes &passes, ConstPlane work, int dstW, int dstH, Plane dst, const Contributors &vertical)
{
    // Cost per output row is its width times the average taps per row plus one: 2000 taps over 400
    // rows at width 600 gives 600 * 6.
    const long long cost = static_cast<long long>(dstW) * (static_cast<long long>(vertical.Pixel.size()) / dstH + 1);
    ParallelRows(dstH, cost, [&](int begin, int end) { passes.Column(work, dstW, dst, vertical, begin, end); });
}

} // namespace detail

bool ResampleKernelAvailable(ResampleKernel kernel)
{
    return kernel != ResampleKernel::Avx2 || detail::CpuHasAvx2();
}

void StretchAndResample(const QImage &source, QImage &destination, FilterFunction filter, float filterWidth,
                        ResampleKernel kernel)
{
    // A default ScaledSource has Denominator 1, so both axes count as unscaled.
    StretchAndResample(source, ScaledSource{}, destination, filter, filterWidth, kernel);
}

void StretchAndResample(const QImage &source, const ScaledSource &scaled, QImage &destination, FilterFunction filter,
                        float filterWidth, ResampleKernel kernel)
{
    using namespace detail;
    if (source.width() < 1 || source.height() < 1)
        throw RenderError("Source bitmap too small");
    const int srcW = source.width(), srcH = source.height();
    const int dstW = destination.width(), dstH = destination.height();
    if (dstW < 1 || dstH < 1)
        return;
    const Passes passes = SelectPasses(kernel);

    // ARGB32 is read as it is; its alpha is never read, since the passes take only bytes 0 to 2.
    const QImage src = (source.format() == QImage::Format_RGB32 || source.format() == QImage::Format_ARGB32)
                           ? source
                           : source.convertToFormat(QImage::Format_RGB32);
    // Any other format is replaced by a new RGB32 image of the same size, dropping the old
    // contents.
    if (destination.format() != QImage::Format_RGB32)
        destination = QImage(dstW, dstH, QImage::Format_RGB32);

    const Contributors horizontal = BuildContributors(srcW, dstW, filter, filterWidth, WidthAxis(scaled));
    const Contributors vertical = BuildContributors(srcH, dstH, filter, filterWidth, HeightAxis(scaled));

    // The work bitmap: dstW wide, padded to whole 8-pixel groups for the vector column pass.
    const std::ptrdiff_t workStride = WorkStride(dstW);
    // Zero-filled, so the padding beyond dstW holds zeros when the vector column pass reads it.
    std::vector<std::uint8_t> workBits(static_cast<size_t>(workStride) * srcH, 0);
    const ConstPlane srcPlane{src.constBits(), src.bytesPerLine()};
    const Plane work{workBits.data(), workStride};

    // A source row costs its taps plus its width, the latter for converting the row.
    const long long rowCost = static_cast<long long>(horizontal.Pixel.size()) + srcW;
    ParallelRows(srcH, rowCost,
                 [&](int begin, int end) { passes.Row(srcPlane, srcW, work, dstW, horizontal, begin, end); });
    // Runs only after every row range has finished, since each output row reads work rows from
    // across the picture.
    RunColumnPass(passes, ConstPlane{work.Bits, work.Stride}, dstW, dstH,
                  Plane{destination.bits(), destination.bytesPerLine()}, vertical);
}

} // namespace render
