// Layout numbers and sizes beyond what the preferences allow, as an album file or template made
// elsewhere may hold them: the generator neither crashes nor wraps nor runs away with memory; it
// says what is wrong, and leaves out by name what it cannot make.
#include "albumfixture.h"

#include "album/document/templates.h"
#include "album/generate/pagecontext.h"
#include "album/generate/pagegrid.h"
#include "platform/picture/jpegcodec.h"
#include "tests/support/memoryuse.h"

#include <QDir>
#include <QImageWriter>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <random>

using namespace document;
using namespace generate;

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
    a.values.RowsPerPage = rows;
    a.values.ThumbsPerRow = perRow;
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
             a.values.ThumbHeight = 1;
             a.values.SpacingRows = 0;
             a.values.LabelHeight = 0;
         },
         GridTooLarge},
        {"20000 filler cells", [](AlbumFixture &a) { setCounts(a, 1, 20000); }, GridTooLarge},
        {"a billion rows of 1 pixel",
         [](AlbumFixture &a) {
             setCounts(a, 1 << 30, 2);
             a.values.ThumbHeight = 1;
             a.values.SpacingRows = 0;
             a.values.LabelHeight = 0;
         },
         TooFar},
        {"two billion filler cells", [](AlbumFixture &a) { setCounts(a, 1, IntMax); }, TooFar},
        {"thumbnail height and spacing past an int",
         [](AlbumFixture &a) {
             a.values.ThumbHeight = IntMax;
             a.values.SpacingRows = IntMax;
         },
         TooFar},
        {"spacing that cancels the width",
         [](AlbumFixture &a) {
             a.values.ThumbWidth = IntMax;
             a.values.SpacingCols = IntMin + 1;
         },
         NotLargeEnough},
        {"template margins at the int's end",
         [](AlbumFixture &a) {
             a.useTemplate();
             a.settings.Left = QString::number(IntMin);
             a.settings.Right = QString::number(IntMin);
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
    album.values.ThumbWidth = 1000;
    album.values.ThumbHeight = 1000;
    album.values.SpacingCols = 500;
    album.values.SpacingRows = 500;
    album.values.LabelHeight = 200;
    EXPECT_EQ(album.generate(), GenerateJob::Outcome::Finished) << album.logged.join('\n').toStdString();
    EXPECT_EQ(album.pages(), QStringList({QStringLiteral("jpg_a.htm"), QStringLiteral("myalbum.htm")}));
}

// Sizes the album file of someone else may hold: each photo that would need more than the render
// pass's memory budget is named in the report and left out, and the rest of the album is made,
// without the run ever holding the gigabytes those sizes once took.
TEST(ExtremeSettings, PicturesBeyondTheMemoryBudgetAreLeftOutByName)
{
    const Layout sizes[] = {
        {"thumbnails 40000 pixels wide",
         [](AlbumFixture &a) {
             a.values.ThumbWidth = 40000;
             a.values.ThumbHeight = 40000;
         },
         "its thumbnail of "},
        {"photos fitted into 60000 x 60000",
         [](AlbumFixture &a) {
             a.render.RemoteResize = 1;
             a.render.RemotePhotoWidth = 60000;
             a.render.RemotePhotoHeight = 60000;
             a.render.Resample = true;
         },
         "it would take"},
        {"photos at 100000 percent",
         [](AlbumFixture &a) {
             a.render.RemoteResize = 2;
             a.render.PhotoResizePercentage = 100000;
         },
         "it would take"},
    };
    for (const Layout &size : sizes) {
        SCOPED_TRACE(size.name);
        AlbumFixture album;
        album.addPhoto(QStringLiteral("a.jpg"), 96, 64);
        album.addPhoto(QStringLiteral("b.bmp"), 64, 96);
        size.set(album);
        // Where the budget is not kept, the gigabytes are refused rather than taken from the machine.
        const testsupport::AddressSpaceCeiling ceiling(3LL << 30);
        GenerateJob::Outcome outcome{};
        const qint64 grew = testsupport::peakMemoryGrowth([&] { outcome = album.generate(); });
        EXPECT_EQ(outcome, GenerateJob::Outcome::FinishedWithErrors);
        EXPECT_LT(grew, 300LL << 20);
        ASSERT_FALSE(album.logged.isEmpty());
        const QString report = album.logged.last();
        for (const char *photo : {"a.jpg", "b.bmp"}) {
            const QString line = album.photosFolder() + QLatin1String(photo) + QStringLiteral(" - ")
                                 + QLatin1String(size.box);
            EXPECT_TRUE(report.contains(line)) << report.toStdString();
        }
        EXPECT_TRUE(report.contains(QLatin1String("MB one photo may use")));
        // The index page is made, with no photo on it.
        EXPECT_EQ(album.pages(), QStringList{QStringLiteral("myalbum.htm")});
    }
}

TEST(ExtremeSettings, OnlyThePhotoBeyondTheBudgetIsLeftOut)
{
    AlbumFixture album;
    album.addPhoto(QStringLiteral("small.jpg"), 96, 64);
    album.addPhoto(QStringLiteral("large.jpg"), 960, 640);
    album.render.RemoteResize = 2;
    album.render.PhotoResizePercentage = 400; // 384 x 256 and 3840 x 2560
    album.generator->setMemoryBudget(16LL << 20);
    EXPECT_EQ(album.generate(), GenerateJob::Outcome::FinishedWithErrors);
    EXPECT_TRUE(QFileInfo::exists(album.outputFolder() + QStringLiteral("small.jpg")));
    EXPECT_FALSE(QFileInfo::exists(album.outputFolder() + QStringLiteral("large.jpg")));
    EXPECT_EQ(album.pages(), QStringList({QStringLiteral("jpg_small.htm"), QStringLiteral("myalbum.htm")}));
    ASSERT_FALSE(album.logged.isEmpty());
    // The need is the photo's route's own: the 3840 x 2560 picture made and its encoder, at least.
    const QString said = album.logged.last();
    const qsizetype at = said.indexOf(album.photosFolder() + QStringLiteral("large.jpg - it would take "));
    ASSERT_GE(at, 0) << said.toStdString();
    const QString rest = said.mid(at + album.photosFolder().size() + 26);
    EXPECT_GE(rest.section(QLatin1Char(' '), 0, 0).toInt(), 40) << said.toStdString();
    EXPECT_TRUE(rest.contains(QStringLiteral(" MB of memory to make, more than the 16 MB one photo may use")))
        << said.toStdString();
}

// A progressive photo is decoded into an image of all its coefficients, which its decoder holds to
// the end: a budget that fits everything else the photo takes but not that image refuses it.
TEST(ExtremeSettings, AProgressivePhotosCoefficientsCountAgainstTheBudget)
{
    AlbumFixture album;
    album.addPhoto(QStringLiteral("small.jpg"), 96, 64);
    const QString progressive = album.photosFolder() + QStringLiteral("progressive.jpg");
    album.addPhoto(QStringLiteral("progressive.jpg"), 96, 64);
    // Noise, so that the coefficients are many and the file large.
    QImage noise(3000, 2000, QImage::Format_RGB32);
    std::mt19937 random(3);
    for (int y = 0; y < noise.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(noise.scanLine(y));
        for (int x = 0; x < noise.width(); ++x)
            row[x] = 0xFF000000u | (random() & 0xFFFFFFu);
    }
    QImageWriter writer(progressive, "jpeg");
    writer.setQuality(95);
    writer.setProgressiveScanWrite(true);
    ASSERT_TRUE(writer.write(noise));
    constexpr qint64 MB = 1024 * 1024;
    const qint64 coefficients = picture::readJpegScanBufferBytes(progressive);
    ASSERT_GT(coefficients, 8 * MB);
    album.generator->setMemoryBudget(coefficients / MB * MB);
    EXPECT_EQ(album.generate(), GenerateJob::Outcome::FinishedWithErrors);
    EXPECT_TRUE(QFileInfo::exists(album.outputFolder() + QStringLiteral("small.jpg")));
    EXPECT_FALSE(QFileInfo::exists(album.outputFolder() + QStringLiteral("progressive.jpg")));
    ASSERT_FALSE(album.logged.isEmpty());
    EXPECT_TRUE(album.logged.last().contains(album.photosFolder() + QStringLiteral("progressive.jpg - it would take ")))
        << album.logged.last().toStdString();
}

} // namespace
