#include "album/render/areareduction.h"

#include "album/render/resamplepasses.h" // CpuHasAvx2

#include <algorithm>
#include <cstring>

#if defined(__SSE2__) || defined(__x86_64__)
#include <immintrin.h>
#endif

namespace render {

namespace {

// Whole rows a 16-bit sum of bytes takes before it could overflow: 257 x 255 = 65535.
constexpr int kWholeRowsAtOnce = 257;

// Where each channel lies within a Format_RGB32 pixel's four bytes.
constexpr int kBlue = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? 0 : 3;
constexpr int kGreen = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? 1 : 2;
constexpr int kRed = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? 2 : 1;

} // namespace

// Source column x covers [x * ow, (x + 1) * ow) and output column o covers [o * sw, (o + 1) * sw):
// every overlap is a whole number, and each output column's overlaps add up to sw. Rows likewise.
// Summing down the columns first and across them at the end of each output row adds the same
// whole numbers as summing across each row first, so the means are the same to the last bit.
AreaReducer::AreaReducer(QSize source, QSize wanted)
    : m_source(source.expandedTo(QSize(1, 1))),
      m_out(std::clamp(wanted.width(), 1, m_source.width()), std::clamp(wanted.height(), 1, m_source.height()))
{
    const qint64 sw = m_source.width(), ow = m_out.width();
    const auto columns = size_t(ow);
    m_first.resize(columns);
    m_end.resize(columns);
    m_leftWeight.resize(columns);
    for (qint64 o = 0; o < ow; ++o) {
        const qint64 start = o * sw, end = (o + 1) * sw;
        const qint64 first = (start + ow - 1) / ow; // first source column starting inside
        const qint64 last = end / ow;               // first source column ending outside
        m_first[size_t(o)] = int(first);
        m_end[size_t(o)] = int(last);
        m_leftWeight[size_t(o)] = int(first * ow - start);
    }
    m_whole.assign(size_t(sw) * 4, 0);
    m_column.assign(size_t(sw) * 4, 0);
    m_picture = QImage(m_out, QImage::Format_RGB32);
}

namespace {

#if defined(__x86_64__)
// Adds the row's bytes to sums, 32 at a time; the bytes added, a multiple of 32.
__attribute__((target("avx2"))) size_t addBytesAvx2(const uchar *row, std::uint16_t *sums, size_t n)
{
    size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(row + i));
        auto *lo = reinterpret_cast<__m256i *>(sums + i);
        auto *hi = reinterpret_cast<__m256i *>(sums + i + 16);
        _mm256_storeu_si256(
            lo, _mm256_add_epi16(_mm256_loadu_si256(lo), _mm256_cvtepu8_epi16(_mm256_castsi256_si128(bytes))));
        _mm256_storeu_si256(
            hi, _mm256_add_epi16(_mm256_loadu_si256(hi), _mm256_cvtepu8_epi16(_mm256_extracti128_si256(bytes, 1))));
    }
    return i;
}

// Adds weight times each of the row's bytes to sums, four at a time; the bytes added, a multiple
// of 4.
__attribute__((target("avx2"))) size_t addWeightedBytesAvx2(const uchar *row, std::uint32_t weight, std::uint64_t *sums,
                                                            size_t n)
{
    const __m256i w = _mm256_set1_epi64x(weight);
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        std::uint32_t four;
        std::memcpy(&four, row + i, 4);
        const __m256i bytes = _mm256_cvtepu8_epi64(_mm_cvtsi32_si128(int(four)));
        auto *at = reinterpret_cast<__m256i *>(sums + i);
        _mm256_storeu_si256(at, _mm256_add_epi64(_mm256_loadu_si256(at), _mm256_mul_epu32(bytes, w)));
    }
    return i;
}

#endif

} // namespace

void AreaReducer::addWholeRow(const uchar *row)
{
    const size_t n = m_whole.size();
    std::uint16_t *sums = m_whole.data();
    size_t i = 0;
#if defined(__x86_64__)
    if (detail::CpuHasAvx2())
        i = addBytesAvx2(row, sums, n);
#endif
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(row + i));
        auto *lo = reinterpret_cast<__m128i *>(sums + i);
        auto *hi = reinterpret_cast<__m128i *>(sums + i + 8);
        _mm_storeu_si128(lo, _mm_add_epi16(_mm_loadu_si128(lo), _mm_unpacklo_epi8(bytes, zero)));
        _mm_storeu_si128(hi, _mm_add_epi16(_mm_loadu_si128(hi), _mm_unpackhi_epi8(bytes, zero)));
    }
