#include "platform/picture/jpegcodec.h"
#include "platform/picture/jpegcoefficients.h"

#include "testpictures.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include <gtest/gtest.h>

using namespace picture;
using testsupport::readBytes;
using testsupport::writeBytes;

namespace {

using JpegCodec = PictureFolderTest;

// Every pixel's fourth byte must be 0xFF for Format_RGB32.
bool allOpaque(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(row[x]) != 255)
                return false;
    }
    return true;
}

TEST_F(JpegCodec, RoundTripKeepsSizeAndPixels)
{
    const QImage original = makeTestPicture(67, 45);
    writeJpeg(original, path("a.jpg"), 95);
    EXPECT_EQ(readJpegSize(path("a.jpg")), QSize(67, 45));
    const QImage decoded = readJpeg(path("a.jpg"));
    ASSERT_EQ(decoded.format(), QImage::Format_RGB32);
    EXPECT_TRUE(allOpaque(decoded));
    // Chroma subsampling blurs the hard colour edges; the gradients stay close.
    const int diff = maxChannelDifference(original, decoded);
    EXPECT_GE(diff, 0);
    EXPECT_LE(diff, 80);
    // The flat grey corner comes back almost exactly.
    EXPECT_LE(maxChannelDifference(original.copy(40, 30, 20, 12), decoded.copy(40, 30, 20, 12)), 6);
}

TEST_F(JpegCodec, DjpegReadsOurFileToTheSamePixels)
{
    if (!toolAvailable("djpeg"))
        GTEST_SKIP() << "djpeg not installed";
    writeJpeg(makeTestPicture(50, 33), path("b.jpg"), 80);
    for (int denominator : {1, 2, 4, 8}) {
        const auto ppm = runTool("djpeg", {"-scale", QStringLiteral("1/%1").arg(denominator), "-ppm", path("b.jpg")});
        ASSERT_TRUE(ppm.has_value()) << denominator;
        const QImage theirs = parsePnm(*ppm);
        const QImage ours = readJpeg(path("b.jpg"), denominator);
        EXPECT_EQ(ours.size(), jpegScaledSize(QSize(50, 33), denominator));
        EXPECT_EQ(maxChannelDifference(ours, theirs), 0) << "scale 1/" << denominator;
    }
}

