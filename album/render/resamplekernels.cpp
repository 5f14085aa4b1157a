// Vector kernels of the two resampling passes. Each lane holds one channel of one pixel and adds
// that pixel's taps in the plain loop's order, multiplying and adding separately (this file is
// built without contraction), so every byte matches the plain kernel. The row pass converts a
// block of source rows to floats once and runs the same contributors over all rows of the block.

#include "album/render/resamplepasses.h"

#include <immintrin.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace render::detail {

namespace {

constexpr int kSse2Rows = 4; // rows per block: one 4-lane accumulator each
constexpr int kAvx2Rows = 8; // rows per block: two rows per 8-lane accumulator

inline __m128 LoadPixelSse2(const std::uint8_t *p)
{
    int v;
    std::memcpy(&v, p, 4);
    const __m128i zero = _mm_setzero_si128();
    const __m128i b = _mm_unpacklo_epi8(_mm_cvtsi32_si128(v), zero);
    return _mm_cvtepi32_ps(_mm_unpacklo_epi16(b, zero));
}

// Clamp to 0..255, round to nearest even (the default rounding mode), pack to bytes.
inline __m128i ClampRoundSse2(__m128 v)
{
    v = _mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), _mm_set1_ps(255.0f));
    return _mm_cvtps_epi32(v);
}

inline void StorePixelSse2(std::uint8_t *p, __m128 acc)
{
    const __m128i i32 = ClampRoundSse2(acc);
    const __m128i i8 = _mm_packus_epi16(_mm_packs_epi32(i32, i32), _mm_setzero_si128());
    const int v = _mm_cvtsi128_si32(i8) | static_cast<int>(0xFF000000u);
    std::memcpy(p, &v, 4);
}

// Source rows y .. y+n-1 as floats, pixel-major: pixel j of row r at buf[(j * rows + r) * 4].
// Missing rows of a short block repeat the last one; their results are dropped. Each pixel's
// floats of all rows are written together so that whole cache lines fill at once.
void ConvertRowBlockSse2(ConstPlane src, int srcW, int y, int n, float *buf)
{
    const std::uint8_t *rows[kSse2Rows];
    for (int r = 0; r < kSse2Rows; ++r)
        rows[r] = src.Bits + (y + std::min(r, n - 1)) * src.Stride;
    const __m128i zero = _mm_setzero_si128();
    int j = 0;
    for (; j + 4 <= srcW; j += 4) {
        float *out = buf + j * kSse2Rows * 4;
        for (int r = 0; r < kSse2Rows; ++r) {
            const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i *>(rows[r] + 4 * j));
            const __m128i lo = _mm_unpacklo_epi8(px, zero), hi = _mm_unpackhi_epi8(px, zero);
            _mm_storeu_ps(out + 0 * kSse2Rows * 4 + r * 4, _mm_cvtepi32_ps(_mm_unpacklo_epi16(lo, zero)));
            _mm_storeu_ps(out + 1 * kSse2Rows * 4 + r * 4, _mm_cvtepi32_ps(_mm_unpackhi_epi16(lo, zero)));
            _mm_storeu_ps(out + 2 * kSse2Rows * 4 + r * 4, _mm_cvtepi32_ps(_mm_unpacklo_epi16(hi, zero)));
            _mm_storeu_ps(out + 3 * kSse2Rows * 4 + r * 4, _mm_cvtepi32_ps(_mm_unpackhi_epi16(hi, zero)));
        }
    }
    for (; j < srcW; ++j)
        for (int r = 0; r < kSse2Rows; ++r)
            _mm_storeu_ps(buf + (j * kSse2Rows + r) * 4, LoadPixelSse2(rows[r] + 4 * j));
}

} // namespace

void RowPassSse2(ConstPlane src, int srcW, Plane work, int dstW, const Contributors &c, int rowBegin, int rowEnd)
{
    // Every float is written by the conversion before it is read: no zeroing.
    const std::unique_ptr<float[]> buffer(new float[static_cast<size_t>(srcW) * kSse2Rows * 4]);
    float *buf = buffer.get();
    const int *pixel = c.Pixel.data();
    const float *weight = c.Weight.data();
    for (int y = rowBegin; y < rowEnd; y += kSse2Rows) {
        const int n = std::min(kSse2Rows, rowEnd - y);
        ConvertRowBlockSse2(src, srcW, y, n, buf);
        for (int i = 0; i < dstW; ++i) {
            __m128 a0 = _mm_setzero_ps(), a1 = _mm_setzero_ps(), a2 = _mm_setzero_ps(), a3 = _mm_setzero_ps();
            for (int k = c.First[i]; k < c.First[i + 1]; ++k) {
                const __m128 w = _mm_set1_ps(weight[k]);
                const float *p = buf + pixel[k] * kSse2Rows * 4;
                a0 = _mm_add_ps(a0, _mm_mul_ps(w, _mm_loadu_ps(p + 0)));
                a1 = _mm_add_ps(a1, _mm_mul_ps(w, _mm_loadu_ps(p + 4)));
                a2 = _mm_add_ps(a2, _mm_mul_ps(w, _mm_loadu_ps(p + 8)));
                a3 = _mm_add_ps(a3, _mm_mul_ps(w, _mm_loadu_ps(p + 12)));
            }
            const __m128 acc[kSse2Rows] = {a0, a1, a2, a3};
            for (int r = 0; r < n; ++r)
                StorePixelSse2(work.Bits + (y + r) * work.Stride + 4 * i, acc[r]);
        }
    }
}

