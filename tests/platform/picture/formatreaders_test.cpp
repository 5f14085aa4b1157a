#include "platform/picture/formatreaders.h"
#include "platform/picture/jpegcodec.h"
#include "platform/picture/pictureloader.h"

#include "pspfixture.h"
#include "testpictures.h"

#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace picture;

namespace {

class FormatReaders : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString path(const QString &name) const { return dir.filePath(name); }
};

struct ImageMagickCase
{
    const char *name;
    QStringList options;
    int tolerance;
    // ImageMagick 6.9 cannot read back the indexed PSD it writes; the picture it wrote is then
    // taken from the same conversion straight to raw pixels.
    bool readBack = true;
};

// ImageMagick writes each fixture from the same picture; our reader must give the pixels that
// ImageMagick itself reads back from that file.
void expectSameAsImageMagick(const QString &source, const QString &target, const ImageMagickCase &c)
{
    QStringList args{source};
    args << c.options << target;
    ASSERT_TRUE(runTool("convert", args).has_value()) << c.name;
    const QImage ours = LoadPicture(target);
    // "[0]": ImageMagick reads a layered PSD as the composite followed by its layers.
    // -auto-orient: ImageMagick keeps a bottom-up Targa's rows in file order unless asked.
    QStringList readArgs{target + "[0]"};
    if (!c.readBack)
        readArgs = QStringList{source} + c.options;
    readArgs << "-auto-orient" << "-depth" << "8" << "rgb:-";
    const auto raw = runTool("convert", readArgs);
    ASSERT_TRUE(raw.has_value()) << c.name;
    const QImage theirs = fromRawRgb(*raw, ours.width(), ours.height());
    ASSERT_FALSE(theirs.isNull()) << c.name << ": size differs from ImageMagick's";
    EXPECT_EQ(ours.format(), QImage::Format_RGB32);
    EXPECT_LE(maxChannelDifference(ours, theirs), c.tolerance) << c.name;
}

TEST_F(FormatReaders, PcxMadeByImageMagickReadsTheSame)
{
    if (!toolAvailable("convert"))
        GTEST_SKIP() << "ImageMagick not installed";
    ASSERT_TRUE(makeTestPicture(37, 23).save(path("src.png")));
    const ImageMagickCase cases[] = {
        {"truecolour.pcx", {"-type", "TrueColor"}, 0},
        {"palette256.pcx", {"-colors", "200"}, 0},
        {"palette16.pcx", {"-colors", "16"}, 0},
        {"bilevel.pcx", {"-type", "Bilevel"}, 0},
        {"grey.pcx", {"-colorspace", "Gray"}, 0},
    };
    for (const ImageMagickCase &c : cases)
        expectSameAsImageMagick(path("src.png"), path(c.name), c);
}

TEST_F(FormatReaders, PsdMadeByImageMagickReadsTheSame)
{
    if (!toolAvailable("convert"))
        GTEST_SKIP() << "ImageMagick not installed";
    ASSERT_TRUE(makeTestPicture(37, 23).save(path("src.png")));
    const ImageMagickCase cases[] = {
        {"rgb-rle.psd", {"-compress", "RLE"}, 0},
        {"rgb-raw.psd", {"-compress", "None"}, 0},
        {"rgb-zip.psd", {"-compress", "Zip"}, 0},
        {"indexed.psd", {"-colors", "50"}, 1, false}, // the palette in memory has 16-bit colours
        {"grey.psd", {"-colorspace", "Gray"}, 0},
        {"cmyk.psd", {"-colorspace", "CMYK"}, 1},
        {"deep.psd", {"-depth", "16"}, 0},
        {"bilevel.psd", {"-type", "Bilevel"}, 0},
    };
    for (const ImageMagickCase &c : cases)
        expectSameAsImageMagick(path("src.png"), path(c.name), c);
}

