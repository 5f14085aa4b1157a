#include "platform/picture/formatreaders.h"
#include "platform/picture/jpegcodec.h"
#include "platform/picture/pictureloader.h"

#include "pspfixture.h"
#include "testpictures.h"
#include "tests/support/testfiles.h"

#include <QImageReader>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

using namespace picture;
using testsupport::readBytes;
using testsupport::writeBytes;

namespace {

using FormatReaders = PictureFolderTest;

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
    // -auto-orient: ImageMagick reads a Targa's rows in file order and only notes the origin the
    // header gives; -auto-orient then places them as every other reader does.
    QStringList readArgs{target + "[0]"};
    if (!c.readBack)
        readArgs = QStringList{source} + c.options;
    readArgs << "-auto-orient"
             << "-depth"
             << "8"
             << "rgb:-";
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
        {"grey.pcx", {"-colorspace", "Gray"}, 0},
    };
    for (const ImageMagickCase &c : cases)
        expectSameAsImageMagick(path("src.png"), path(c.name), c);
}

// The classic 16-colour layout (four 1-bit planes) and plain 1-bit files, which ImageMagick 6.9
// does not write: built by hand, every byte as a run of one.
QByteArray handMadePcx(int width, int height, int planes, const QList<QRgb> &palette,
                       const std::function<int(int, int)> &indexAt)
{
    const int bytesPerLine = (width + 15) / 16 * 2;
    QByteArray bytes(128, '\0');
    bytes[0] = 0x0A;
    bytes[1] = 5;
    bytes[2] = 1;
    bytes[3] = 1;
    bytes[8] = char(width - 1);
    bytes[10] = char(height - 1);
    for (int i = 0; i < palette.size(); ++i) {
        bytes[16 + i * 3] = char(qRed(palette[i]));
        bytes[17 + i * 3] = char(qGreen(palette[i]));
        bytes[18 + i * 3] = char(qBlue(palette[i]));
    }
    bytes[65] = char(planes);
    bytes[66] = char(bytesPerLine);
    for (int y = 0; y < height; ++y) {
        for (int p = 0; p < planes; ++p) {
            for (int b = 0; b < bytesPerLine; ++b) {
                int value = 0;
                for (int bit = 0; bit < 8; ++bit) {
                    const int x = b * 8 + bit;
                    if (x < width && (indexAt(x, y) >> p) & 1)
                        value |= 0x80 >> bit;
                }
                bytes += char(0xC1);
                bytes += char(value);
            }
        }
    }
    return bytes;
}

TEST_F(FormatReaders, PcxPlanesAndOneBitRead)
{
    QList<QRgb> ega;
    for (int i = 0; i < 16; ++i)
        ega << qRgb(i * 16, 255 - i * 16, (i * 53) % 256);
    auto pattern = [](int x, int y) { return (x + 3 * y) % 16; };
    const QImage planar = readPcx(handMadePcx(19, 5, 4, ega, pattern), "ega.pcx");
    ASSERT_EQ(planar.size(), QSize(19, 5));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 19; ++x)
            ASSERT_EQ(planar.pixel(x, y), ega[pattern(x, y)]) << x << "," << y;

    // A zeroed palette in a 1-bit file means black and white.
    auto checker = [](int x, int y) { return (x + y) % 2; };
    const QImage mono = readPcx(handMadePcx(9, 4, 1, {}, checker), "mono.pcx");
    EXPECT_EQ(mono.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(mono.pixel(1, 0), qRgb(255, 255, 255));
    EXPECT_EQ(mono.pixel(8, 3), qRgb(255, 255, 255));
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
    };
    for (const ImageMagickCase &c : cases)
        expectSameAsImageMagick(path("src.png"), path(c.name), c);
}