// A file of several scans is decoded through a packed coefficient image: every kind of scan
// script must still give libjpeg's own pixels (djpeg keeps the plain image), and the decoder's
// memory estimate must hold what the packing took.
TEST_F(JpegCodec, FilesOfSeveralScansDecodeToDjpegsPixels)
{
    if (!toolAvailable("djpeg") || !toolAvailable("cjpeg") || !toolAvailable("convert"))
        GTEST_SKIP() << "djpeg, cjpeg or convert not installed";
    // Photo-like detail at an odd size, so that the edge blocks are partial.
    ASSERT_TRUE(
        runTool("convert", {"-size", "1001x755", "-seed", "7", "plasma:fractal", "-blur", "0x1", path("src.ppm")})
            .has_value());
    ASSERT_TRUE(writeBytes(path("scans.txt"), "0: 0 0 0 0; 0: 1 63 0 0;\n")); // one DC scan, one AC scan
    struct Case
    {
        const char *name;
        QStringList options;
    };
    const Case cases[] = {
        {"444.jpg", {"-progressive", "-sample", "1x1", "-quality", "92"}},
        {"420.jpg", {"-progressive", "-quality", "85"}},
        {"422-restarts.jpg", {"-progressive", "-sample", "2x1", "-restart", "1"}},
        {"gray.jpg", {"-progressive", "-grayscale", "-quality", "97"}},
        {"q100.jpg", {"-progressive", "-sample", "1x1", "-quality", "100"}},
        {"arithmetic.jpg", {"-progressive", "-arithmetic"}},
        {"sequential-scans.jpg", {"-grayscale", "-scans", path("scans.txt")}},
    };
    for (const Case &c : cases) {
        QStringList args = c.options;
        args << "-outfile" << path(c.name) << path("src.ppm");
        ASSERT_TRUE(runTool("cjpeg", args).has_value()) << c.name;
        const auto ppm = runTool("djpeg", {"-ppm", path(c.name)});
        ASSERT_TRUE(ppm.has_value()) << c.name;
        const QImage theirs = parsePnm(*ppm).convertToFormat(QImage::Format_RGB32);
        const QImage ours = readJpeg(path(c.name));
        ASSERT_EQ(ours.size(), theirs.size()) << c.name;
        EXPECT_EQ(maxChannelDifference(ours, theirs), 0) << c.name;
        EXPECT_EQ(decodeJpeg(readBytes(path(c.name)), c.name), ours) << c.name;
        // libjpeg's own image: 128 bytes a block. The packed one is smaller, unless the file
        // has room for more nonzero coefficients than that (quality 100) or codes them arithmetically.
        const qint64 plain444 = 3 * qint64((1001 + 7) / 8) * ((755 + 7) / 8) * 128;
        const qint64 estimate = readJpegScanBufferBytes(path(c.name));
        if (QByteArray(c.name) == "444.jpg") {
            EXPECT_LT(estimate, plain444 * 2 / 3);
        } else if (QByteArray(c.name) == "q100.jpg") {
            EXPECT_EQ(estimate, plain444);
        }
        EXPECT_GT(estimate, 0) << c.name;
    }
    // A photo large and detailed enough that its packed rows outgrow their places scan by scan and
    // are moved together again while it decodes.
    QImage large = makeTestPicture(2400, 1800);
    std::mt19937 grain(5);
    for (int y = 0; y < large.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(large.scanLine(y));
        for (int x = 0; x < large.width(); ++x) {
            const int n = int(grain() % 13) - 6;
            row[x] = qRgb(std::clamp(qRed(row[x]) + n, 0, 255), std::clamp(qGreen(row[x]) - n, 0, 255),
                          std::clamp(qBlue(row[x]) + n, 0, 255));
        }
    }
    ASSERT_TRUE(large.save(path("large.ppm"), "PPM"));
    ASSERT_TRUE(runTool("cjpeg", {"-progressive", "-sample", "1x1", "-quality", "95", "-outfile", path("large.jpg"),
                                  path("large.ppm")})
                    .has_value());
    const auto largePpm = runTool("djpeg", {"-ppm", path("large.jpg")});
    ASSERT_TRUE(largePpm.has_value());
    EXPECT_EQ(
        maxChannelDifference(readJpeg(path("large.jpg")), parsePnm(*largePpm).convertToFormat(QImage::Format_RGB32)),
        0);

    // Grey blocks a few pixels off mid-grey, some beside blocks of detail: the first scan's DC
    // values of a third of them are zero, which the refinement of the DC values makes 1, in rows
    // of blocks with nothing else and in rows already holding the detail's coefficients.
    QImage flat(640, 480, QImage::Format_RGB32);
    std::mt19937 dither(9);
    for (int y = 0; y < flat.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(flat.scanLine(y));
        for (int x = 0; x < flat.width(); ++x) {
            const int block = (y / 8) * 80 + x / 8;
            const bool detail = (y / 8) % 3 == 0 && block % 7 == 0;
            const int v = detail ? int(dither() % 256) : 128 + ((y % 8) * 8 + x % 8 < 8 * (block % 3) ? 1 : 0);
            row[x] = qRgb(v, v, v);
        }
    }
    ASSERT_TRUE(flat.save(path("flat.ppm"), "PPM"));
    ASSERT_TRUE(runTool("cjpeg", {"-progressive", "-sample", "1x1", "-quality", "100", "-outfile", path("flat.jpg"),
                                  path("flat.ppm")})
                    .has_value());
    EXPECT_LT(readJpegScanBufferBytes(path("flat.jpg")), 3 * 80 * 60 * 128) << "the coefficients are packed";
    const auto flatPpm = runTool("djpeg", {"-ppm", path("flat.jpg")});
    ASSERT_TRUE(flatPpm.has_value());
    EXPECT_EQ(
        maxChannelDifference(readJpeg(path("flat.jpg")), parsePnm(*flatPpm).convertToFormat(QImage::Format_RGB32)), 0);

    // A file that ends after its first scans: libjpeg smooths the blocks from what it has, reading
    // the rows around each one.
    const QByteArray whole = readBytes(path("444.jpg"));
    qsizetype fourthScan = -1;
    for (int i = 0; i < 4; ++i)
        fourthScan = whole.indexOf(QByteArray("\xFF\xDA", 2), fourthScan + 1);
    ASSERT_GT(fourthScan, 0);
    ASSERT_TRUE(writeBytes(path("unfinished.jpg"), whole.left(fourthScan) + QByteArray("\xFF\xD9", 2)));
    const auto ppm = runTool("djpeg", {"-ppm", path("unfinished.jpg")});
    ASSERT_TRUE(ppm.has_value());
    EXPECT_EQ(
        maxChannelDifference(readJpeg(path("unfinished.jpg")), parsePnm(*ppm).convertToFormat(QImage::Format_RGB32)),
        0);
}

