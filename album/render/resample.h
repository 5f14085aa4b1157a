#pragma once

#include "album/render/resamplefilters.h"

#include <QSize>

class QImage;

namespace render {

// Which inner loops run the two passes. Every kernel gives the same bytes: the vector kernels
// work across pixels (and channels), each lane adding its taps in the same order as the plain loop.
enum class ResampleKernel { Auto, Plain, Sse2, Avx2 };

bool ResampleKernelAvailable(ResampleKernel kernel);

// A source that is a JPEG decoded at 1 / Denominator of its Original size (libjpeg's DCT scaling,
// each side rounded up): every decoded pixel stands for the middle of the Denominator x Denominator
// pixels it covers. The output is laid over the original picture exactly as over its whole decode,
// so that resampling the scaled decode keeps the whole decode's geometry; a half pixel of the
// decode off would shift the detail of a photo by a fraction of an output pixel. Denominator 1 (or
// no Original): the source is the picture itself.
struct ScaledSource
{
    QSize Original;
    int Denominator = 1;
};

// Scales source to the size destination already has, first the rows, then the columns.
// The destination becomes Format_RGB32; its fourth byte is 0xFF. Raises RenderError
// "Source bitmap too small" for an empty source. An empty destination is left as it is.
void StretchAndResample(const QImage &source, QImage &destination, FilterFunction filter, float filterWidth,
                        ResampleKernel kernel = ResampleKernel::Auto);
// The same for a scaled decode.
void StretchAndResample(const QImage &source, const ScaledSource &scaled, QImage &destination, FilterFunction filter,
                        float filterWidth, ResampleKernel kernel = ResampleKernel::Auto);

} // namespace render
