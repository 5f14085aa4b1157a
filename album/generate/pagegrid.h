#pragma once

#include <QString>
#include <QtGlobal>

namespace generate {

struct PageLayout;

// The arithmetic of the thumbnail grid, in 64 bits: layout numbers come from album files and
// templates made elsewhere, and no sum or product of them may wrap.

// Positions a walk visits in one direction: from start while position + size <= limit, by step.
// -1 when it would never end (a step that does not move on while the first position fits).
qint64 WalkCount(qint64 start, qint64 size, qint64 limit, qint64 step);

// The basic album's thumbnail area for rows R = RowsPerPage and columns P = ThumbsPerRow: width
// 2 x MarginLeft + P x (ThumbWidth + SpacingCols), or P x ThumbWidth + 2 x P x SpacingCols + 20
// with one row; height (R + 1) x (SpacingRows + LabelHeight) + R x ThumbHeight + MarginTop.
qint64 BasicAreaWidth(const PageLayout &layout);
qint64 BasicAreaHeight(const PageLayout &layout);

// Most rows or columns an index page walks. Far beyond the hundred the preferences allow, it
// bounds a page whose empty rows and filler cells are still written out.
constexpr qint64 MaxGridLines = 10000;
// No layout number and no position a walk reaches may go beyond this many pixels either way, so
// that the page writer's sums of a few of them stay within 32 bits.
constexpr qint64 MaxLayoutPixels = qint64(1) << 28;

// Why the index pages cannot be walked with this layout, or an empty text when they can. basic:
// the basic album, whose margins and area the page writer sets from the counts (with and without
// the label band: labels that are off leave LabelHeight 0 from the first page on); else the
// template album, whose area is its page picture less the right and bottom margins.
QString GridRefusal(const PageLayout &layout, bool labels, bool basic);

// The basic album's margins and area, as every basic index page sets them; valid for a layout
// GridRefusal accepts.
void SetBasicLayout(PageLayout &layout);

} // namespace generate