// Once a progressive file's scans are read its packed coefficients are whole: the decode says how
// far they stay below the bound it was reckoned with, for that file only, and a file whose image is
// not packed says nothing. A decode that passes over scans says so first.
TEST_F(JpegCodec, APackedDecodeTellsWhatItsBoundLeftUnused)
{
    if (!toolAvailable("cjpeg") || !toolAvailable("convert"))
        GTEST_SKIP() << "cjpeg or convert not installed";
    ASSERT_TRUE(runTool("convert", {"-size", "640x480", "-seed", "3", "plasma:fractal", path("src.ppm")}).has_value());
    for (const char *name : {"progressive.jpg", "baseline.jpg", "arithmetic.jpg"}) {
        QStringList args;
        if (QByteArray(name) != "baseline.jpg")
            args << "-progressive";
        if (QByteArray(name) == "arithmetic.jpg")
            args << "-arithmetic";
        ASSERT_TRUE(runTool("cjpeg", args << "-outfile" << path(name) << path("src.ppm")).has_value()) << name;
    }
    QStringList told;
    qint64 spare = 0;
    {
        const ScansReadListener listener([&](const QString &file, qint64 bytes) {
            told << QFileInfo(file).fileName();
            spare = bytes;
        });
        for (const char *name : {"progressive.jpg", "baseline.jpg", "arithmetic.jpg"})
            readJpeg(path(name));
        readJpegRows(path("progressive.jpg"), [](const uchar *, qsizetype, int, int) {});
    }
    readJpeg(path("progressive.jpg")); // no listener any more
    EXPECT_EQ(told, QStringList({"progressive.jpg", "progressive.jpg"}));
    EXPECT_GT(spare, 0);
    EXPECT_LT(spare, readJpegScanBufferBytes(path("progressive.jpg")));

    // A decode at a quarter passes over the fine file's last bits: it says so as it starts, since
    // the scans left bound a smaller image, and once they are read it says both together.
    ASSERT_TRUE(runTool("cjpeg", {"-progressive", "-quality", "95", "-outfile", path("fine.jpg"), path("src.ppm")})
                    .has_value());
    std::vector<qint64> spares;
    {
        const ScansReadListener listener([&](const QString &, qint64 bytes) { spares.push_back(bytes); });
        readJpeg(path("fine.jpg"), 4);
    }
    ASSERT_EQ(spares.size(), 2u);
    EXPECT_GT(spares[0], 0);
    EXPECT_GT(spares[1], spares[0]);
    EXPECT_LT(spares[1], readJpegScanBufferBytes(path("fine.jpg")));
}

// Rows of blocks from empty to full, any value a coefficient can take: the plain and the vector
// packing agree byte for byte and both give back every block exactly.
TEST(PackedCoefficients, RowsPackAndUnpackExactlyByEitherWay)
{
    std::mt19937 rng(11);
    for (int round = 0; round < 200; ++round) {
        const JDIMENSION count = 1 + rng() % 90;
        const unsigned density = rng() % 65; // nonzero coefficients in 64
        std::vector<JCOEF> coefficients(size_t(count) * DCTSIZE2, 0);
        for (JCOEF &c : coefficients)
            if (rng() % 64 < density)
                c = JCOEF(int(rng() % 65536) - 32768);
        const auto *blocks = reinterpret_cast<const JBLOCK *>(coefficients.data());
        std::vector<std::uint8_t> packed(size_t(count) * 136 + 64), vectorPacked(packed.size());
        const size_t size = picture::detail::packBlockRow(blocks, count, packed.data(), false);
        if (std::all_of(coefficients.begin(), coefficients.end(), [](JCOEF c) { return c == 0; })) {
            EXPECT_EQ(size, 0u);
        }
        std::vector<JCOEF> back(coefficients.size(), 7);
        picture::detail::unpackBlockRow(packed.data(), reinterpret_cast<JBLOCK *>(back.data()), count, false);
        if (size > 0) {
            EXPECT_EQ(back, coefficients) << round;
        }
        if (!picture::detail::vectorPackingAvailable())
            continue;
        ASSERT_EQ(picture::detail::packBlockRow(blocks, count, vectorPacked.data(), true), size) << round;
        EXPECT_TRUE(std::equal(packed.begin(), packed.begin() + qsizetype(size), vectorPacked.begin())) << round;
        std::vector<JCOEF> vectorBack(coefficients.size(), 7);
        picture::detail::unpackBlockRow(packed.data(), reinterpret_cast<JBLOCK *>(vectorBack.data()), count, true);
        if (size > 0) {
            EXPECT_EQ(vectorBack, coefficients) << round;
        }
    }
}

