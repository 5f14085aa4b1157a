#pragma once

#include "album/document/programvalues.h"

#include <QString>

// The program values of the benchmarks' albums: pages and photos written to out, 80-pixel
// thumbnails four to a row and four rows to a page, photos rendered.
inline document::ProgramValues BenchAlbumValues(const QString &programFolder, const QString &out)
{
    document::ProgramValues values;
    values.files.ProgramFolder = programFolder;
    values.mirrors.OutputFolder = out;
    values.generated.IndexPageName = out + QStringLiteral("myalbum.htm");
    values.generated.FramePageName = out + QStringLiteral("myalbum_frame.htm");
    values.generated.IndexPictureName = out + QStringLiteral("myalbum_thumb.jpg");
    values.mirrors.ThumbWidth = values.mirrors.ThumbHeight = 80;
    values.mirrors.SpacingRows = values.mirrors.SpacingCols = 15;
    values.mirrors.ThumbsPerRow = values.mirrors.RowsPerPage = 4;
    values.mirrors.LabelHeight = 15;
    values.state.RenderNeeded = true;
    return values;
}
