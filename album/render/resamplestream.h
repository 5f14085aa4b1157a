#pragma once

#include "album/render/resample.h"

#include <QSize>
#include <QtGlobal>

#include <functional>
#include <memory>

class QImage;

namespace render {

// StretchAndResample for a picture that arrives from the top (a JPEG decode): the row pass runs
// on the other cores over rows already there, and each output row is made as soon as the rows it
// reads are reduced, so little is left when the last row arrives. Gives the same bytes as
// StretchAndResample. Feed it either the picture being filled (RowsReady, then Finish(picture))
// or rows that are not kept (RowsArrived or RoomFor/RowsWritten, then Finish()); not both.
class ResampleStream
{
public:
    ResampleStream(QSize sourceSize, QSize destinationSize, FilterFunction filter, float filterWidth,
                   ResampleKernel kernel = ResampleKernel::Auto);
    // The source is a scaled decode (StretchAndResample of a ScaledSource).
    ResampleStream(QSize sourceSize, const ScaledSource &scaled, QSize destinationSize, FilterFunction filter,
                   float filterWidth, ResampleKernel kernel = ResampleKernel::Auto);
    ~ResampleStream();
    ResampleStream(const ResampleStream &) = delete;
    ResampleStream &operator=(const ResampleStream &) = delete;

    // Rows [0, rowsDone) of source are final. source must keep the same pixel buffer (and be of
    // Format_RGB32 and sourceSize) until Finish.
    void RowsReady(const QImage &source, int rowsDone);
    // The whole source is final: completes the passes. A source that is not the one announced
    // (another buffer, size or format) is resampled from scratch.
    QImage Finish(const QImage &source);

    // count rows of 4-byte pixels starting at firstRow; they are copied before this returns.
    // Rows must come in order from the top. May wait while the other cores catch up.
    void RowsArrived(const uchar *bits, qsizetype stride, int firstRow, int count);

    // The same without the copy: room in the stream's own rows for rows from firstRow on (at most
    // count of them), to be filled with 4-byte pixels and then handed over with RowsWritten.
    // Rows must come in order from the top. May wait while the other cores catch up; raises the
    // failure of another core at once.
    struct RowRoom
    {
        uchar *Bits;
        qsizetype Stride;
        int Count;
    };
    RowRoom RoomFor(int firstRow, int count);
    void RowsWritten(int firstRow, int count);

    // Every row has arrived: completes the passes. Raises RenderError when rows are missing.
    QImage Finish();

    // What a stream fed by rows holds at most, in bytes, started with at most helpers threads of
    // its own: its work rows, its ring of source rows for them, and the destination.
    static qint64 MemoryFor(QSize sourceSize, QSize destinationSize, int helpers);

    // Set before the first row comes: rowsMade then gets the output rows as they are made, in
    // order from the top, on one of the other cores and never twice at once (a JPEG encoder can
    // take them while the source still decodes). Every output row has been passed to it when
    // Finish returns; an exception it throws is raised by Finish.
    using RowsMade = std::function<void(const uchar *bits, qsizetype stride, int firstRow, int count)>;
    void OnRowsMade(RowsMade rowsMade);

    // While one lives, streams made on this thread start at most helpers threads of their own:
    // when several photos are made at once, the other cores are busy with those. With None, the
    // thread that feeds the rows does all the work itself as they come. The bytes are the same
    // however many threads share the work.
    class HelperLimit
    {
    public:
        static constexpr int None = -1;
        explicit HelperLimit(int helpers);
        ~HelperLimit();
        HelperLimit(const HelperLimit &) = delete;
        HelperLimit &operator=(const HelperLimit &) = delete;

    private:
        int m_previous;
    };

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace render