TEST_F(JpegCodec, IdentifySeesBaselineAtTheSetQuality)
{
    if (!toolAvailable("identify"))
        GTEST_SKIP() << "ImageMagick not installed";
    for (int quality : {30, 75, 92}) {
        const QString file = path(QStringLiteral("q%1.jpg").arg(quality));
        writeJpeg(makeTestPicture(64, 64), file, quality);
        const auto out = runTool("identify", {"-verbose", file});
        ASSERT_TRUE(out.has_value());
        const QString text = QString::fromUtf8(*out);
        EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Quality: %1\\b").arg(quality)))) << quality;
        EXPECT_TRUE(text.contains(QStringLiteral("Interlace: None")));
        // SOF0: a baseline frame; a progressive file would carry SOF2 (FFC2).
        EXPECT_TRUE(readBytes(file).contains(QByteArray("\xFF\xC0", 2)));
        EXPECT_FALSE(readBytes(file).contains(QByteArray("\xFF\xC2", 2)));
    }
}

TEST_F(JpegCodec, GrayscaleAndCmykFilesDecodeLikeImageMagick)
{
    if (!toolAvailable("convert"))
        GTEST_SKIP() << "ImageMagick not installed";
    makeTestPicture(40, 30).save(path("src.png"));
    struct Case
    {
        const char *name;
        QStringList options;
        int tolerance;
    };
    const Case cases[] = {
        {"gray.jpg", {"-colorspace", "Gray"}, 0},
        {"cmyk.jpg", {"-colorspace", "CMYK"}, 1},
        {"progressive.jpg", {"-interlace", "Plane"}, 0},
    };
    for (const Case &c : cases) {
        QStringList args{path("src.png")};
        args << c.options << path(c.name);
        ASSERT_TRUE(runTool("convert", args).has_value()) << c.name;
        const auto raw = runTool("convert", {path(c.name), "-depth", "8", "rgb:-"});
        ASSERT_TRUE(raw.has_value()) << c.name;
        const QImage ours = readJpeg(path(c.name));
        EXPECT_LE(maxChannelDifference(ours, fromRawRgb(*raw, 40, 30)), c.tolerance) << c.name;
        EXPECT_TRUE(allOpaque(ours)) << c.name;
        // A progressive decode keeps every coefficient, at least the luma's 64 of 2 bytes per block.
        const qint64 scans = readJpegScanBufferBytes(path(c.name));
        if (QByteArray(c.name) == "progressive.jpg")
            EXPECT_GE(scans, 5 * 4 * 64 * 2);
        else
            EXPECT_EQ(scans, 0) << c.name;
    }
}

// The strip decode: every row once, in order, in batches, byte for byte what readJpeg gives.
QImage assembleFromStrips(const QString &file, int *batches)
{
    QImage assembled;
    int next = 0;
    *batches = 0;
    const QSize size = readJpegRows(
        file,
        [&](const uchar *bits, qsizetype stride, int firstRow, int count) {
            EXPECT_EQ(firstRow, next);
            EXPECT_GT(count, 0);
            EXPECT_GE(stride, qsizetype(assembled.width()) * 4);
            for (int i = 0; i < count; ++i)
                std::memcpy(assembled.scanLine(firstRow + i), bits + i * stride, size_t(assembled.width()) * 4);
            next = firstRow + count;
            ++*batches;
        },
        [&](QSize announced) {
            EXPECT_TRUE(assembled.isNull()) << "started once, before the rows";
            assembled = QImage(announced, QImage::Format_RGB32);
            assembled.fill(Qt::magenta);
        });
    EXPECT_EQ(size, assembled.size());
    EXPECT_EQ(next, size.height());
    return assembled;
}

TEST_F(JpegCodec, StripDecodeGivesExactlyTheRowsOfTheWholePicture)
{
    QStringList files;
    writeJpeg(makeTestPicture(53, 70), path("rgb.jpg"), 85); // 4:2:0, sides not whole blocks
    writeJpeg(makeTestPicture(7, 1), path("line.jpg"), 85);
    files << path("rgb.jpg") << path("line.jpg");
    if (toolAvailable("convert")) {
        makeTestPicture(45, 37).save(path("src.png"));
        const QList<QPair<QString, QStringList>> made = {
            {"gray.jpg", {"-colorspace", "Gray"}},
            {"cmyk.jpg", {"-colorspace", "CMYK"}},
            {"progressive.jpg", {"-interlace", "Plane"}},
            {"444.jpg", {"-sampling-factor", "1x1"}},
        };
        for (const auto &[name, options] : made) {
            ASSERT_TRUE(runTool("convert", QStringList{path("src.png")} << options << path(name)).has_value())
                << name.toStdString();
            files << path(name);
        }
    }
    for (const QString &file : files) {
        int batches = 0;
        const QImage strips = assembleFromStrips(file, &batches);
        EXPECT_EQ(strips, readJpeg(file)) << file.toStdString();
        if (strips.height() > 32) {
            EXPECT_GT(batches, 1) << "rows arrive while the rest decode";
        }
    }

    struct Stop
    {
    };
    int calls = 0;
    EXPECT_THROW(readJpegRows(path("rgb.jpg"),
                              [&](const uchar *, qsizetype, int, int) {
                                  ++calls;
                                  throw Stop{};
                              }),
                 Stop);
    EXPECT_EQ(calls, 1);
}

