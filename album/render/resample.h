#pragma once

#include "album/render/resamplefilters.h"

class QImage;

namespace render {

// Which inner loops run the two passes. Every kernel gives the same bytes: the vector kernels
// work across pixels (and channels), each lane adding its taps in the same order as the plain loop.
enum class ResampleKernel { Auto, Plain, Sse2, Avx2 };

bool ResampleKernelAvailable(ResampleKernel kernel);

// Scales source to the size destination already has, first the rows, then the columns.
// The destination becomes Format_RGB32; its fourth byte is 0xFF. Raises RenderError
// "Source bitmap too small" for an empty source. An empty destination is left as it is.
void StretchAndResample(const QImage &source, QImage &destination, FilterFunction filter, float filterWidth,
                        ResampleKernel kernel = ResampleKernel::Auto);

} // namespace render
