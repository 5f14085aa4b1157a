// The page plan's arithmetic with layout numbers beyond what the preferences allow, as an album
// file or template made elsewhere may hold them: the generator neither crashes nor wraps; it
// says what is wrong. These tests also run under the sanitizers, which see any sum that wraps.
#include "albumfixture.h"

#include "album/document/templates.h"
#include "album/generate/pagecontext.h"
#include "album/generate/pagegrid.h"

#include <QDir>

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace document;
using namespace generate;
using namespace render;

namespace {

constexpr int IntMax = std::numeric_limits<int>::max();
constexpr int IntMin = std::numeric_limits<int>::min();

TEST(ExtremeSettings, TemplateGridSumsDoNotWrap)
{
    struct Case
    {
        const char *name;
        TemplateGridInput in;
        int perRow, rows; // -1: an error instead
    };
    const Case cases[] = {
        {"the dialog's own", {640, 480, 40, 40, 40, 40, 80, 80, 15, 15}, 5, 4},
        // Width plus spacing is past the int range, not negative: no column fits.
        {"widest thumbnail", {640, 480, 40, 40, 40, 40, IntMax, 80, 2, 15}, 0, 4},
        {"tallest thumbnail", {640, 480, 40, 40, 40, 40, 80, IntMax, 15, IntMax}, 5, 0},
        {"margins below nothing", {640, 480, IntMin, 0, 40, 40, 80, 80, 15, 15}, 22605097, 4},
        {"room past an int", {640, 480, IntMin, IntMin, 40, 40, 1, 80, 0, 15}, -1, -1},
    };
    for (const Case &c : cases) {
        const TemplateGrid grid = ComputeTemplateGrid(c.in);
        if (c.perRow < 0) {
            EXPECT_FALSE(grid.error.isEmpty()) << c.name;
            continue;
        }
        EXPECT_TRUE(grid.error.isEmpty()) << c.name << ": " << grid.error.toStdString();
        EXPECT_EQ(grid.ThumbsPerRow, c.perRow) << c.name;
        EXPECT_EQ(grid.RowsPerPage, c.rows) << c.name;
    }
}

TEST(ExtremeSettings, WalksAreCountedWithoutWalking)
{
    EXPECT_EQ(WalkCount(50, 80, 520, 110), 4);     // the basic album's 4 rows
    EXPECT_EQ(WalkCount(50, 80, 129, 110), 0);     // not even one
    EXPECT_EQ(WalkCount(0, 1, IntMax, 1), IntMax); // counted, not walked
    EXPECT_EQ(WalkCount(0, 80, 500, 0), -1);       // a step that does not move on
    EXPECT_EQ(WalkCount(0, 80, 500, -15), -1);
}

// One photo, a layout from elsewhere, and what the run must say about it.
struct Layout
{
    const char *name;
    std::function<void(AlbumFixture &)> set;
    const char *box; // the message the run ends with
};

void setCounts(AlbumFixture &a, int rows, int perRow)
{
    a.values.mirrors.RowsPerPage = rows;
    a.values.mirrors.ThumbsPerRow = perRow;
    a.settings.RowsPerPage = QString::number(rows);
    a.settings.ThumbsPerRow = QString::number(perRow);
}

const char *const GridTooLarge = "a page holds at most 10000 either way";
const char *const TooFar = "reach beyond 268435456 pixels";
const char *const NotLargeEnough = "Album is not large enough to display thumbnails";

TEST(ExtremeSettings, LayoutsFromElsewhereAreRefusedWithAMessage)
{
    const Layout layouts[] = {
        // rows x columns once wrapped to 0 and the page count divided by it.
        {"65536 x 65536", [](AlbumFixture &a) { setCounts(a, 65536, 65536); }, GridTooLarge},
        {"20000 rows of 1 pixel",
         [](AlbumFixture &a) {
             setCounts(a, 20000, 2);
             a.values.mirrors.ThumbHeight = 1;
             a.values.mirrors.SpacingRows = 0;
             a.values.mirrors.LabelHeight = 0;
         },
         GridTooLarge},
        {"20000 filler cells", [](AlbumFixture &a) { setCounts(a, 1, 20000); }, GridTooLarge},
        {"a billion rows of 1 pixel",
         [](AlbumFixture &a) {
             setCounts(a, 1 << 30, 2);
             a.values.mirrors.ThumbHeight = 1;
             a.values.mirrors.SpacingRows = 0;
             a.values.mirrors.LabelHeight = 0;
         },
         TooFar},
        {"two billion filler cells", [](AlbumFixture &a) { setCounts(a, 1, IntMax); }, TooFar},
        {"thumbnail height and spacing past an int",
         [](AlbumFixture &a) {
             a.values.mirrors.ThumbHeight = IntMax;
             a.values.mirrors.SpacingRows = IntMax;
         },
         TooFar},
        {"spacing that cancels the width",
         [](AlbumFixture &a) {
             a.values.mirrors.ThumbWidth = IntMax;
             a.values.mirrors.SpacingCols = IntMin + 1;
         },
         NotLargeEnough},
        {"template margins at the int's end",
         [](AlbumFixture &a) {
             a.useTemplate();
             a.settings.Left = QString::number(IntMin);
             a.settings.Right = QString::number(IntMin);
         },
         TooFar},
        // A margin far below zero still lets the walk find its two columns or rows: only the
        // bound below zero refuses it.
        {"template left margin just past the bound below zero",
         [](AlbumFixture &a) {
             a.useTemplate();
             a.settings.Left = QString::number(-MaxLayoutPixels - 1);
         },
         TooFar},
        {"template top margin just past the bound below zero",
         [](AlbumFixture &a) {
             a.useTemplate();
             a.settings.Top = QString::number(-MaxLayoutPixels - 1);
         },
         TooFar},
        {"template spacing past an int",
         [](AlbumFixture &a) {
             a.useTemplate();
             a.settings.SpacingCols = QString::number(IntMax);
             a.settings.ThumbsPerRow = QStringLiteral("3");
         },
         NotLargeEnough},
    };
    for (const Layout &layout : layouts) {
        SCOPED_TRACE(layout.name);
        AlbumFixture album;
        album.addPhoto(QStringLiteral("a.jpg"));
        layout.set(album);
        EXPECT_EQ(album.generate(), GenerateJob::Outcome::Failed);
        ASSERT_FALSE(album.boxes.isEmpty());
        EXPECT_TRUE(album.boxes.last().contains(QLatin1String(layout.box))) << album.boxes.last().toStdString();
        EXPECT_TRUE(album.pages().isEmpty());
    }
}

// The largest layout the preferences allow is still made.
TEST(ExtremeSettings, TheDialogsLargestLayoutIsMade)
{
    AlbumFixture album;
    album.addPhoto(QStringLiteral("a.jpg"));
    setCounts(album, 100, 100);
    album.values.mirrors.ThumbWidth = 1000;
    album.values.mirrors.ThumbHeight = 1000;
    album.values.mirrors.SpacingCols = 500;
    album.values.mirrors.SpacingRows = 500;
    album.values.mirrors.LabelHeight = 200;
    EXPECT_EQ(album.generate(), GenerateJob::Outcome::Finished) << album.logged.join('\n').toStdString();
    EXPECT_EQ(album.pages(), QStringList({QStringLiteral("jpg_a.htm"), QStringLiteral("myalbum.htm")}));
}

} // namespace