// A sink that chooses a DCT scaling from the stored size gets the rows of the whole scaled decode;
// the whole-picture form with a chooser gives the same picture and the stored size.
TEST_F(JpegCodec, ScaledStripDecodeGivesTheRowsOfTheScaledPicture)
{
    writeJpeg(makeTestPicture(203, 141), path("rgb.jpg"), 85);
    class Scaled final : public JpegRowSink
    {
    public:
        explicit Scaled(int denominator) : m_denominator(denominator) {}
        int scaleDenominator(QSize stored) override
        {
            told = stored;
            return m_denominator;
        }
        void started(QSize size) override { picture = QImage(size, QImage::Format_RGB32); }
        Room roomFor(int firstRow, int count) override
        {
            return {picture.scanLine(firstRow), picture.bytesPerLine(), count};
        }
        void filled(int, int) override {}
        QSize told;
        QImage picture;

    private:
        int m_denominator;
    };
    for (int denominator : {1, 2, 4, 8}) {
        Scaled sink(denominator);
        const QSize size = readJpegRows(path("rgb.jpg"), sink);
        EXPECT_EQ(sink.told, QSize(203, 141));
        EXPECT_EQ(size, jpegScaledSize(QSize(203, 141), denominator));
        const QImage whole = readJpeg(path("rgb.jpg"), denominator);
        EXPECT_EQ(sink.picture, whole) << "1/" << denominator;
        QSize stored;
        const QImage chosen = readJpeg(
            path("rgb.jpg"),
            [&](QSize told, Orientation) {
                EXPECT_EQ(told, QSize(203, 141));
                return denominator;
            },
            &stored);
        EXPECT_EQ(stored, QSize(203, 141));
        EXPECT_EQ(chosen, whole) << "1/" << denominator;
    }
    Scaled odd(3);
    EXPECT_THROW(readJpegRows(path("rgb.jpg"), odd), PictureError);
}

