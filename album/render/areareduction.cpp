#include "album/render/areareduction.h"

#include <algorithm>

namespace render {

// Source column x covers [x * ow, (x + 1) * ow) and output column o covers [o * sw, (o + 1) * sw):
// every overlap is a whole number, and each output column's overlaps add up to sw. Rows likewise.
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
    m_line.assign(columns * 3, 0);
    m_sums.assign(columns * 3, 0);
    m_picture = QImage(m_out, QImage::Format_RGB32);
}

void AreaReducer::addRow(const uchar *row)
{
    const auto *px = reinterpret_cast<const QRgb *>(row);
    const std::uint32_t ow = std::uint32_t(m_out.width()), sw = std::uint32_t(m_source.width());
    for (int o = 0; o < m_out.width(); ++o) {
        std::uint32_t r = 0, g = 0, b = 0;
        for (int x = m_first[size_t(o)], end = m_end[size_t(o)]; x < end; ++x) {
            r += qRed(px[x]);
            g += qGreen(px[x]);
            b += qBlue(px[x]);
        }
        r *= ow;
        g *= ow;
        b *= ow;
        if (const std::uint32_t left = std::uint32_t(m_leftWeight[size_t(o)]); left > 0) {
            const QRgb p = px[m_first[size_t(o)] - 1];
            r += left * qRed(p);
            g += left * qGreen(p);
            b += left * qBlue(p);
        }
        const std::uint32_t whole = std::uint32_t(m_end[size_t(o)] - m_first[size_t(o)]) * ow;
        if (const std::uint32_t right = sw - whole - std::uint32_t(m_leftWeight[size_t(o)]); right > 0) {
            const QRgb p = px[m_end[size_t(o)]];
            r += right * qRed(p);
            g += right * qGreen(p);
            b += right * qBlue(p);
        }
        m_line[size_t(o) * 3] = r;
        m_line[size_t(o) * 3 + 1] = g;
        m_line[size_t(o) * 3 + 2] = b;
    }

    // The row's height, oh, is shared out among the output rows it overlaps (one or two).
    const qint64 oh = m_out.height(), sh = m_source.height();
    qint64 left = oh;
    while (left > 0 && m_outRow < m_out.height()) {
        const qint64 take = std::min(left, sh - m_filled);
        for (size_t i = 0; i < m_sums.size(); ++i)
            m_sums[i] += std::uint64_t(m_line[i]) * std::uint64_t(take);
        m_filled += take;
        left -= take;
        if (m_filled == sh)
            emitRow();
    }
    ++m_row;
}

void AreaReducer::emitRow()
{
    const std::uint64_t area = std::uint64_t(m_source.width()) * std::uint64_t(m_source.height());
    auto *out = reinterpret_cast<QRgb *>(m_picture.scanLine(m_outRow));
    for (int o = 0; o < m_out.width(); ++o) {
        auto mean = [&](int c) { return int((m_sums[size_t(o) * 3 + size_t(c)] + area / 2) / area); };
        out[o] = qRgb(mean(0), mean(1), mean(2));
    }
    std::fill(m_sums.begin(), m_sums.end(), 0);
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
    while (m_outRow < m_out.height()) {
        std::fill(m_sums.begin(), m_sums.end(),
                  std::uint64_t(255) * std::uint64_t(m_source.width()) * std::uint64_t(m_source.height()));
        emitRow();
    }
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
