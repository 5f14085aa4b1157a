#pragma once

#include "album/document/programvalues.h"

#include <QString>

// The program values of the benchmarks' albums: pages and photos written to out, 80-pixel
// thumbnails four to a row and four rows to a page, photos rendered.
inline document::ProgramValues BenchAlbumValues(const QString &programFolder, const QString &out)
{
    document::ProgramValues values;
    values.ProgramFolder = programFolder;
    values.OutputFolder = out;
    values.IndexPageName = out + QStringLiteral("myalbum.htm");
    values.FramePageName = out + QStringLiteral("myalbum_frame.htm");
    values.IndexPictureName = out + QStringLiteral("myalbum_thumb.jpg");
    values.ThumbWidth = values.ThumbHeight = 80;
    values.SpacingRows = values.SpacingCols = 15;
    values.ThumbsPerRow = values.RowsPerPage = 4;
    values.LabelHeight = 15;
    values.RenderNeeded = true;
    return values;
}