// Progressions that leave coefficients unrefined make libjpeg smooth the blocks from the rows
// around them. In a picture of one, two or three rows of MCUs (at each vertical sampling, heights
// on both sides of each row's edge) every route and scale must give djpeg's pixels to the last row.
// A decode scaled far down passes over the refinements whose bits do not show in the coefficients
// the output keeps, and the bands it shows nothing of that only those refined, and gives djpeg's
// pixels of the file's coefficients without them; anywhere else, and unscaled, it reads every scan.
TEST_F(JpegCodec, ScaledDecodesPassOverLastBitsTheyCannotShow)
{
    if (!toolAvailable("djpeg") || !toolAvailable("cjpeg") || !toolAvailable("jpegtran") || !toolAvailable("convert"))
        GTEST_SKIP() << "djpeg, cjpeg, jpegtran or convert not installed";
    ASSERT_TRUE(
        runTool("convert", {"-size", "301x203", "-seed", "3", "plasma:fractal", "-blur", "0x1", path("src.ppm")})
            .has_value());
    // cjpeg's own progression, and the same with some of its last refinements left out.
    const QString firstScans = "0,1,2: 0 0 0 1;\n0: 1 5 0 2;\n2: 1 63 0 1;\n1: 1 63 0 1;\n0: 6 63 0 2;\n"
                               "0: 1 63 2 1;\n0,1,2: 0 0 1 0;\n";
    const QString chromaLast = "2: 1 63 1 0;\n1: 1 63 1 0;\n", lumaLast = "0: 1 63 1 0;\n";
    ASSERT_TRUE(writeBytes(path("all.txt"), (firstScans + chromaLast + lumaLast).toUtf8()));
    ASSERT_TRUE(writeBytes(path("no-luma-last.txt"), (firstScans + chromaLast).toUtf8()));
    ASSERT_TRUE(writeBytes(path("no-last.txt"), firstScans.toUtf8()));
    // Without any of the luma's refinements, though its band from the seventh coefficient stays.
    ASSERT_TRUE(writeBytes(path("no-refinements.txt"), "0,1,2: 0 0 0 1;\n0: 1 5 0 2;\n2: 1 63 0 1;\n1: 1 63 0 1;\n"
                                                       "0: 6 63 0 2;\n0,1,2: 0 0 1 0;\n"));
    // Without the luma's refinements, nor its band from the seventh coefficient on, which they refine.
    ASSERT_TRUE(writeBytes(path("low-only.txt"),
                           "0,1,2: 0 0 0 1;\n0: 1 5 0 2;\n2: 1 63 0 1;\n1: 1 63 0 1;\n0,1,2: 0 0 1 0;\n"));
    struct Case
    {
        int quality;
        const char *restarts; // cjpeg -restart, in rows of blocks
        int denominator;
        const char *readAs; // the scans the decode reads
    };
    // Each edge of the rule with libjpeg's tables: at 1/2 the luma's refinements are passed over
    // from quality 94, the chroma's last from 93 and the luma's last from 82; at 1/4 and 1/8
    // everything past the first cosines from 90, the last bits from 80 and the luma's last from 65.
    const Case cases[] = {
        {100, "0", 4, "low-only"},    {100, "1", 8, "low-only"}, {94, "0", 2, "no-refinements"},
        {100, "0", 1, "all"},         {93, "0", 2, "no-last"},   {92, "0", 2, "no-luma-last"},
        {82, "0", 2, "no-luma-last"}, {81, "0", 2, "all"},       {90, "1", 4, "low-only"},
        {89, "0", 4, "no-last"},      {80, "0", 8, "no-last"},   {79, "0", 4, "no-luma-last"},
        {65, "0", 8, "no-luma-last"}, {64, "0", 4, "all"},
    };
    for (const Case &c : cases) {
        const QString quality = QString::number(c.quality);
        const std::string what = "quality " + quality.toStdString() + " at 1/" + std::to_string(c.denominator)
                                 + " with restarts " + c.restarts;
        ASSERT_TRUE(
            runTool("cjpeg", {"-quality", quality, "-restart", c.restarts, "-outfile", path("b.jpg"), path("src.ppm")})
                .has_value());
        for (const char *script : {"all", "no-luma-last", "no-last", "no-refinements", "low-only"})
            ASSERT_TRUE(runTool("jpegtran", {"-scans", path(QStringLiteral("%1.txt").arg(script)), "-outfile",
                                             path(QStringLiteral("%1.jpg").arg(script)), path("b.jpg")})
                            .has_value());
        // The coefficients as read, written again whole, so that djpeg takes them as they are.
        ASSERT_TRUE(runTool("jpegtran", {"-scans", path("all.txt"), "-outfile", path("read.jpg"),
                                         path(QStringLiteral("%1.jpg").arg(c.readAs))})
                        .has_value());
        const QString scale = QStringLiteral("1/%1").arg(c.denominator);
        const auto ppm = runTool("djpeg", {"-scale", scale, "-ppm", path("read.jpg")});
        ASSERT_TRUE(ppm.has_value()) << what;
        const QImage expected = parsePnm(*ppm).convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(maxChannelDifference(readJpeg(path("all.jpg"), c.denominator), expected), 0) << what;
        // Cut short inside the scans it would pass over, the file is still refused as cut short.
        const QByteArray whole = readBytes(path("all.jpg"));
        ASSERT_TRUE(writeBytes(path("cut.jpg"), whole.left(whole.size() - 40)));
        EXPECT_THROW(readJpeg(path("cut.jpg"), c.denominator), PictureError) << what;
    }
}

TEST_F(JpegCodec, UnrefinedProgressionsGiveDjpegsPixelsInTheLastRowsOfBlocks)
{
    if (!toolAvailable("djpeg") || !toolAvailable("cjpeg") || !toolAvailable("jpegtran") || !toolAvailable("convert"))
        GTEST_SKIP() << "djpeg, cjpeg, jpegtran or convert not installed";
    const QList<QPair<QString, QString>> scripts = {
        {"dc-only", "0,1,2: 0 0 0 0;\n"},
        {"bands-left-out", "0,1,2: 0 0 0 1;\n0: 1 5 0 0;\n1: 1 63 0 0;\n2: 1 63 0 0;\n"},
        {"refinement-left-out", "0,1,2: 0 0 0 1;\n0: 1 63 0 1;\n1: 1 63 0 0;\n2: 1 63 0 0;\n0: 1 63 1 0;\n"},
    };
    for (const auto &[name, script] : scripts)
        ASSERT_TRUE(writeBytes(path(name + ".txt"), script.toUtf8()));
    struct Sampling
    {
        const char *factors; // luma's, for cjpeg -sample
        int rowHeight;       // pixel rows in one row of MCUs
    };
    const Sampling samplings[] = {{"1x1", 8}, {"2x2", 16}, {"1x2", 16}, {"2x1", 8}, {"1x4", 32}};
    // At quality 60 every last bit shows at every scale, so each scan is read as djpeg reads it.
    for (const Sampling &s : samplings) {
        const int r = s.rowHeight;
        for (const int height : {r, 2 * r - 3, 2 * r, 2 * r + 1, 3 * r}) {
            const QString source = path(QStringLiteral("%1-%2.ppm").arg(s.factors).arg(height));
            ASSERT_TRUE(runTool("convert",
                                {"-size", QStringLiteral("43x%1").arg(height), "-seed", "5", "plasma:fractal", source})
                            .has_value());
            const QString baseline = path("baseline.jpg");
            ASSERT_TRUE(
                runTool("cjpeg", {"-sample", s.factors, "-quality", "60", "-outfile", baseline, source}).has_value());
            for (const auto &[name, script] : scripts) {
                const QString file = path(QStringLiteral("%1-%2-%3.jpg").arg(s.factors).arg(height).arg(name));
                ASSERT_TRUE(
                    runTool("jpegtran", {"-scans", path(name + ".txt"), "-outfile", file, baseline}).has_value());
                const std::string what = file.toStdString();
                for (const int denominator : {1, 2, 4, 8}) {
                    const auto ppm = runTool("djpeg",
                                             {"-scale", QStringLiteral("1/%1").arg(denominator), "-ppm", file});
                    ASSERT_TRUE(ppm.has_value()) << what;
                    const QImage theirs = parsePnm(*ppm).convertToFormat(QImage::Format_RGB32);
                    EXPECT_EQ(maxChannelDifference(readJpeg(file, denominator), theirs), 0)
                        << what << " at 1/" << denominator;
                    EXPECT_EQ(maxChannelDifference(decodeJpeg(readBytes(file), file, denominator), theirs), 0)
                        << what << " from memory at 1/" << denominator;
                    if (denominator == 1) {
                        int batches = 0;
                        EXPECT_EQ(maxChannelDifference(assembleFromStrips(file, &batches), theirs), 0)
                            << what << " strip by strip";
                    }
                }
            }
        }
    }
}

