/*
 * Checks the picture loader against files written into each test's temporary folder: which
 * extensions it accepts, that every format comes out as opaque RGB32, that the size read from a
 * header matches the decoded size, how failures are reported, and that JPEG and TIFF orientation
 * tags turn the result. Files come from Qt's writers, the JPEG codec, the hand-built PSP fixture
 * and, when ImageMagick's convert is on the path, converted copies; tests that need a missing tool
 * are skipped or shrink their list of cases.
 */
#include "platform/picture/pictureloader.h"

#include "platform/picture/jpegcodec.h"
#include "pspfixture.h"
#include "testpictures.h"
#include "tests/support/orientedjpeg.h"
#include "tests/support/testfiles.h"

#include <QImageWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace picture;
using testsupport::writeBytes;

namespace {

using PictureLoader = PictureFolderTest;

// The list is compared in order, so adding or reordering an extension changes this expectation
// too.
TEST_F(PictureLoader, PhotoExtensionsAreTheListsElevenInOrder)
{
    EXPECT_EQ(PhotoExtensions(),
              QStringList({".jpg", ".jpeg", ".jpe", ".gif", ".bmp", ".png", ".tif", ".psp", ".pcx", ".psd", ".tga"}));
    // Each extension is tried upper-cased, so canLoadPicture has to match without regard to case;
    // a name with no dot is refused like an unknown type.
    for (const QString &ext : PhotoExtensions())
        EXPECT_TRUE(canLoadPicture("photo" + ext.toUpper())) << ext.toStdString();
    EXPECT_FALSE(canLoadPicture("notes.txt"));
    EXPECT_FALSE(canLoadPicture("noextension"));
}

TEST_F(PictureLoader, QtFormatsLoadAsOpaqueRgb32)
{
    const QImage original = makeTestPicture(21, 13);
    struct Case
    {
        const char *name;
        const char *format;
    };
    // Upper-case names: the extension is matched without regard to case.
    const Case cases[] = {{"a.BMP", "BMP"}, {"a.Png", "PNG"}, {"a.TIF", "TIFF"}, {"b.tiff", "TIFF"}};
    for (const Case &c : cases) {
        ASSERT_TRUE(original.save(path(c.name), c.format)) << c.name;
        // Lossless formats have to come back exactly, a maximum channel difference of 0, not
        // merely close.
        const QImage loaded = LoadPicture(path(c.name));
        EXPECT_EQ(loaded.format(), QImage::Format_RGB32) << c.name;
        EXPECT_EQ(maxChannelDifference(loaded, original), 0) << c.name;
    }
}

// The size a generation budgets a photo by comes from the header alone, for every reader.
TEST_F(PictureLoader, SizeFromTheHeaderIsTheSizeLoaded)
{
    const QImage original = makeTestPicture(21, 13);
    ASSERT_TRUE(original.save(path("a.bmp"), "BMP"));
    ASSERT_TRUE(original.save(path("a.png"), "PNG"));
    writeJpeg(original, path("a.jpg"), 90);
    ASSERT_TRUE(writeBytes(path("a.psp"), makeLayeredPsp().bytes));
    QStringList names = {"a.bmp", "a.png", "a.jpg", "a.psp"};
    // PCX, PSD and TGA are added only when convert can make them from the PNG; otherwise the check
    // runs on the four formats written above.
    if (toolAvailable("convert")) {
        for (const char *name : {"a.pcx", "a.psd", "a.tga"}) {
            ASSERT_TRUE(runTool("convert", {path("a.png"), path(name)}).has_value()) << name;
            names << name;
        }
    }
    for (const QString &name : names)
        EXPECT_EQ(ReadPictureSize(path(name)), LoadPicture(path(name)).size()) << name.toStdString();
    // A missing file has to throw rather than give an empty size.
    EXPECT_THROW(ReadPictureSize(path("missing.png")), PictureError);
    EXPECT_THROW(ReadPictureSize(QStringLiteral(TEST_SOURCE_DIR "/fixtures/huge-canvas.psp")), PictureError);
}

TEST_F(PictureLoader, GifGivesItsFirstFrameAndTransparencyBecomesWhite)
{
    if (!toolAvailable("convert"))
        GTEST_SKIP() << "ImageMagick not installed";
    // Two frames: red then blue; the first is the picture.
    ASSERT_TRUE(runTool("convert", {"-size", "6x4", "xc:red", "xc:blue", path("anim.gif")}).has_value());
    const QImage first = LoadPicture(path("anim.gif"));
    ASSERT_EQ(first.size(), QSize(6, 4));
    EXPECT_EQ(first.pixel(3, 2), qRgb(255, 0, 0));

    // Transparent black around one opaque blue pixel: if alpha were simply dropped the corner
    // would read black, so white at (0, 0) shows the loader lays the picture over white.
    QImage clear(5, 5, QImage::Format_ARGB32);
    clear.fill(qRgba(0, 0, 0, 0));
    clear.setPixel(2, 2, qRgba(0, 0, 255, 255));
    ASSERT_TRUE(clear.save(path("clear.png")));
    const QImage flat = LoadPicture(path("clear.png"));
    EXPECT_EQ(flat.format(), QImage::Format_RGB32);
    EXPECT_EQ(flat.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(flat.pixel(2, 2), qRgb(0, 0, 255));
}

TEST_F(PictureLoader, JpegGoesThroughOurDecoder)
{
    writeJpeg(makeTestPicture(30, 20), path("x.JPE"), 90);
    EXPECT_EQ(LoadPicture(path("x.JPE")), readJpeg(path("x.JPE")));
}

TEST_F(PictureLoader, BrokenOrUnknownFilesThrowNamingTheFile)
{
    // missing.png is never written, each broken name gets the same ten bytes, a PNG signature cut
    // short, whatever its extension, and notes.txt is not a picture type.
    const QStringList names = {"missing.png", "broken.png", "broken.bmp", "broken.gif", "broken.tif", "notes.txt"};
    for (const QString &name : names) {
        if (name.startsWith("broken")) {
            ASSERT_TRUE(writeBytes(path(name), QByteArray("\x89PNG\r\n\x1a\nxx", 10)));
        }
        try {
            LoadPicture(path(name));
            // Reaching this line means no exception was thrown; the catch checks that the error
            // carries the full path and a non-empty reason.
            ADD_FAILURE() << name.toStdString() << " loaded";
        } catch (const PictureError &e) {
            EXPECT_EQ(e.fileName(), path(name));
            EXPECT_FALSE(e.reason().isEmpty());
        }
    }
}

// Compares the four corner colours within the tolerance of near(), since JPEG decoding is not
// exact, after checking the picture has the stored size or, when the orientation turns it
// sideways, that size transposed.
void ExpectCorners(const QImage &picture, const testsupport::QuarterCorners &c, QSize stored, const std::string &what)
{
    using testsupport::cornerColour;
    using testsupport::near;
    ASSERT_EQ(picture.size(), c.sideways ? stored.transposed() : stored) << what;
    EXPECT_TRUE(near(cornerColour(picture, false, false), c.topLeft)) << what << " top left";
    EXPECT_TRUE(near(cornerColour(picture, true, false), c.topRight)) << what << " top right";
    EXPECT_TRUE(near(cornerColour(picture, false, true), c.bottomLeft)) << what << " bottom left";
    EXPECT_TRUE(near(cornerColour(picture, true, true), c.bottomRight)) << what << " bottom right";
}

// A camera's portrait photo is stored sideways with a tag that says how to turn it; every way of
// loading it gives the picture the camera meant, in both byte orders cameras write.
TEST_F(PictureLoader, JpegComesOutTurnedAsItsOrientationTagAsks)
{
    const QSize stored(64, 32);
    const QByteArray plain = encodeJpeg(testsupport::quarterPicture(stored.width(), stored.height()), 95);
    for (const testsupport::QuarterCorners &c : testsupport::kQuarterCorners) {
        // Each orientation is written in both Exif byte orders, so the tag reader has to honour
        // the byte order the file declares.
        for (const bool bigEndian : {false, true}) {
            const std::string what = "orientation " + std::to_string(c.orientation)
                                     + (bigEndian ? " (Motorola)" : " (Intel)");
            const QString file = path(QStringLiteral("o%1%2.jpg").arg(c.orientation).arg(bigEndian));
            ASSERT_TRUE(writeBytes(file, testsupport::withExifOrientation(plain, c.orientation, bigEndian)));
            ExpectCorners(LoadPicture(file), c, stored, what);
            EXPECT_EQ(ReadPictureSize(file), c.sideways ? stored.transposed() : stored) << what;
            // The QSize(4, 4) request below is expected to decode at one eighth, 64 x 32 becoming
            // 8 x 4 (4 x 8 when sideways), while full still receives the oriented full size.
            QSize full;
            // Decoded at an eighth of its size, as the thumbnails are.
            const QImage small = LoadPictureForSize(file, QSize(4, 4), &full);
            EXPECT_EQ(full, c.sideways ? stored.transposed() : stored) << what;
            ExpectCorners(small, c, stored / 8, what + " at 1/8");
        }
    }
}

TEST_F(PictureLoader, TiffComesOutTurnedAsItsOrientationAsks)
{
    const QSize stored(64, 32);
    const QString file = path("turned.tif");
    QImageWriter writer(file, "tiff");
    if (!writer.supportsOption(QImageIOHandler::ImageTransformation))
        GTEST_SKIP() << "Qt's TIFF writer cannot record an orientation";
    // Rotate90 is expected to read like Exif orientation 6, so the corners are checked against
    // quarterCorners(6) and the header size is the transposed 32 x 64.
    writer.setTransformation(QImageIOHandler::TransformationRotate90);
    ASSERT_TRUE(writer.write(testsupport::quarterPicture(stored.width(), stored.height())));
    ExpectCorners(LoadPicture(file), testsupport::quarterCorners(6), stored, "TIFF");
    EXPECT_EQ(ReadPictureSize(file), stored.transposed());
}

} // namespace
