#pragma once

// Internals of StretchAndResample shared by the plain and the vector kernels.

#include "album/render/resample.h"
#include "album/render/resamplefilters.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <thread>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace render::detail {

// Contributors of every output pixel along one direction, packed: output i uses
// Pixel[First[i] .. First[i+1]) with the matching Weight.
struct Contributors
{
    std::vector<int> First;
    std::vector<int> Pixel;
    std::vector<float> Weight;
    int Count(int i) const { return First[i + 1] - First[i]; }
};

float ScaleFactor(int srcLen, int dstLen);
// One direction of a ScaledSource: the picture's length and the scale's denominator.
struct SourceAxis
{
    int OriginalLength = 0;
    int Denominator = 1;
};
SourceAxis WidthAxis(const ScaledSource &scaled);
SourceAxis HeightAxis(const ScaledSource &scaled);
Contributors BuildContributors(int srcLen, int dstLen, FilterFunction filter, float filterWidth, SourceAxis axis = {});

// A plane of 4-byte pixels (blue, green, red, fourth byte).
struct Plane
{
    std::uint8_t *Bits;
    std::ptrdiff_t Stride;
};
struct ConstPlane
{
    const std::uint8_t *Bits;
    std::ptrdiff_t Stride;
};

// Row pass over source rows [rowBegin, rowEnd): writes dstW pixels per row into work.
// Column pass over destination rows [rowBegin, rowEnd). The vector column passes read work
// up to its stride rounded to whole 8-pixel groups: pad the work rows to that.
using RowPass = void (*)(ConstPlane src, int srcW, Plane work, int dstW, const Contributors &c, int rowBegin,
                         int rowEnd);
using ColumnPass = void (*)(ConstPlane work, int dstW, Plane dst, const Contributors &c, int rowBegin, int rowEnd);

void RowPassPlain(ConstPlane src, int srcW, Plane work, int dstW, const Contributors &c, int rowBegin, int rowEnd);
void ColumnPassPlain(ConstPlane work, int dstW, Plane dst, const Contributors &c, int rowBegin, int rowEnd);
void RowPassSse2(ConstPlane src, int srcW, Plane work, int dstW, const Contributors &c, int rowBegin, int rowEnd);
void ColumnPassSse2(ConstPlane work, int dstW, Plane dst, const Contributors &c, int rowBegin, int rowEnd);
void RowPassAvx2(ConstPlane src, int srcW, Plane work, int dstW, const Contributors &c, int rowBegin, int rowEnd);
void ColumnPassAvx2(ConstPlane work, int dstW, Plane dst, const Contributors &c, int rowBegin, int rowEnd);
bool CpuHasAvx2();

struct Passes
{
    RowPass Row;
    ColumnPass Column;
};
// The kernel's passes; one the processor lacks falls back to SSE2.
Passes SelectPasses(ResampleKernel kernel);
// Bytes per work row: dstW pixels padded to whole 8-pixel groups.
std::ptrdiff_t WorkStride(int dstW);
void RunColumnPass(const Passes &passes, ConstPlane work, int dstW, int dstH, Plane dst, const Contributors &vertical);

// The processor's cores, at least 1; asked once, as the C library reads them from a file each time.
inline unsigned Cores()
{
    static const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return cores;
}

// Splits [0, count) over the cores when the work is big enough to pay for the threads. The
// split never changes a byte: every row is computed the same way wherever it runs.
template <typename Fn>
void ParallelRows(int count, long long costPerRow, Fn fn)
{
    const long long total = costPerRow * count;
    const unsigned cores = Cores();
    const int threads = static_cast<int>(std::min<long long>({cores, count / 8 + 1, total / 200000 + 1}));
    if (threads <= 1) {
        fn(0, count);
        return;
    }
    // A failure on another thread (out of memory) comes back to the caller instead of ending the program.
    std::mutex failureLock;
    std::exception_ptr failure;
    auto run = [&](int begin, int end) {
        try {
            fn(begin, end);
        } catch (...) {
            std::lock_guard lock(failureLock);
            if (!failure)
                failure = std::current_exception();
        }
    };
    {
        std::vector<std::jthread> pool;
        pool.reserve(static_cast<size_t>(threads) - 1);
        const int step = (count + threads - 1) / threads;
        for (int t = 1; t < threads; ++t) {
            const int begin = std::min(count, t * step);
            const int end = std::min(count, begin + step);
            if (begin < end)
                pool.emplace_back([=, &run] { run(begin, end); });
        }
        run(0, std::min(count, step));
    }
    if (failure)
        std::rethrow_exception(failure);
}

// Clamp to 0..255, then round to nearest with ties to even.
inline std::uint8_t ClampRound(float v)
{
    if (v > 255.0f)
        return 255;
    if (v < 0.0f)
        return 0;
    return static_cast<std::uint8_t>(__builtin_lrintf(v));
}

} // namespace render::detail