TEST_F(JpegCodec, RowEncoderGivesTheBytesOfTheWholePicture)
{
    const QImage picture = makeTestPicture(83, 61);
    JpegRowEncoder encoder(picture.size(), 77);
    for (int y = 0, step = 1; y < picture.height(); y += step, step = step % 13 + 4)
        encoder.writeRows(picture.constScanLine(y), picture.bytesPerLine(), std::min(step, picture.height() - y));
    EXPECT_EQ(encoder.finish(), encodeJpeg(picture, 77));

    JpegRowEncoder short_(QSize(10, 10), 80, "short.jpg");
    short_.writeRows(picture.constBits(), picture.bytesPerLine(), 4);
    EXPECT_THROW(short_.writeRows(picture.constBits(), picture.bytesPerLine(), 7), PictureError);
    EXPECT_THROW(short_.finish(), PictureError);
    EXPECT_THROW(JpegRowEncoder(QSize(0, 5), 80), PictureError);
}

TEST_F(JpegCodec, ScaleDenominatorChoosesTheLargestReductionThatStillCovers)
{
    EXPECT_EQ(jpegScaleDenominatorFor(QSize(4000, 3000), QSize(640, 480)), 4);
    EXPECT_EQ(jpegScaleDenominatorFor(QSize(6000, 4000), QSize(640, 480)), 8);
    EXPECT_EQ(jpegScaleDenominatorFor(QSize(1000, 800), QSize(640, 480)), 1);
    EXPECT_EQ(jpegScaledSize(QSize(1001, 7), 8), QSize(126, 1));
}

// A JPEG header whose frame claims 60000 x 60000 pixels.
QByteArray hugeFrameJpeg(const QByteArray &valid)
{
    QByteArray bytes = valid;
    const qsizetype sof = bytes.indexOf(QByteArray("\xFF\xC0", 2));
    if (sof >= 0) {
        bytes[sof + 5] = char(0xEA);
        bytes[sof + 6] = char(0x60);
        bytes[sof + 7] = char(0xEA);
        bytes[sof + 8] = char(0x60);
    }
    return bytes;
}

