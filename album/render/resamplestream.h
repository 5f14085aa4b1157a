#pragma once

#include "album/render/resample.h"

#include <QSize>

#include <memory>

class QImage;

namespace render {

// StretchAndResample for a picture that is still being filled from the top (a JPEG decode):
// the row pass runs on other cores over the rows already final, so little is left when the
// last row arrives. Gives the same bytes as StretchAndResample.
class ResampleStream
{
public:
    ResampleStream(QSize sourceSize, QSize destinationSize, FilterFunction filter, float filterWidth,
                   ResampleKernel kernel = ResampleKernel::Auto);
    ~ResampleStream();
    ResampleStream(const ResampleStream &) = delete;
    ResampleStream &operator=(const ResampleStream &) = delete;

    // Rows [0, rowsDone) of source are final. source must keep the same pixel buffer (and be of
    // Format_RGB32 and sourceSize) until Finish.
    void RowsReady(const QImage &source, int rowsDone);
    // The whole source is final: completes the row pass and runs the column pass. A source that
    // is not the one announced (another buffer, size or format) is resampled from scratch.
    QImage Finish(const QImage &source);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace render