void ColumnPassSse2(ConstPlane work, int dstW, Plane dst, const Contributors &c, int rowBegin, int rowEnd)
{
    const int groups = (dstW + 3) / 4; // 4 pixels, 16 lanes per group
    std::vector<std::uint8_t> row(static_cast<size_t>(groups) * 16);
    const __m128i zero = _mm_setzero_si128();
    for (int y = rowBegin; y < rowEnd; ++y) {
        for (int g = 0; g < groups; ++g) {
            __m128 a0 = _mm_setzero_ps(), a1 = _mm_setzero_ps(), a2 = _mm_setzero_ps(), a3 = _mm_setzero_ps();
            for (int k = c.First[y]; k < c.First[y + 1]; ++k) {
                const __m128 w = _mm_set1_ps(c.Weight[k]);
                const __m128i px = _mm_loadu_si128(
                    reinterpret_cast<const __m128i *>(work.Bits + c.Pixel[k] * work.Stride + 16 * g));
                const __m128i lo = _mm_unpacklo_epi8(px, zero), hi = _mm_unpackhi_epi8(px, zero);
                a0 = _mm_add_ps(a0, _mm_mul_ps(w, _mm_cvtepi32_ps(_mm_unpacklo_epi16(lo, zero))));
                a1 = _mm_add_ps(a1, _mm_mul_ps(w, _mm_cvtepi32_ps(_mm_unpackhi_epi16(lo, zero))));
                a2 = _mm_add_ps(a2, _mm_mul_ps(w, _mm_cvtepi32_ps(_mm_unpacklo_epi16(hi, zero))));
                a3 = _mm_add_ps(a3, _mm_mul_ps(w, _mm_cvtepi32_ps(_mm_unpackhi_epi16(hi, zero))));
            }
            const __m128i lo = _mm_packs_epi32(ClampRoundSse2(a0), ClampRoundSse2(a1));
            const __m128i hi = _mm_packs_epi32(ClampRoundSse2(a2), ClampRoundSse2(a3));
            const __m128i bytes = _mm_or_si128(_mm_packus_epi16(lo, hi), _mm_set1_epi32(static_cast<int>(0xFF000000u)));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(row.data() + 16 * g), bytes);
        }
        std::memcpy(dst.Bits + y * dst.Stride, row.data(), static_cast<size_t>(dstW) * 4);
    }
}

bool CpuHasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

#define AVX2 __attribute__((target("avx2")))

namespace {

AVX2 inline __m256i ClampRoundAvx2(__m256 v)
{
    v = _mm256_min_ps(_mm256_max_ps(v, _mm256_setzero_ps()), _mm256_set1_ps(255.0f));
    return _mm256_cvtps_epi32(v);
}

// Two pixels (eight lanes) to eight bytes, fourth bytes set.
AVX2 inline std::uint64_t PackTwoPixels(__m256 acc)
{
    const __m256i i32 = ClampRoundAvx2(acc);
    const __m128i i16 = _mm_packs_epi32(_mm256_castsi256_si128(i32), _mm256_extracti128_si256(i32, 1));
    const __m128i i8 = _mm_packus_epi16(i16, i16);
    return static_cast<std::uint64_t>(_mm_cvtsi128_si64(i8)) | 0xFF000000FF000000ull;
}

// The eight bytes of two pixels at p as eight floats.
AVX2 inline __m256 TwoPixelsAsFloats(const std::uint8_t *p)
{
    return _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(p))));
}