// A progressive grey 256 x 256 picture whose AC scan holds nothing but restart markers, one
// after each block: libjpeg decodes every block from the zero bits it puts in for the missing
// data, which its code table turns into 63 coefficients of -1. A file of 2 KB would make a
// coefficient image of 140 KB, far more than any real file of its size can code.
QByteArray floodedProgressiveJpeg()
{
    auto segment = [](int marker, const QByteArray &body) {
        QByteArray s;
        s.append(char(0xFF)).append(char(marker));
        const int length = int(body.size()) + 2;
        s.append(char(length >> 8)).append(char(length & 0xFF));
        return s + body;
    };
    auto huffman = [](int tableClass, const QList<int> &countsFromLength1, const QList<int> &symbols) {
        QByteArray b(1, char(tableClass << 4));
        for (int length = 1; length <= 16; ++length)
            b.append(char(countsFromLength1.value(length - 1)));
        for (int symbol : symbols)
            b.append(char(symbol));
        return b;
    };
    QByteArray f("\xFF\xD8", 2);
    f += segment(0xDB, QByteArray(1, '\0') + QByteArray(64, '\1'));
    f += segment(0xC2, QByteArray("\x08\x01\x00\x01\x00\x01\x01\x11\x00", 9));
    f += segment(0xC4, huffman(0, {1}, {0x00}));                   // DC: '0' = no difference
    f += segment(0xDA, QByteArray("\x01\x01\x00\x00\x00\x00", 6)); // DC scan
    f += QByteArray(1024 / 8, '\0');                               // one bit a block
    f += segment(0xC4, huffman(1, {1, 1}, {0x01, 0x00}));          // AC: '0' = a coefficient of 1 bit, '10' = end
    f += segment(0xDD, QByteArray("\x00\x01", 2));                 // a restart after every block
    f += segment(0xDA, QByteArray("\x01\x01\x00\x01\x3F\x00", 6)); // AC scan 1..63
    for (int block = 1; block < 1024; ++block)
        f.append(char(0xFF)).append(char(0xD0 + (block - 1) % 8));
    f.append("\xFF\xD9", 2);
    return f;
}

TEST_F(JpegCodec, BrokenFilesThrowNamingTheFile)
{
    writeJpeg(makeTestPicture(64, 64), path("good.jpg"), 90);
    const QByteArray good = readBytes(path("good.jpg"));
    struct Case
    {
        const char *name;
        QByteArray bytes;
        const char *reason;
    };
    const Case cases[] = {
        {"empty.jpg", QByteArray(), "Empty input file"},
        {"text.jpg", QByteArray("this is not a picture"), "Not a JPEG file"},
        {"halved.jpg", good.left(good.size() / 2), "Premature end of JPEG file"},
        {"headeronly.jpg", good.left(200), "Premature end of JPEG file"},
        {"huge.jpg", hugeFrameJpeg(good), "too large"},
        {"flooded.jpg", floodedProgressiveJpeg(), "damaged"},
    };
    const std::function<void(const QString &)> readers[] = {
        [](const QString &file) { readJpeg(file); },
        [](const QString &file) { readJpegRows(file, [](const uchar *, qsizetype, int, int) {}); },
        [](const QString &file) { decodeJpeg(readBytes(file), file); },
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(writeBytes(path(c.name), c.bytes));
        for (const auto &read : readers) {
            try {
                read(path(c.name));
                ADD_FAILURE() << c.name << " decoded";
            } catch (const PictureError &e) {
                EXPECT_EQ(e.fileName(), path(c.name));
                EXPECT_TRUE(e.message().contains(path(c.name)));
                EXPECT_TRUE(e.reason().contains(QLatin1String(c.reason), Qt::CaseInsensitive))
                    << c.name << ": " << e.what();
            }
        }
    }
    EXPECT_THROW(readJpeg(path("missing.jpg")), PictureError);
    EXPECT_THROW(readJpegRows(path("missing.jpg"), {}), PictureError);
    EXPECT_THROW(readJpegSize(path("missing.jpg")), PictureError);
    EXPECT_THROW(decodeJpeg(QByteArray("\xFF\xD8\xFF", 3), "mem"), PictureError);
    EXPECT_THROW(readJpeg(path("good.jpg"), 3), PictureError);
}

TEST_F(JpegCodec, FailedWriteLeavesTheOldFileWhole)
{
    ASSERT_TRUE(writeBytes(path("old.jpg"), "old contents"));
    EXPECT_THROW(writeJpeg(QImage(), path("old.jpg"), 80), PictureError);
    EXPECT_EQ(readBytes(path("old.jpg")), QByteArray("old contents"));

    EXPECT_THROW(writeJpeg(makeTestPicture(8, 8), path("no/such/folder/x.jpg"), 80), PictureError);

    writeJpeg(makeTestPicture(8, 8), path("old.jpg"), 80);
    EXPECT_EQ(readJpegSize(path("old.jpg")), QSize(8, 8));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1) << "no temporary file left behind";
    EXPECT_TRUE(QFile::permissions(path("old.jpg")) & QFileDevice::WriteOwner);
}

TEST_F(JpegCodec, EncodesAnyFormatAndClampsQuality)
{
    QImage indexed = makeTestPicture(16, 16).convertToFormat(QImage::Format_Indexed8);
    const QByteArray low = encodeJpeg(indexed, -5);
    const QByteArray high = encodeJpeg(makeTestPicture(16, 16).convertToFormat(QImage::Format_RGB888), 250);
    EXPECT_EQ(decodeJpeg(low).size(), QSize(16, 16));
    EXPECT_EQ(decodeJpeg(high).size(), QSize(16, 16));
    EXPECT_LT(low.size(), high.size());
}

} // namespace