TEST_F(FormatReaders, PsdBitmapModeReads)
{
    // 10 x 2 pixels, one bit each, a set bit black; ImageMagick writes such files as grey.
    QByteArray bytes("8BPS\x00\x01", 6);
    bytes += QByteArray(6, '\0');
    bytes += QByteArray("\x00\x01"
                        "\x00\x00\x00\x02"
                        "\x00\x00\x00\x0A"
                        "\x00\x01"
                        "\x00\x00",
                        14);
    bytes += QByteArray(12, '\0');              // colour data, resources, layers: all empty
    bytes += QByteArray("\x00\x00", 2);         // raw
    bytes += QByteArray("\xA0\x40\x00\xC0", 4); // rows: 1010000001, 0000000011
    const QImage image = readPsd(bytes, "bitmap.psd");
    ASSERT_EQ(image.size(), QSize(10, 2));
    const char *rows[] = {"1010000001", "0000000011"};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(image.pixel(x, y), rows[y][x] == '1' ? qRgb(0, 0, 0) : qRgb(255, 255, 255)) << x << "," << y;
}

TEST_F(FormatReaders, TargaMadeByImageMagickReadsTheSame)
{
    if (!toolAvailable("convert"))
        GTEST_SKIP() << "ImageMagick not installed";
    ASSERT_TRUE(makeTestPicture(37, 23).save(path("src.png")));
    const ImageMagickCase cases[] = {
        {"raw.tga", {"-compress", "None"}, 0},      {"rle.tga", {"-compress", "RLE"}, 0},
        {"grey.tga", {"-colorspace", "Gray"}, 0},   {"palette.tga", {"-type", "Palette"}, 0},
        {"topdown.tga", {"-orient", "TopLeft"}, 0},
    };
    for (const ImageMagickCase &c : cases)
        expectSameAsImageMagick(path("src.png"), path(c.name), c);
    // ImageMagick 6 marks a Targa of a picture that has no orientation of its own as stored
    // bottom-up but writes its rows top-down, so that file is upside down for every reader that
    // follows the header (Qt's, netpbm's, ours). Only the top-down one is the source picture.
    EXPECT_EQ(maxChannelDifference(LoadPicture(path("topdown.tga")), makeTestPicture(37, 23)), 0);
}

// Targa of 24 bits per pixel: rows and columns stored in the order the descriptor's bits 5
// (top-down) and 4 (right-to-left) give; compressed as raw packets, the first of which runs on
// into the second stored row.
QByteArray handMadeTga(const QImage &picture, bool topDown, bool rightToLeft, bool rle)
{
    const int width = picture.width(), height = picture.height();
    QByteArray bytes(18, '\0');
    bytes[2] = char(rle ? 10 : 2);
    bytes[12] = char(width);
    bytes[14] = char(height);
    bytes[16] = 24;
    bytes[17] = char((topDown ? 0x20 : 0) | (rightToLeft ? 0x10 : 0));
    QByteArray stored;
    for (int row = 0; row < height; ++row) {
        const int y = topDown ? row : height - 1 - row;
        for (int col = 0; col < width; ++col) {
            const QRgb p = picture.pixel(rightToLeft ? width - 1 - col : col, y);
            stored += char(qBlue(p));
            stored += char(qGreen(p));
            stored += char(qRed(p));
        }
    }
    if (!rle)
        return bytes + stored;
    const int first = width + 1;
    bytes += char(first - 1);
    bytes += stored.left(first * 3);
    for (qsizetype at = first * 3; at < stored.size(); at += 3) {
        bytes += char(0);
        bytes += stored.mid(at, 3);
    }
    return bytes;
}