TEST_F(FormatReaders, TargaMadeByImageMagickReadsTheSame)
{
    if (!toolAvailable("convert"))
        GTEST_SKIP() << "ImageMagick not installed";
    ASSERT_TRUE(makeTestPicture(37, 23).save(path("src.png")));
    const ImageMagickCase cases[] = {
        {"raw.tga", {"-compress", "None"}, 0},
        {"rle.tga", {"-compress", "RLE"}, 0},
        {"grey.tga", {"-colorspace", "Gray"}, 0},
        {"palette.tga", {"-type", "Palette"}, 0},
        {"topdown.tga", {"-orient", "TopLeft"}, 0},
    };
    for (const ImageMagickCase &c : cases)
        expectSameAsImageMagick(path("src.png"), path(c.name), c);
}

TEST_F(FormatReaders, PspLayersAreComposedOverWhite)
{
    const PspFixture fixture = makeLayeredPsp();
    writeBytes(path("layers.psp"), fixture.bytes);
    EXPECT_EQ(maxChannelDifference(LoadPicture(path("layers.psp")), fixture.expected), 0);
}

TEST_F(FormatReaders, PspVariantsRead)
{
    const PspFixture fixtures[] = {makeVersion5RlePsp(), makePalettePsp(), makeChannelCompositePsp(),
                                   makeJpegCompositePsp()};
    for (const PspFixture &f : fixtures) {
        writeBytes(path(f.name), f.bytes);
        EXPECT_EQ(maxChannelDifference(LoadPicture(path(f.name)), f.expected), 0) << f.name.toStdString();
    }
}

QByteArray withBytes(QByteArray bytes, qsizetype at, const QByteArray &patch)
{
    bytes.replace(at, patch.size(), patch);
    return bytes;
}

struct BrokenCase
{
    const char *name;
    QByteArray bytes;
    const char *reason; // part of the message, empty for any
};

TEST_F(FormatReaders, BrokenFilesGiveAClearError)
{
    if (!toolAvailable("convert"))
        GTEST_SKIP() << "ImageMagick not installed";
    ASSERT_TRUE(makeTestPicture(37, 23).save(path("src.png")));
    for (const char *name : {"good.pcx", "good.psd", "good.tga"})
        ASSERT_TRUE(runTool("convert", {path("src.png"), path(name)}).has_value());
    const QByteArray pcx = readBytes(path("good.pcx")), psd = readBytes(path("good.psd")),
                     tga = readBytes(path("good.tga")), psp = makeLayeredPsp().bytes;
    const char *truncatedReason = "truncated";
    const BrokenCase cases[] = {
        {"empty.pcx", {}, truncatedReason},
        {"text.pcx", "not a picture at all, only text", "Not a PCX"},
        {"half.pcx", pcx.left(pcx.size() / 2), truncatedReason},
        {"header.pcx", pcx.left(128), truncatedReason},
        {"bounds.pcx", withBytes(pcx, 4, QByteArray("\xFF\x00", 2)), "bounds"},
        {"huge.pcx", withBytes(pcx, 8, QByteArray("\xFF\xFF\xFF\xFF", 4)), "size"},
        {"planes.pcx", withBytes(pcx, 65, QByteArray("\x07", 1)), "Unsupported"},
        {"empty.psd", {}, ""},
        {"text.psd", "not a picture at all, only text", "Not a Photoshop"},
        {"half.psd", psd.left(psd.size() / 2), truncatedReason},
        {"header.psd", psd.left(26), truncatedReason},
        {"huge.psd", withBytes(psd, 14, QByteArray("\x00\x01\x00\x00\x00\x01\x00\x00", 8)), "size"},
        // 20000 x 20000 claimed by a file of a few kilobytes: refused before allocating.
        {"claim.psd", withBytes(psd, 14, QByteArray("\x00\x00\x4E\x20\x00\x00\x4E\x20", 8)), truncatedReason},
        {"lab.psd", withBytes(psd, 24, QByteArray("\x00\x09", 2)), "Unsupported"},
        {"channels.psd", withBytes(psd, 12, QByteArray("\x00\x00", 2)), "channel"},
        {"empty.tga", {}, truncatedReason},
        {"type.tga", withBytes(tga, 2, QByteArray("\x05", 1)), "type"},
        {"half.tga", tga.left(tga.size() / 2), truncatedReason},
        {"claim.tga", withBytes(tga, 12, QByteArray("\x20\x4E\x20\x4E", 4)), truncatedReason},
        {"nopixels.tga", withBytes(tga, 12, QByteArray("\x00\x00", 2)), "without pixels"},
        {"empty.psp", {}, "Not a Paint Shop Pro"},
        {"text.psp", "not a picture at all, only text", "Not a Paint Shop Pro"},
        {"half.psp", psp.left(psp.size() / 2), ""},
        {"header.psp", psp.left(36), "image attributes"},
        {"huge.psp", withBytes(psp, 36 + 10 + 4, QByteArray("\x40\x9C\x00\x00", 4)), "size"},
    };
    for (const BrokenCase &c : cases) {
        writeBytes(path(c.name), c.bytes);
        try {
            LoadPicture(path(c.name));
            ADD_FAILURE() << c.name << " loaded";
        } catch (const PictureError &e) {
            EXPECT_EQ(e.fileName(), path(c.name)) << c.name;
            EXPECT_TRUE(e.reason().contains(QLatin1String(c.reason), Qt::CaseInsensitive))
                << c.name << ": " << e.what();
        }
    }
}

