// The resampler over any sizes, filter, pixels and scaled decode (a source that stands for a picture
// 1, 2, 4 or 8 times its size): no read or write outside the pictures, and every kernel gives the
// bytes of the plain loops.
#include "album/render/rendererror.h"
#include "album/render/resample.h"
#include "album/render/resamplefilters.h"

#include <QImage>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace core;
using namespace render;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 5)
        return 0;
    const int sourceWidth = 1 + data[0] % 48, sourceHeight = 1 + data[1] % 48;
    const int width = 1 + data[2] % 96, height = 1 + data[3] % 96;
    const render::ResampleFilter &filter = render::ResampleFilters[data[4] % render::ResampleFilters.size()];
    // The picture the source was decoded from: each side up to a scaled pixel's width short of a
    // whole number of them, as libjpeg rounds a scaled side up.
    const int denominator = 1 << (data[4] / 16 % 4);
    const render::ScaledSource scaled{QSize(std::max(1, sourceWidth * denominator - data[2] / 32 % denominator),
                                            std::max(1, sourceHeight * denominator - data[3] / 32 % denominator)),
                                      denominator};
    data += 5;
    size -= 5;
    QImage source(sourceWidth, sourceHeight, QImage::Format_RGB32);
    for (int y = 0; y < sourceHeight; ++y) {
        uchar *line = source.scanLine(y);
        for (qsizetype i = 0; i < qsizetype(sourceWidth) * 4; ++i)
            line[i] = size > 0 ? data[(qsizetype(y) * sourceWidth * 4 + i) % qsizetype(size)] : uchar(i);
    }
    QImage plain(width, height, QImage::Format_RGB32);
    render::StretchAndResample(source, scaled, plain, filter.Filter, filter.Width, render::ResampleKernel::Plain);
    for (render::ResampleKernel kernel : {render::ResampleKernel::Sse2, render::ResampleKernel::Avx2}) {
        if (!render::ResampleKernelAvailable(kernel))
            continue;
        QImage vector(width, height, QImage::Format_RGB32);
        render::StretchAndResample(source, scaled, vector, filter.Filter, filter.Width, kernel);
        if (vector != plain)
            std::abort();
    }
    return 0;
}