TEST_F(FormatReaders, TargaOriginBitsPlaceRowsAndColumns)
{
    // Every pixel differs, so any flip or mirror shows.
    QImage picture(5, 3, QImage::Format_RGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            picture.setPixel(x, y, qRgb(40 * x + 10, 90 * y + 20, 230 - 30 * x - 11 * y));
    const bool qtReadsTarga = QImageReader::supportedImageFormats().contains("tga");
    for (const bool rle : {false, true}) {
        for (const int descriptor : {0x00, 0x10, 0x20, 0x30}) {
            const bool topDown = descriptor & 0x20, rightToLeft = descriptor & 0x10;
            const QString name =
                QStringLiteral("origin%1%2.tga").arg(descriptor, 2, 16, QLatin1Char('0')).arg(rle ? "rle" : "");
            const QByteArray bytes = handMadeTga(picture, topDown, rightToLeft, rle);
            ASSERT_TRUE(writeBytes(path(name), bytes));
            EXPECT_EQ(maxChannelDifference(LoadPicture(path(name)), picture), 0) << name.toStdString();
            // Qt's reader takes only uncompressed files with the version 2 footer, and it ignores
            // bit 4 (so does netpbm's; ImageMagick's -auto-orient honours it, as we do).
            if (rle || rightToLeft || !qtReadsTarga)
                continue;
            ASSERT_TRUE(
                writeBytes(path("qt-" + name), bytes + QByteArray(8, '\0') + QByteArray("TRUEVISION-XFILE.", 18)));
            const QImage qt = QImageReader(path("qt-" + name), "tga").read().convertToFormat(QImage::Format_RGB32);
            EXPECT_EQ(maxChannelDifference(qt, picture), 0) << "Qt, " << name.toStdString();
        }
    }
}

TEST_F(FormatReaders, PspLayersAreComposedOverWhite)
{
    const PspFixture fixture = makeLayeredPsp();
    ASSERT_TRUE(writeBytes(path("layers.psp"), fixture.bytes));
    EXPECT_EQ(maxChannelDifference(LoadPicture(path("layers.psp")), fixture.expected), 0);
}

TEST_F(FormatReaders, PspVariantsRead)
{
    const PspFixture fixtures[] = {makeVersion5RlePsp(), makePalettePsp(), makeChannelCompositePsp(),
                                   makeJpegCompositePsp()};
    for (const PspFixture &f : fixtures) {
        ASSERT_TRUE(writeBytes(path(f.name), f.bytes));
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
        ASSERT_TRUE(writeBytes(path(c.name), c.bytes));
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

TEST_F(FormatReaders, PspWithEmptyDataIsAnError)
{
    for (const PspFixture &f : {makeEmptyJpegCompositePsp(), makeEmptyChannelPsp()})
        EXPECT_THROW(readPsp(f.bytes, f.name), PictureError) << f.name.toStdString();
}

// 69 bytes that claim an RGB picture of 16385 x 16386 in ZIP data: refused from its length
// alone, before any pixel is allocated or decompressed.
TEST_F(FormatReaders, ZipPsdClaimingMoreThanItsDataCanHoldIsRefusedEarly)
{
    auto be16 = [](int v) {
        const char bytes[] = {char(v >> 8), char(v)};
        return QByteArray(bytes, 2);
    };
    auto be32 = [&](qint64 v) { return be16(int(v >> 16) & 0xFFFF) + be16(int(v & 0xFFFF)); };
    for (int compression : {2, 3}) {
        QByteArray psd = "8BPS" + be16(1) + QByteArray(6, '\0') + be16(3) + be32(16386) + be32(16385) + be16(8)
                         + be16(3) + be32(0) + be32(0) + be32(0) + be16(compression);
        psd += QByteArray(69 - psd.size(), '\x78');
        ASSERT_EQ(psd.size(), 69);
        try {
            readPsd(psd, "claim.psd");
            ADD_FAILURE() << "read";
        } catch (const PictureError &e) {
            EXPECT_TRUE(e.reason().contains(QLatin1String("truncated"))) << e.what();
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
        {readBytes(path("a.pcx")), readPcx},        {readBytes(path("a.psd")), readPsd},
        {readBytes(path("a.tga")), readTga},        {makeLayeredPsp().bytes, readPsp},
        {makeVersion5RlePsp().bytes, readPsp},      {makePalettePsp().bytes, readPsp},
        {makeChannelCompositePsp().bytes, readPsp},
    };
    QRandomGenerator random(20261212);
    // PICTURE_FUZZ_ROUNDS raises the count for a longer run under the sanitizers.
    const int rounds = qEnvironmentVariableIsSet("PICTURE_FUZZ_ROUNDS")
                           ? qEnvironmentVariableIntValue("PICTURE_FUZZ_ROUNDS")
                           : 300;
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
