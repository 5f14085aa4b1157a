#pragma once

#include <QImage>
#include <QSize>

#include <cstdint>
#include <vector>

namespace render {

// Reduces a picture that arrives from the top (a JPEG decode) by area averaging: each output
// pixel is the exact mean of the source area it covers, in whole-number arithmetic, so the result
// does not depend on how the rows come in. A side that would grow keeps its source size.
class AreaReducer
{
public:
    AreaReducer(QSize source, QSize wanted);

    // The size Finish gives: wanted, but no side larger than the source's.
    QSize size() const { return m_out; }

    // The next count rows of Format_RGB32 pixels (the fourth byte is ignored).
    void addRows(const uchar *bits, qsizetype stride, int count);
    // Every source row has come: the reduced picture, Format_RGB32.
    QImage finish();

private:
    void addRow(const uchar *row);
    void emitRow();

    QSize m_source, m_out;
    int m_row = 0;                     // source rows taken
    int m_outRow = 0;                  // output rows made
    qint64 m_filled = 0;               // of the current output row's height, in units of 1 / out height
    std::vector<int> m_first;          // by output column: first source column wholly inside it
    std::vector<int> m_end;            // by output column: one past its last wholly inside
    std::vector<int> m_leftWeight;     // by output column: share of the column left of m_first
    std::vector<std::uint32_t> m_line; // one source row reduced across: 3 sums per output column
    std::vector<std::uint64_t> m_sums; // the current output row: 3 sums per output column
    QImage m_picture;
};

// A whole picture reduced by AreaReducer.
QImage AreaReduced(const QImage &picture, QSize wanted);

} // namespace render
