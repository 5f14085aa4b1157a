/*
 * Checks a thumbnail layout in 64-bit arithmetic before index pages are walked. walkRefusal counts
 * rows and columns with WalkCount, then refuses any size or reached position beyond
 * MaxLayoutPixels and any count beyond MaxGridLines. GridRefusal gives it either the template's
 * picture area or, for the basic album, BasicAreaWidth and BasicAreaHeight with the fixed margins
 * SetBasicLayout also sets.
 */
#include "album/generate/pagegrid.h"

#include "album/generate/pagecontext.h"

#include <algorithm>
#include <initializer_list>

namespace generate {

qint64 WalkCount(qint64 start, qint64 size, qint64 limit, qint64 step)
{
    if (start + size > limit)
        return 0;
    if (step <= 0)
        return -1;
    // Example: start 10, size 80, limit 500 and step 90 give 410 / 90 + 1 = 5 positions, 10
    // through 370; a sixth at 460 would end at 540.
    return (limit - size - start) / step + 1;
}

qint64 BasicAreaWidth(const PageLayout &l)
{
    const qint64 p = l.ThumbsPerRow;
    // With MarginLeft 10, P 4, ThumbWidth 80 and SpacingCols 10: several rows give 20 + 320 + 40 =
    // 380, and one row gives 320 + 80 + 20 = 420.
    return l.RowsPerPage > 1 ? 2 * qint64(l.MarginLeft) + p * l.ThumbWidth + p * l.SpacingCols
                             : p * l.ThumbWidth + 2 * p * l.SpacingCols + 20;
}

qint64 BasicAreaHeight(const PageLayout &l)
{
    const qint64 r = l.RowsPerPage;
    // With R 3, SpacingRows 10, LabelHeight 20, ThumbHeight 80 and MarginTop 50: 4 x 30 + 240 + 50
    // = 410.
    return (r + 1) * (qint64(l.SpacingRows) + l.LabelHeight) + r * l.ThumbHeight + l.MarginTop;
}

namespace {

bool withinPixels(std::initializer_list<qint64> values)
{
    return std::all_of(values.begin(), values.end(),
                       [](qint64 v) { return v >= -MaxLayoutPixels && v <= MaxLayoutPixels; });
}

QString tooFar()
{
    return QStringLiteral("The index pages cannot hold this thumbnail layout: its sizes, spacings or margins reach "
                          "beyond %1 pixels.\r\nPlease correct the thumbnail settings.")
        .arg(MaxLayoutPixels);
}

// The walk of one page with the area given, or why it cannot be made.
QString walkRefusal(const PageLayout &l, qint64 left, qint64 top, qint64 width, qint64 height, bool labels, bool basic)
{
    if (!withinPixels(
            {l.ThumbWidth, l.ThumbHeight, l.SpacingRows, l.SpacingCols, l.LabelHeight, left, top, width, height}))
        return tooFar();
    // The rows step without the label band when labels are off.
    const qint64 stepX = qint64(l.ThumbWidth) + l.SpacingCols;
    const qint64 stepY = qint64(l.ThumbHeight) + l.SpacingRows + (labels ? l.LabelHeight : 0);
    const qint64 rows = WalkCount(top, l.ThumbHeight, height, stepY);
    const qint64 columns = WalkCount(left, l.ThumbWidth, width, stepX);
    // The basic album also writes a filler cell for every column the last row leaves empty.
    const qint64 fillers = basic ? qint64(l.ThumbsPerRow) : 0;
    // Counts are bounded here before the position test below multiplies them by the steps.
    if (rows < 0 || columns < 0 || rows > MaxGridLines || columns > MaxGridLines || fillers > MaxGridLines)
        return QStringLiteral("The index pages cannot hold this thumbnail layout: it has %1 rows of %2 thumbnails, "
                              "and a page holds at most %3 either way.\r\nPlease correct the thumbnail settings.")
            .arg(rows < 0 ? QStringLiteral("endless") : QString::number(rows),
                 columns < 0 ? QStringLiteral("endless") : QString::number(std::max(columns, fillers)))
            .arg(MaxGridLines);
    // The position after the last one is still computed.
    if (!withinPixels({top + rows * stepY, left + columns * stepX}))
        return tooFar();
    return {};
}

} // namespace

QString GridRefusal(const PageLayout &l, bool labels, bool basic)
{
    if (!basic)
        return walkRefusal(l, l.MarginLeft, l.MarginTop, qint64(l.PictureWidth) - l.MarginRight,
                           qint64(l.PictureHeight) - l.MarginBottom, labels, false);
    PageLayout page = l;
    // These are the margins SetBasicLayout gives every basic page, so the walk checked is the one
    // that gets written.
    page.MarginLeft = 10;
    page.MarginTop = 50;
    QString refusal = walkRefusal(page, 10, 50, BasicAreaWidth(page), BasicAreaHeight(page), labels, true);
    // Labels that are off leave LabelHeight 0 on the pages. That shrinks the area height and can
    // change the row count, so that layout is walked too.
    if (refusal.isEmpty() && !labels) {
        page.LabelHeight = 0;
        refusal = walkRefusal(page, 10, 50, BasicAreaWidth(page), BasicAreaHeight(page), labels, true);
    }
    return refusal;
}

void SetBasicLayout(PageLayout &l)
{
    l.MarginLeft = 10;
    l.MarginTop = 50;
    // The int casts rely on GridRefusal having kept these areas within MaxLayoutPixels.
    l.ThumbsAreaWidth = int(BasicAreaWidth(l));
    l.ThumbsAreaHeight = int(BasicAreaHeight(l));
}

} // namespace generate
