// Sizes beyond what the preferences allow, as an album file or template made elsewhere may hold
// them: the generator does not run away with memory; it leaves out by name what it cannot make.
// The layout numbers of the page plan are tried in pageplan_test.cpp.
#include "albumfixture.h"

#include "platform/picture/jpegcodec.h"
#include "tests/support/memoryuse.h"

#include <QDir>
#include <QImageWriter>

#include <gtest/gtest.h>

#include <functional>
#include <random>

using namespace document;
using namespace generate;

namespace {

// One photo, a layout from elsewhere, and what the run must say about it.
struct Layout
{
    const char *name;
    std::function<void(AlbumFixture &)> set;
    const char *box; // the message the run ends with
};

// Sizes the album file of someone else may hold: each photo that would need more than the render
// pass's memory budget is named in the report and left out, and the rest of the album is made,
// without the run ever holding the gigabytes those sizes once took.
TEST(ExtremeSettings, PicturesBeyondTheMemoryBudgetAreLeftOutByName)
{
    const Layout sizes[] = {
        {"thumbnails 40000 pixels wide",
         [](AlbumFixture &a) {
             a.values.mirrors.ThumbWidth = 40000;
             a.values.mirrors.ThumbHeight = 40000;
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
    album.generator->setOnePhotoLimit(16LL << 20);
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
    album.generator->setOnePhotoLimit(coefficients / MB * MB);
    EXPECT_EQ(album.generate(), GenerateJob::Outcome::FinishedWithErrors);
    EXPECT_TRUE(QFileInfo::exists(album.outputFolder() + QStringLiteral("small.jpg")));
    EXPECT_FALSE(QFileInfo::exists(album.outputFolder() + QStringLiteral("progressive.jpg")));
    ASSERT_FALSE(album.logged.isEmpty());
    EXPECT_TRUE(album.logged.last().contains(album.photosFolder() + QStringLiteral("progressive.jpg - it would take ")))
        << album.logged.last().toStdString();
}

} // namespace
