// Small crafted files whose headers ask for pictures of a gigabyte and more (fixtures/README.md):
// every reader refuses them with the reason, before it allocates or fills the picture.
#include "platform/picture/jpegcodec.h"
#include "platform/picture/pictureloader.h"
#include "tests/support/memoryuse.h"

#include <QString>

#include <gtest/gtest.h>

#include <functional>

using namespace picture;

namespace {

QString fixture(const char *name)
{
    return QStringLiteral(TEST_SOURCE_DIR "/fixtures/") + QLatin1String(name);
}

// What reading a picture may hold at most here: the crafted files ask for 0.8 to 2.5 GB.
constexpr qint64 MostMemory = 200LL * 1024 * 1024;

struct Crafted
{
    const char *file;
    const char *reason;
    bool sizeRefused; // the size query refuses it too: the fault is before the pixels
};

const Crafted CraftedFiles[] = {
    {"unknown-compression.psd", "Unknown Photoshop compression 7", true},
    {"huge-canvas.psp", "too short to hold a picture of 16387 x 16385", true},
    {"wrong-size-composite.pspimage", "too short to hold a picture of 9500 x 22528", false},
    {"tall-baseline.jpg", "too short to hold a picture of 9500 x 22528", true},
    {"tall-progressive.jpg", "too short to hold a picture of 9500 x 22528", true},
    {"tall-grey.jpg", "too short to hold a picture of 9500 x 22528", true},
    {"tall-truncated.jpg", "too short to hold a picture of 9500 x 22528", true},
    {"ac-first.jpg", "does not begin with a DC scan", true},
};

void expectRefused(const Crafted &c, const std::function<void()> &read, const char *how)
{
    const qint64 grew = testsupport::peakMemoryGrowth([&] {
        try {
            read();
            ADD_FAILURE() << c.file << " read by " << how;
        } catch (const PictureError &e) {
            EXPECT_TRUE(e.reason().contains(QLatin1String(c.reason))) << c.file << " by " << how << ": " << e.what();
        }
    });
    EXPECT_LT(grew, MostMemory) << c.file << " by " << how << " took " << grew / (1024 * 1024) << " MB";
}

TEST(CraftedHeaders, AreRefusedBeforeThePictureIsAllocated)
{
    for (const Crafted &c : CraftedFiles) {
        const QString path = fixture(c.file);
        expectRefused(
            c, [&] { LoadPicture(path); }, "LoadPicture");
        if (c.sizeRefused)
            expectRefused(
                c, [&] { ReadPictureSize(path); }, "ReadPictureSize");
        if (!path.endsWith(QLatin1String(".jpg")))
            continue;
        expectRefused(
            c, [&] { readJpegRows(path, [](const uchar *, qsizetype, int, int) {}); }, "readJpegRows");
        expectRefused(
            c, [&] { LoadPictureForSize(path, QSize(100, 100)); }, "LoadPictureForSize");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        expectRefused(
            c, [&] { decodeJpeg(bytes, path); }, "decodeJpeg");
        expectRefused(
            c, [&] { readJpegScanBufferBytes(path); }, "readJpegScanBufferBytes");
    }
}

// The checks refuse only what the file cannot hold: the real pictures the crafted ones were cut
// from still read, however far they compress.
TEST(CraftedHeaders, FlatPicturesAtTheirBestCompressionStillRead)
{
    QImage flat(2048, 1536, QImage::Format_RGB32);
    flat.fill(qRgb(90, 90, 90));
    for (int quality : {0, 50}) {
        const QByteArray jpeg = encodeJpeg(flat, quality);
        EXPECT_EQ(decodeJpeg(jpeg).size(), flat.size()) << quality << ": " << jpeg.size() << " bytes";
    }
}

} // namespace