// As ConvertRowBlockSse2 for eight rows, each row pair's pixel in one 8-lane vector.
AVX2 void ConvertRowBlockAvx2(ConstPlane src, int srcW, int y, int n, float *buf)
{
    const std::uint8_t *rows[kAvx2Rows];
    for (int r = 0; r < kAvx2Rows; ++r)
        rows[r] = src.Bits + (y + std::min(r, n - 1)) * src.Stride;
    constexpr int perPixel = kAvx2Rows * 4;
    int j = 0;
    for (; j + 4 <= srcW; j += 4) {
        float *out = buf + j * perPixel;
        for (int pair = 0; pair < kAvx2Rows / 2; ++pair) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(rows[2 * pair] + 4 * j));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(rows[2 * pair + 1] + 4 * j));
            const __m128i lo = _mm_unpacklo_epi32(a, b), hi = _mm_unpackhi_epi32(a, b);
            float *o = out + pair * 8;
            _mm256_storeu_ps(o + 0 * perPixel, _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(lo)));
            _mm256_storeu_ps(o + 1 * perPixel, _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_srli_si128(lo, 8))));
            _mm256_storeu_ps(o + 2 * perPixel, _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(hi)));
            _mm256_storeu_ps(o + 3 * perPixel, _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_srli_si128(hi, 8))));
        }
    }
    for (; j < srcW; ++j)
        for (int r = 0; r < kAvx2Rows; ++r)
            _mm_storeu_ps(buf + (j * kAvx2Rows + r) * 4, LoadPixelSse2(rows[r] + 4 * j));
}

} // namespace

AVX2 void RowPassAvx2(ConstPlane src, int srcW, Plane work, int dstW, const Contributors &c, int rowBegin, int rowEnd)
{
    // Every float is written by the conversion before it is read: no zeroing.
    const std::unique_ptr<float[]> buffer(new float[static_cast<size_t>(srcW) * kAvx2Rows * 4]);
    float *buf = buffer.get();
    const int *pixel = c.Pixel.data();
    const float *weight = c.Weight.data();
    for (int y = rowBegin; y < rowEnd; y += kAvx2Rows) {
        const int n = std::min(kAvx2Rows, rowEnd - y);
        ConvertRowBlockAvx2(src, srcW, y, n, buf);
        for (int i = 0; i < dstW; ++i) {
            __m256 a0 = _mm256_setzero_ps(), a1 = _mm256_setzero_ps(), a2 = _mm256_setzero_ps(),
                   a3 = _mm256_setzero_ps();
            for (int k = c.First[i]; k < c.First[i + 1]; ++k) {
                const __m256 w = _mm256_set1_ps(weight[k]);
                const float *p = buf + pixel[k] * kAvx2Rows * 4;
                a0 = _mm256_add_ps(a0, _mm256_mul_ps(w, _mm256_loadu_ps(p + 0)));
                a1 = _mm256_add_ps(a1, _mm256_mul_ps(w, _mm256_loadu_ps(p + 8)));
                a2 = _mm256_add_ps(a2, _mm256_mul_ps(w, _mm256_loadu_ps(p + 16)));
                a3 = _mm256_add_ps(a3, _mm256_mul_ps(w, _mm256_loadu_ps(p + 24)));
            }
            const __m256 acc[kAvx2Rows / 2] = {a0, a1, a2, a3};
            for (int r = 0; r < n; r += 2) {
                const std::uint64_t two = PackTwoPixels(acc[r / 2]);
                std::memcpy(work.Bits + (y + r) * work.Stride + 4 * i, &two, 4);
                if (r + 1 < n)
                    std::memcpy(work.Bits + (y + r + 1) * work.Stride + 4 * i, reinterpret_cast<const char *>(&two) + 4,
                                4);
            }
        }
    }
}

AVX2 void ColumnPassAvx2(ConstPlane work, int dstW, Plane dst, const Contributors &c, int rowBegin, int rowEnd)
{
    const int groups = (dstW + 7) / 8; // 8 pixels, 32 lanes per group
    std::vector<std::uint8_t> row(static_cast<size_t>(groups) * 32);
    for (int y = rowBegin; y < rowEnd; ++y) {
        for (int g = 0; g < groups; ++g) {
            __m256 a0 = _mm256_setzero_ps(), a1 = _mm256_setzero_ps(), a2 = _mm256_setzero_ps(),
                   a3 = _mm256_setzero_ps();
            for (int k = c.First[y]; k < c.First[y + 1]; ++k) {
                const __m256 w = _mm256_set1_ps(c.Weight[k]);
                const std::uint8_t *p = work.Bits + c.Pixel[k] * work.Stride + 32 * g;
                // Each two pixels' bytes widen straight from memory.
                a0 = _mm256_add_ps(a0, _mm256_mul_ps(w, TwoPixelsAsFloats(p)));
                a1 = _mm256_add_ps(a1, _mm256_mul_ps(w, TwoPixelsAsFloats(p + 8)));
                a2 = _mm256_add_ps(a2, _mm256_mul_ps(w, TwoPixelsAsFloats(p + 16)));
                a3 = _mm256_add_ps(a3, _mm256_mul_ps(w, TwoPixelsAsFloats(p + 24)));
            }
            const std::uint64_t out[4] = {PackTwoPixels(a0), PackTwoPixels(a1), PackTwoPixels(a2), PackTwoPixels(a3)};
            std::memcpy(row.data() + 32 * g, out, 32);
        }
        std::memcpy(dst.Bits + y * dst.Stride, row.data(), static_cast<size_t>(dstW) * 4);
    }
}

} // namespace render::detail