TEST_F(FormatReaders, EveryTruncationOfAPspFileIsAnError)
{
    const QByteArray psp = makeLayeredPsp().bytes;
    for (qsizetype length = 0; length < psp.size(); ++length)
        EXPECT_THROW(readPsp(psp.left(length), "cut.psp"), PictureError) << length;
}

// Damaged files: every outcome but a crash or a hang is acceptable.
TEST_F(FormatReaders, RandomDamageNeverCrashes)
{
    if (!toolAvailable("convert"))
        GTEST_SKIP() << "ImageMagick not installed";
    ASSERT_TRUE(makeTestPicture(37, 23).save(path("src.png")));
    ASSERT_TRUE(runTool("convert", {path("src.png"), "-colors", "16", path("a.pcx")}).has_value());
    ASSERT_TRUE(runTool("convert", {path("src.png"), path("a.psd")}).has_value());
    ASSERT_TRUE(runTool("convert", {path("src.png"), "-compress", "RLE", path("a.tga")}).has_value());
    using Reader = QImage (*)(const QByteArray &, const QString &);
    const std::pair<QByteArray, Reader> samples[] = {
        {readBytes(path("a.pcx")), readPcx},
        {readBytes(path("a.psd")), readPsd},
        {readBytes(path("a.tga")), readTga},
        {makeLayeredPsp().bytes, readPsp},
        {makeVersion5RlePsp().bytes, readPsp},
        {makePalettePsp().bytes, readPsp},
        {makeChannelCompositePsp().bytes, readPsp},
    };
    QRandomGenerator random(20261212);
    // PICTURE_FUZZ_ROUNDS raises the count for a longer run under the sanitizers.
    const int rounds = qEnvironmentVariableIsSet("PICTURE_FUZZ_ROUNDS") ? qEnvironmentVariableIntValue("PICTURE_FUZZ_ROUNDS") : 300;
    for (const auto &[good, reader] : samples) {
        for (int round = 0; round < rounds; ++round) {
            QByteArray bytes = good;
            const int changes = 1 + random.bounded(4);
            for (int i = 0; i < changes; ++i)
                bytes[random.bounded(int(bytes.size()))] = char(random.bounded(256));
            try {
                const QImage image = reader(bytes, "damaged");
                EXPECT_EQ(image.format(), QImage::Format_RGB32);
            } catch (const PictureError &) {
            }
        }
    }
}

} // namespace