#endif
    for (; i < n; ++i)
        sums[i] = std::uint16_t(sums[i] + row[i]);
    if (++m_wholeRows == kWholeRowsAtOnce)
        settleWholeRows();
}

void AreaReducer::addPartOfRow(const uchar *row, std::uint32_t weight)
{
    std::uint64_t *sums = m_column.data();
    const size_t n = m_column.size();
    size_t i = 0;
#if defined(__x86_64__)
    if (detail::CpuHasAvx2())
        i = addWeightedBytesAvx2(row, weight, sums, n);
#endif
    for (; i < n; ++i)
        sums[i] += weight * row[i];
}

// Whole rows weigh the output row's whole height each.
void AreaReducer::settleWholeRows()
{
    if (m_wholeRows == 0)
        return;
    const auto weight = std::uint64_t(m_out.height());
    for (size_t i = 0; i < m_column.size(); ++i)
        m_column[i] += weight * m_whole[i];
    std::fill(m_whole.begin(), m_whole.end(), 0);
    m_wholeRows = 0;
}

void AreaReducer::addRow(const uchar *row)
{
    // The row's height, oh, is shared out among the output rows it overlaps (one or two).
    const qint64 oh = m_out.height(), sh = m_source.height();
    qint64 left = oh;
    while (left > 0 && m_outRow < m_out.height()) {
        const qint64 take = std::min(left, sh - m_filled);
        if (take == oh)
            addWholeRow(row);
        else
            addPartOfRow(row, std::uint32_t(take));
        m_filled += take;
        left -= take;
        if (m_filled == sh)
            emitRow();
    }
    ++m_row;
}

void AreaReducer::emitRow()
{
    settleWholeRows();
    const std::uint64_t area = std::uint64_t(m_source.width()) * std::uint64_t(m_source.height());
    const std::uint64_t ow = std::uint64_t(m_out.width()), sw = std::uint64_t(m_source.width());
    const std::uint64_t *column = m_column.data();
    auto *out = reinterpret_cast<QRgb *>(m_picture.scanLine(m_outRow));
    for (int o = 0; o < m_out.width(); ++o) {
        const int first = m_first[size_t(o)], end = m_end[size_t(o)];
        std::uint64_t sum[4] = {0, 0, 0, 0}; // by byte of the pixel
        for (int x = first; x < end; ++x)
            for (int c = 0; c < 4; ++c)
                sum[c] += column[size_t(x) * 4 + size_t(c)];
        const auto left = std::uint64_t(m_leftWeight[size_t(o)]);
        const std::uint64_t right = sw - std::uint64_t(end - first) * ow - left;
        for (int c = 0; c < 4; ++c) {
            sum[c] *= ow;
            if (left > 0)
                sum[c] += left * column[size_t(first - 1) * 4 + size_t(c)];
            if (right > 0)
                sum[c] += right * column[size_t(end) * 4 + size_t(c)];
        }
        auto mean = [&](int c) { return int((sum[c] + area / 2) / area); };
        out[o] = qRgb(mean(kRed), mean(kGreen), mean(kBlue));
    }
    std::fill(m_column.begin(), m_column.end(), 0);
    m_filled = 0;
    ++m_outRow;
}

void AreaReducer::addRows(const uchar *bits, qsizetype stride, int count)
{
    for (int i = 0; i < count && m_row < m_source.height(); ++i)
        addRow(bits + i * stride);
}

QImage AreaReducer::finish()
{
    // Rows that never came stay as they were made: white.
    for (; m_outRow < m_out.height(); ++m_outRow)
        std::fill_n(reinterpret_cast<QRgb *>(m_picture.scanLine(m_outRow)), m_out.width(), qRgb(255, 255, 255));
    return m_picture;
}

QImage AreaReduced(const QImage &picture, QSize wanted)
{
    const QImage source = picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32
                              ? picture
                              : picture.convertToFormat(QImage::Format_RGB32);
    AreaReducer reducer(source.size(), wanted);
    if (!source.isNull())
        reducer.addRows(source.constBits(), source.bytesPerLine(), source.height());
    return reducer.finish();
}

} // namespace render
