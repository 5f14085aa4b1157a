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
    void addWholeRow(const uchar *row);
    void addPartOfRow(const uchar *row, std::uint32_t weight);
    void settleWholeRows();
    void emitRow();

    QSize m_source, m_out;
    int m_row = 0;                 // source rows taken
    int m_outRow = 0;              // output rows made
    qint64 m_filled = 0;           // of the current output row's height, in units of 1 / out height
    std::vector<int> m_first;      // by output column: first source column wholly inside it
    std::vector<int> m_end;        // by output column: one past its last wholly inside
    std::vector<int> m_leftWeight; // by output column: share of the column left of m_first
    // The current output row summed down each source column first, 4 bytes a source pixel: rows
    // lying wholly inside it are added up plainly (m_whole, until m_wholeRows could overflow it),
    // and enter m_column with their common weight; the rows it shares with its neighbours enter
    // m_column with their own weight.
    std::vector<std::uint16_t> m_whole;
    int m_wholeRows = 0;
    std::vector<std::uint64_t> m_column;
    QImage m_picture;
};

// A whole picture reduced by AreaReducer.
QImage AreaReduced(const QImage &picture, QSize wanted);

} // namespace render
