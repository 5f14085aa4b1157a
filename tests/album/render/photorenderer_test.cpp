/*
 * Runs the photo renderer on files in temporary folders and checks each route it can take. The
 * size rules come first: RenderedSize fits or scales a photo, and DecodeDenominator picks the JPEG
 * decode scale. The RenderPhoto tests then check the outcome for each mix of rotation, resize,
 * compression, output folder and kept files. They also check that the shortcut routes give the
 * bytes, or nearly the pixels, of decoding the whole picture and working on it afterwards: strip
 * resampling, scaled decoding, decoding straight into a turned layout, and thumbnails kept from
 * the render's decode. RenderMemoryNeed is checked against measured peak memory growth.
 */
#include "album/document/filestorage.h"
#include "album/render/decodescale.h"
#include "album/render/photorenderer.h"
#include "album/render/resample.h"
#include "album/render/resamplefilters.h"
#include "album/render/stretchdraw.h"
#include "album/render/turns.h"
#include "album/render/watermark.h"
#include "platform/core/memory.h"
#include "platform/picture/jpegcodec.h"
#include "tests/support/memoryuse.h"
#include "tests/support/orientedjpeg.h"
#include "tests/support/testfiles.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>

using namespace document;
using namespace picture;

using namespace render;

namespace {

// Red rises across and green rises down, with blue fixed at 90, so any turn or mirror moves
// visibly different pixels; x * 255 / w stays below 255 because x < w.
QImage Gradient(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(x * 255 / w, y * 255 / h, 90));
    return img;
}

// Returns the SHA-256 of the file's bytes; a file that cannot be opened gives an empty array,
// which never equals the hash of a readable file.
QByteArray Hash(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Gives each test a temporary folder of its own, removed when the fixture goes. folder ends in a
// slash, so file names join to it by plain concatenation.
struct Fixture
{
    QTemporaryDir dir;
    // dir is declared before folder, so the temporary folder already exists when its path is read
    // here.
    QString folder = dir.path() + "/";
    QStringList logged;
    // The lambda captures this, so every message RenderPhoto reports lands in this fixture's
    // logged list.
    LogFunction log = [this](const QString &m) { logged << m; };

    // Writes a gradient JPEG of w x h at quality 92 into the folder and returns its full path.
    QString Jpeg(const QString &name, int w, int h)
    {
        picture::writeJpeg(Gradient(w, h), folder + name, 92);
        return folder + name;
    }
    // ProgramFolder is the fixture's folder, where the soft-edge test puts mask.jpg for the
    // renderer to find; every other setting keeps its default.
    RenderSettings Settings(const QString &output)
    {
        RenderSettings s;
        s.OutputFolder = output;
        s.ProgramFolder = folder;
        return s;
    }
};

// Renders a photo whose source and working paths are the same file. The record is local, so any
// change RenderPhoto makes to it, such as a new WorkingPath after conversion, is dropped.
RenderResult Render(const QString &source, int rotation, const RenderSettings &s, const LogFunction &log)
{
    FileStorage photo;
    photo.SourcePath = source;
    photo.WorkingPath = source;
    photo.Rotation = rotation;
    return RenderPhoto(photo, s, log);
}

} // namespace

TEST(RenderedSize, FitAndPercentage)
{
    // RemoteResize 1 fits the photo into a box of 600 x 400 by default, turned to 400 x 600 for
    // rotations 1 and 2; the size returned is the one before the turn.
    RenderSettings fit;
    fit.RemoteResize = 1;
    const struct
    {
        QSize photo;
        int rotation;
        QSize expected;
    } cases[] = {
        {{3000, 2000}, 0, {600, 400}}, {{2000, 3000}, 1, {400, 600}}, {{2000, 3000}, 2, {400, 600}},
        {{300, 200}, 0, {600, 400}},   {{2048, 1536}, 0, {533, 399}}, {{100000, 2}, 0, {600, 1}},
    };
    // 300 x 200 is enlarged to fill the box. 2048 x 1536 is limited by its height (400 / 1536) and
    // is expected as 533 x 399. 100000 x 2 still keeps one row.
    for (const auto &c : cases)
        EXPECT_EQ(RenderedSize(c.photo, c.rotation, fit), c.expected) << c.photo.width() << "x" << c.photo.height();
    RenderSettings percent;
    // RemoteResize 2 scales both sides by PhotoResizePercentage: 1001 at 50% is 500.5 and is
    // expected as 500, so the half pixel is dropped.
    percent.RemoteResize = 2;
    percent.PhotoResizePercentage = 50;
    EXPECT_EQ(RenderedSize({1001, 10}, 0, percent), QSize(500, 5));
}

// Each case expects the coarsest decode whose scaled size still covers twice every made size on
// both sides. For 5640 x 3172 and 640 x 360 the need is 1280 x 720: a quarter gives 1410 x 793 and
// an eighth gives 705 x 397, so the answer is 4. 8000 x 6000 stops at 8, although an eighth (1000
// x 750) is far more than 160 x 120.
TEST(DecodeDenominator, SmallestScaleLeavingTwiceEveryPictureMade)
{
    const struct
    {
        QSize photo;
        std::initializer_list<QSize> made;
        int denominator;
    } cases[] = {
        {{5640, 3172}, {{640, 360}}, 4},
        {{4000, 3000}, {{640, 480}}, 2},
        {{6000, 4000}, {{640, 427}}, 4},
        {{8000, 6000}, {{80, 60}}, 8},
        {{4000, 3000}, {{80, 60}, {1000, 750}}, 2}, // the larger picture decides
        {{2561, 1601}, {{640, 400}}, 2},            // 1281 x 801: sides round up
        {{2558, 1601}, {{640, 400}}, 1},
        {{1203, 901}, {{640, 479}}, 1},
        {{300, 200}, {{600, 400}}, 1},
        {{4000, 3000}, {QSize()}, 1},
    };
    // DecodedSize must equal the codec's own scaled size at the chosen denominator. 2558 x 1601
    // halves to 1279 wide, one short of 1280, so it keeps the whole decode.
    for (const auto &c : cases) {
        EXPECT_EQ(DecodeDenominator(c.photo, c.made), c.denominator) << c.photo.width() << "x" << c.photo.height();
        EXPECT_EQ(DecodedSize(c.photo, c.made), picture::jpegScaledSize(c.photo, c.denominator));
    }
}

TEST(RenderPhoto, FitsTurnsAndReencodes)
{
    // 200 x 300 turned left fits 400 x 600 before the turn and is 600 x 400 on disk; resampling
    // and turning log nothing.
    Fixture f;
    QDir(f.folder).mkdir("out");
    RenderSettings s = f.Settings(f.folder + "out/");
    s.RemoteResize = 1;
    s.Resample = true;
    const QString photo = f.Jpeg("tall.jpg", 200, 300);
    const RenderResult r = Render(photo, 1, s, f.log);
    ASSERT_EQ(r.Outcome, RenderOutcome::Rendered) << r.Message.toStdString();
    EXPECT_EQ(picture::readJpegSize(f.folder + "out/tall.jpg"), QSize(600, 400));
    EXPECT_TRUE(f.logged.isEmpty());
}

TEST(RenderPhoto, NothingToChangeCopiesByteForByte)
{
    // With no resize, compression or rotation the photo is copied, so the output hashes the same
    // as the source.
    Fixture f;
    QDir(f.folder).mkdir("out");
    const QString photo = f.Jpeg("a.jpg", 40, 30);
    const RenderResult r = Render(photo, 0, f.Settings(f.folder + "out/"), f.log);
    EXPECT_EQ(r.Outcome, RenderOutcome::Copied);
    EXPECT_EQ(Hash(f.folder + "out/a.jpg"), Hash(photo));
}

// The output folder is the photo's own folder: whatever the route, the photo survives whole.
TEST(RenderPhoto, OutputIntoThePhotosOwnFolderLosesNothing)
{
    const struct
    {
        int rotation;
        int resize;
        RenderOutcome outcome;
    } cases[] = {
        {0, 0, RenderOutcome::AlreadyInPlace},
        {2, 0, RenderOutcome::SkippedSameFile},
        {0, 1, RenderOutcome::SkippedSameFile},
        {3, 1, RenderOutcome::SkippedSameFile},
    };
    // Each case renders into the photo's own folder. Only the case that changes nothing is
    // AlreadyInPlace; any turn or resize would write over the source, so it is skipped with one
    // logged line instead.
    for (const auto &c : cases) {
        Fixture f;
        const QString photo = f.Jpeg("mine.jpg", 64, 48);
        const QByteArray before = Hash(photo);
        RenderSettings s = f.Settings(f.folder);
        s.RemoteResize = c.resize;
        const RenderResult r = Render(photo, c.rotation, s, f.log);
        EXPECT_EQ(r.Outcome, c.outcome) << c.rotation << " " << c.resize;
        EXPECT_EQ(Hash(photo), before);
        EXPECT_EQ(f.logged.size(), c.outcome == RenderOutcome::SkippedSameFile ? 1 : 0);
    }
}

TEST(RenderPhoto, SameFileUnderAnotherNameIsFound)
{
    Fixture f;
    QDir(f.folder).mkdir("out");
    const QString photo = f.Jpeg("p.jpg", 64, 48);
    // A hard link puts the same file at out/p.jpg, so writing the output there would overwrite the
    // source even though the paths differ; link returns 0 on success.
    ASSERT_EQ(::link(QFile::encodeName(photo).constData(), QFile::encodeName(f.folder + "out/p.jpg").constData()), 0);
    const QByteArray before = Hash(photo);
    RenderSettings s = f.Settings(f.folder + "out/");
    s.CompressJPEG = true;
    // CompressJPEG forces a re-encode, which would write through the link.
    EXPECT_EQ(Render(photo, 0, s, f.log).Outcome, RenderOutcome::SkippedSameFile);
    EXPECT_EQ(Hash(photo), before);

    // A lower-case output name in the same folder is another file: it is written, the photo kept.
    const QString upper = f.Jpeg("Big.JPG", 64, 48);
    s.OutputFolder = f.folder;
    // Lowercase naming turns Big.JPG into big.jpg in the same folder.
    s.Naming.lowercase = true;
    EXPECT_EQ(Render(upper, 0, s, f.log).Outcome, RenderOutcome::Rendered);
    EXPECT_TRUE(QFile::exists(f.folder + "big.jpg"));
    EXPECT_TRUE(QFile::exists(upper));
}

TEST(RenderPhoto, TurnsPngAndCopiesGifWithAReport)
{
    Fixture f;
    QDir(f.folder).mkdir("out");
    const QImage img = Gradient(5, 3);
    ASSERT_TRUE(img.save(f.folder + "p.png"));
    // A 1 x 1 GIF: Qt reads GIF but cannot write it.
    static const char gifBytes[] = "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00!\xf9\x04\x01\x00"
                                   "\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02D\x01\x00;";
    QFile g(f.folder + "g.gif");
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    // sizeof counts the literal's terminating zero, which is not written.
    g.write(gifBytes, sizeof gifBytes - 1);
    g.close();
    ASSERT_FALSE(QImage(f.folder + "g.gif").isNull());
    const RenderSettings s = f.Settings(f.folder + "out/");

    // Rotation 2 turns right: 5 x 3 becomes 3 x 5, and the old top-left pixel lands at the
    // top-right, (2, 0).
    const RenderResult png = Render(f.folder + "p.png", 2, s, f.log);
    EXPECT_EQ(png.Outcome, RenderOutcome::Turned) << png.Message.toStdString();
    const QImage turned(f.folder + "out/p.png");
    ASSERT_EQ(turned.size(), QSize(3, 5));
    EXPECT_EQ(turned.pixel(2, 0), img.pixel(0, 0));

    // A GIF with rotation 1 cannot be written back turned, so the file is copied as it is, and the
    // one logged line reports it.
    const RenderResult gif = Render(f.folder + "g.gif", 1, s, f.log);
    EXPECT_EQ(gif.Outcome, RenderOutcome::CopiedUnturned);
    EXPECT_EQ(Hash(f.folder + "out/g.gif"), Hash(f.folder + "g.gif"));
    EXPECT_EQ(f.logged.size(), 1);
}

TEST(RenderPhoto, UnreadableJpegLeavesNoStalePictureAndSaysWhy)
{
    Fixture f;
    QDir(f.folder).mkdir("out");
    QFile bad(f.folder + "bad.jpg");
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a jpeg");
    bad.close();
    // An old output sits where the new one would go; a failed render must remove it.
    QFile old(f.folder + "out/bad.jpg");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old rendering");
    old.close();
    RenderSettings s = f.Settings(f.folder + "out/");
    s.CompressJPEG = true;
    const RenderResult r = Render(f.folder + "bad.jpg", 0, s, f.log);
    // The failure is reported in the result's message, not through the log.
    EXPECT_EQ(r.Outcome, RenderOutcome::Failed);
    EXPECT_FALSE(r.Message.isEmpty());
    EXPECT_FALSE(QFile::exists(f.folder + "out/bad.jpg"));
    EXPECT_TRUE(f.logged.isEmpty());
}

TEST(RenderPhoto, ConvertsOtherFormatsFirst)
{
    Fixture f;
    QDir(f.folder).mkdir("out");
    ASSERT_TRUE(Gradient(30, 20).save(f.folder + "scan.bmp"));
    RenderSettings s = f.Settings(f.folder + "out/");
    s.RemoteResize = 2;
    s.PhotoResizePercentage = 50;
    // The record is built here rather than inside Render, so the test can see the renderer's
    // changes to it.
    FileStorage photo;
    photo.SourcePath = f.folder + "scan.bmp";
    photo.WorkingPath = photo.SourcePath;
    const RenderResult r = RenderPhoto(photo, s, f.log);
    ASSERT_EQ(r.Outcome, RenderOutcome::Rendered) << r.Message.toStdString();
    // The BMP is converted to a JPEG in the output folder, and the record's WorkingPath now points
    // at it. 30 x 20 at 50% gives 15 x 10, while the BMP itself stays.
    EXPECT_TRUE(photo.ConvertedToJPEG);
    EXPECT_EQ(photo.WorkingPath, f.folder + "out/scan.jpg");
    EXPECT_EQ(picture::readJpegSize(photo.WorkingPath), QSize(15, 10));
    EXPECT_TRUE(QFile::exists(photo.SourcePath));
}

// Files the caller keeps (another photo or a sound file of the album) are never replaced, on
// either route and in the conversion; the caller reports them, so nothing is logged here.
TEST(RenderPhoto, FilesTheCallerKeepsAreLeftAlone)
{
    const struct
    {
        const char *photo;
        bool compress;
    } cases[] = {{"a.bmp", false}, {"a.bmp", true}, {"sub/a.jpg", false}, {"sub/a.jpg", true}};
    // a.bmp is converted to a.jpg, and sub/a.jpg is rendered as a.jpg, both into the folder
    // holding the kept a.jpg, with and without re-encoding.
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.photo) + (c.compress ? " compressed" : " copied"));
        Fixture f;
        QDir(f.folder).mkdir("sub");
        const QString kept = f.Jpeg("a.jpg", 50, 40);
        const QString source = f.folder + c.photo;
        if (source.endsWith(".bmp"))
            ASSERT_TRUE(Gradient(30, 20).save(source));
        else
            f.Jpeg(c.photo, 30, 20);
        const QByteArray before = Hash(kept);
        RenderSettings s = f.Settings(f.folder);
        s.CompressJPEG = c.compress;
        QStringList asked;
        // Records every path the renderer asks to replace and refuses only the kept photo.
        const MayReplaceFunction mayReplace = [&](const QString &path) {
            asked << path;
            return path != kept;
        };
        FileStorage photo;
        photo.SourcePath = source;
        photo.WorkingPath = source;
        const RenderResult r = RenderPhoto(photo, s, f.log, mayReplace);
        // Once refused, the render stops without touching the kept file or moving WorkingPath; the
        // renderer asks exactly once and names the file in its message.
        EXPECT_EQ(r.Outcome, RenderOutcome::SkippedProtected);
        EXPECT_FALSE(r.ok());
        EXPECT_TRUE(r.Message.contains(kept)) << r.Message.toStdString();
        EXPECT_EQ(asked, QStringList{kept});
        EXPECT_EQ(Hash(kept), before);
        EXPECT_EQ(photo.WorkingPath, source);
        EXPECT_TRUE(f.logged.isEmpty());
    }
}

TEST(GraphicToJPEG, ReportsAnUnreadablePicture)
{
    Fixture f;
    QFile bad(f.folder + "broken.bmp");
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("BM nonsense");
    bad.close();
    FileStorage photo;
    photo.SourcePath = f.folder + "broken.bmp";
    // The file starts like a BMP but holds no picture, so reading it fails.
    const RenderResult r = GraphicToJPEG(photo, f.Settings(f.folder), f.log);
    EXPECT_EQ(r.Outcome, RenderOutcome::Failed);
    // Both messages are matched by prefix, line-break characters included, so their wording and
    // order are part of what is checked: the read error first, then the conversion error.
    ASSERT_EQ(f.logged.size(), 2);
    EXPECT_TRUE(f.logged[0].startsWith("Error reading file " + photo.SourcePath + "\r\n "));
    EXPECT_TRUE(f.logged[1].startsWith("Error converting [" + photo.SourcePath + "] to JPEG \n\r"));
}

TEST(RenderPhoto, SoftEdgeNeedsItsMaskAndFadesIntoThePageColour)
{
    Fixture f;
    QDir(f.folder).mkdir("out");
    const QString photo = f.Jpeg("edge.jpg", 120, 80);
    RenderSettings s = f.Settings(f.folder + "out/");
    s.SoftEdge = true;
    s.WebPhotoBgColor = 0x0000FF; // red as 0x00BBGGRR
    s.Watermark.Kind = 1;
    s.Watermark.Text = "x";
    // SoftEdge needs mask.jpg in ProgramFolder; without it the render fails and its message names
    // the file.
    const RenderResult missing = Render(photo, 0, s, f.log);
    EXPECT_EQ(missing.Outcome, RenderOutcome::Failed);
    EXPECT_TRUE(missing.Message.contains("mask.jpg"));

    QImage mask(40, 30, QImage::Format_RGB32);
    mask.fill(qRgb(0, 0, 0)); // black everywhere: the page colour everywhere
    picture::writeJpeg(mask, f.folder + "mask.jpg", 95);
    // Rotation 3 is a half turn, so the 120 x 80 size stays. A mask that is black everywhere
    // blends the whole photo into the page colour, and the bounds leave room for JPEG error.
    const RenderResult r = Render(photo, 3, s, f.log);
    ASSERT_EQ(r.Outcome, RenderOutcome::Rendered) << r.Message.toStdString();
    const QImage out = picture::readJpeg(r.Target);
    EXPECT_EQ(out.size(), QSize(120, 80));
    const QColor centre = out.pixelColor(60, 40);
    EXPECT_GT(centre.red(), 230);
    EXPECT_LT(centre.green(), 25);
    EXPECT_LT(centre.blue(), 25);
    EXPECT_TRUE(f.logged.isEmpty());
}

// The renderer resamples strips of rows while the photo decodes; the result must be the file the
// plain route gives: the whole picture decoded, resampled, turned and encoded.
TEST(RenderPhoto, StripDecodeGivesTheBytesOfTheWholePictureRoute)
{
    Fixture f;
    QDir(f.folder).mkdir("out");
    // A fixed seed keeps the noise, and so the expected hashes, the same on every run; noise at a
    // random stride makes any change in resampling show in the bytes.
    std::mt19937 rng(3);
    const struct
    {
        QSize photo;
        int rotation;
    } cases[] = {{{1203, 901}, 0}, {{1203, 901}, 2}, {{300, 211}, 1}, {{2000, 37}, 0}};
    // 1203 x 901 fits 640 x 479, more than half, so DecodeDenominator gives 1 for it and only the
    // strip resampling differs from the plain route; 2000 x 37 has very few rows.
    for (const auto &c : cases) {
        QImage noisy = Gradient(c.photo.width(), c.photo.height());
        for (int y = 0; y < noisy.height(); ++y) {
            auto *row = reinterpret_cast<QRgb *>(noisy.scanLine(y));
            for (int x = 0; x < noisy.width(); x += 1 + static_cast<int>(rng() % 5))
                row[x] = qRgb(static_cast<int>(rng() % 256), static_cast<int>(rng() % 256),
                              static_cast<int>(rng() % 256));
        }
        const QString photo = f.folder + "photo.jpg";
        picture::writeJpeg(noisy, photo, 90);
        RenderSettings s = f.Settings(f.folder + "out/");
        s.RemoteResize = 1;
        s.RemotePhotoWidth = 640;
        s.RemotePhotoHeight = 480;
        s.Resample = true;
        s.CompressionRatio = 85;
        const RenderResult r = Render(photo, c.rotation, s, f.log);
        ASSERT_EQ(r.Outcome, RenderOutcome::Rendered) << r.Message.toStdString();

        // The plain route decodes everything, resamples to RenderedSize with Lanczos3Filter, turns
        // if needed and encodes at the same quality of 85; the hashes must match exactly.
        const QImage whole = picture::readJpeg(photo);
        QImage resized(RenderedSize(whole.size(), c.rotation, s), QImage::Format_RGB32);
        StretchAndResample(whole, resized, Lanczos3Filter, 3.0f);
        // turned starts as a copy, so rotation 0 encodes the resized picture unchanged.
        QImage turned = resized;
        if (c.rotation != 0)
            RotateBitmap(c.rotation, resized, turned);
        EXPECT_EQ(Hash(r.Target), QCryptographicHash::hash(picture::encodeJpeg(turned, 85), QCryptographicHash::Sha256))
            << c.photo.width() << "x" << c.photo.height() << " turn " << c.rotation;
    }
}

namespace {

// Detail at every scale, as a photograph has: broad shading, edges, fine texture and a little grain.
QImage PhotoLike(int w, int h)
{
    // The generator is seeded on every call, so the same size always gives the same picture. Each
    // channel sums a slow sine-cosine shading, 40-pixel checker blocks, a fine diagonal ripple and
    // grain of -6 to +6, clamped to 0..255; the phase gives each channel its own pattern.
    std::mt19937 rng(11);
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto *row = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            auto channel = [&](double phase) {
                const double v = 128 + 50 * std::sin(x / 97.0 + phase) * std::cos(y / 61.0 - phase)
                                 + 30 * ((x / 40 + y / 40) % 2 ? 1 : -1) * std::sin(phase + 1)
                                 + 18 * std::sin(x / 3.3 + y / 5.1 + phase) + int(rng() % 13) - 6;
                return std::clamp(int(v), 0, 255);
            };
            row[x] = qRgb(channel(0.3), channel(1.7), channel(2.9));
        }
    }
    return img;
}

// Gives the peak signal-to-noise ratio in dB over the red, green and blue of every pixel of a; b
// must be at least as large. Identical pictures give 99 instead of dividing by zero. For example,
// a mean squared error of 6.5 gives about 40.
double Psnr(const QImage &a, const QImage &b)
{
    double squares = 0;
    qint64 n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            for (int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)}) {
                squares += double(d) * d;
                ++n;
            }
        }
    return squares == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 * double(n) / squares);
}

} // namespace

// A photo made smaller than half its size on both sides is decoded at the smallest DCT scaling
// that still leaves twice its output (and twice its thumbnail), then resampled with Lanczos3 (or
// stretched) as before: the file is that decode resized, turned and encoded, at the size the
// resize rule gives, and close to what resizing the whole decode gives. Its thumbnail comes from
// the same decode and knows the photo's own size. One made at more than half keeps the whole decode.
TEST(RenderPhoto, PhotosMadeFarSmallerDecodeOnlyTheDetailTheyShow)
{
    Fixture f;
    QDir(f.folder).mkdir("out");
    const struct
    {
        QSize photo;
        int rotation;
        bool resample;
        int denominator;
    } cases[] = {
        {{2600, 1800}, 0, true, 2},  // 640 x 443 wants 1280 x 886: 1300 x 900
        {{2600, 1800}, 2, true, 2},  // fitted into 480 x 640: 480 x 332 wants 960 x 664
        {{2600, 1800}, 3, false, 2}, // stretched
        {{5200, 3000}, 0, true, 4},  // 640 x 369 wants 1280 x 738: 1300 x 750
        {{1203, 901}, 0, true, 1},   // 640 x 479 is more than half
    };
    for (const auto &c : cases) {
        const std::string what = std::to_string(c.photo.width()) + "x" + std::to_string(c.photo.height()) + " turn "
                                 + std::to_string(c.rotation);
        const QString photo = f.folder + "photo.jpg";
        picture::writeJpeg(PhotoLike(c.photo.width(), c.photo.height()), photo, 90);
        RenderSettings s = f.Settings(f.folder + "out/");
        s.RemoteResize = 1;
        s.RemotePhotoWidth = 640;
        s.RemotePhotoHeight = 480;
        s.Resample = c.resample;
        s.CompressionRatio = 85;
        FileStorage record;
        record.SourcePath = record.WorkingPath = photo;
        record.Rotation = c.rotation;
        ThumbnailSource thumbnail;
        thumbnail.Cell = QSize(80, 80);
        thumbnail.Rotation = c.rotation;
        // Passing a ThumbnailSource asks the renderer to keep a thumbnail for an 80 x 80 cell from
        // the same decode.
        const RenderResult r = RenderPhoto(record, s, f.log, {}, &thumbnail);
        ASSERT_EQ(r.Outcome, RenderOutcome::Rendered) << what << ": " << r.Message.toStdString();

        // The expected size comes from the resize rule applied to the full photo size, not to the
        // scaled decode.
        const QSize size = RenderedSize(c.photo, c.rotation, s);
        // Resized over the photo's own pixels, as a whole decode would be.
        auto made = [&](const QImage &decoded, int denominator) {
            QImage resized(size, QImage::Format_RGB32);
            // ScaledSource tells the resampler that the decoded pixels are the photo scaled down
            // by denominator, so it maps output pixels onto them as onto the full photo; without
            // resampling, the decode is stretched over the box.
            if (c.resample)
                StretchAndResample(decoded, ScaledSource{c.photo, denominator}, resized, Lanczos3Filter, 3.0f);
            else
                StretchDraw(resized, resized.rect(), decoded);
            QImage turned = resized;
            if (c.rotation != 0)
                RotateBitmap(c.rotation, resized, turned);
            return turned;
        };
        // Decoded at the case's denominator and treated as the renderer treats it, this must give
        // the output file byte for byte.
        const QImage scaled = made(picture::readJpeg(photo, c.denominator), c.denominator);
        EXPECT_EQ(Hash(r.Target), QCryptographicHash::hash(picture::encodeJpeg(scaled, 85), QCryptographicHash::Sha256))
            << what;
        // The whole decode gives the same size. With resampling, the scaled route must reach a
        // PSNR of at least 40 dB against it, so reading less detail costs little; stretching is
        // not compared.
        const QImage whole = made(picture::readJpeg(photo), 1);
        ASSERT_EQ(scaled.size(), whole.size()) << what;
        if (c.resample) {
            EXPECT_GE(Psnr(scaled, whole), 40.0) << what;
        }

        // The kept thumbnail knows the photo's own size even though it came from a scaled decode,
        // and it is reduced to the size ReductionSize gives for that size.
        EXPECT_EQ(thumbnail.Original, c.photo) << what;
        EXPECT_EQ(thumbnail.Picture.size(), thumbnail.ReductionSize(c.photo)) << what;
        // Keep on a whole decode gives the thumbnail a full-size decode would make; the kept one
        // must come within a PSNR of 30 dB of it.
        ThumbnailSource wholeThumbnail = thumbnail;
        wholeThumbnail.Keep(picture::readJpeg(photo));
        EXPECT_GE(Psnr(thumbnail.Picture, wholeThumbnail.Picture), 30.0) << what;
    }
    EXPECT_TRUE(f.logged.isEmpty());
}

// A turned photo never holds two full-size pictures: one only turned is decoded straight into
// its turned layout, one re-encoded whole size is encoded from turned strips (or, under a
// watermark, half-turned within its own pixels). Each file must be the one a whole decode turned
// afterwards gives, and the thumbnail kept from the decode as close as can be to the one its own
// decode makes.
TEST(RenderPhoto, TurnedWholeSizeJpegGivesTheBytesOfTheWholePictureTurn)
{
    Fixture f;
    QDir(f.folder).mkdir("out");
    std::mt19937 rng(5);
    const struct
    {
        const char *name;
        bool compress;
        int watermark; // rgWatermark
        int corner;    // rgWatermarkOrientation
    } routes[] = {{"only turned", false, 0, 0},        {"re-encoded", true, 0, 0},
                  {"text top left", true, 1, 0},       {"text bottom right", true, 1, 3},
                  {"picture bottom left", true, 2, 1}, {"picture top right", true, 2, 2}};
    // The picture watermark is white with a pattern that differs from row to row, so a mirrored or
    // misplaced mark changes the bytes.
    QImage mark(40, 30, QImage::Format_RGB32);
    mark.fill(qRgb(255, 255, 255));
    for (int y = 3; y < 27; ++y)
        for (int x = 2 + y % 5; x < 38; x += 3)
            mark.setPixel(x, y, qRgb(200, 10 * y % 256, 60));
    ASSERT_TRUE(mark.save(f.folder + "mark.png"));
    // Each size is rendered on six routes with rotations 1 to 3: only turned, re-encoded, and
    // re-encoded under a text or a picture watermark in two corners each.
    for (const QSize size : {QSize(37, 23), QSize(1203, 901), QSize(2000, 37)}) {
        QImage noisy = Gradient(size.width(), size.height());
        for (int y = 0; y < noisy.height(); ++y)
            for (int x = 0; x < noisy.width(); x += 1 + static_cast<int>(rng() % 7))
                noisy.setPixel(x, y, qRgb(int(rng() % 256), int(rng() % 256), int(rng() % 256)));
        const QString photo = f.folder + "photo.jpg";
        picture::writeJpeg(noisy, photo, 90);
        const QImage whole = picture::readJpeg(photo);
        for (const auto &route : routes) {
            RenderSettings s = f.Settings(f.folder + "out/");
            s.CompressionRatio = 83;
            s.CompressJPEG = route.compress;
            s.Watermark.Kind = route.watermark;
            s.Watermark.Orientation = route.corner;
            s.Watermark.Text = "(c) 2026 Pixoria gjpq";
            s.Watermark.FontSize = "14";
            // WatermarkImage is set on every route but is read only when Kind is 2.
            s.WatermarkImage = f.folder + "mark.png";
            for (int rotation : {1, 2, 3}) {
                FileStorage record;
                record.SourcePath = record.WorkingPath = photo;
                record.Rotation = rotation;
                ThumbnailSource kept;
                kept.Cell = QSize(80, 60);
                kept.Rotation = rotation;
                const RenderResult r = RenderPhoto(record, s, f.log, {}, &kept);
                ASSERT_TRUE(r.ok()) << r.Message.toStdString();
                // The reference turns the whole decode first, then draws the watermark on the
                // turned picture in its corner, and encodes at the same quality of 83.
                QImage turned;
                RotateBitmap(rotation, whole, turned);
                if (route.watermark == 1)
                    DrawTextWatermark(turned, s.Watermark);
                else if (route.watermark == 2)
                    DrawPictureWatermark(turned, mark, route.corner);
                EXPECT_EQ(Hash(r.Target),
                          QCryptographicHash::hash(picture::encodeJpeg(turned, 83), QCryptographicHash::Sha256))
                    << route.name << " " << size.width() << "x" << size.height() << " turn " << rotation;
                // own starts from kept's settings with its picture cleared and is filled by
                // DecodeForThumbnail, the route a pass uses when nothing was kept.
                ThumbnailSource own = kept;
                own.Picture = QImage();
                DecodeForThumbnail(photo, true, own);
                EXPECT_EQ(kept.Original, size);
                EXPECT_EQ(kept.Picture.size(), kept.ReductionSize(size));
                // Its own decode reads only the detail the thumbnail shows.
                EXPECT_GE(Psnr(kept.Picture, own.Picture), 40.0) << route.name << " turn " << rotation;
            }
        }
    }
    EXPECT_TRUE(f.logged.isEmpty());
}

namespace {

// A grey picture with a red block in its top-left corner.
QImage RedCornerPicture(int w, int h)
{
    // The 16 x 16 block stays at least 8 x 8 after halving, so points 2 pixels in from a corner
    // still land on it.
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(qRgb(128, 128, 128));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            img.setPixel(x, y, qRgb(255, 0, 0));
    return img;
}

bool IsRed(QRgb p)
{
    // The bounds are loose, because JPEG encoding blurs and shifts colours at the block's edge.
    return qRed(p) > 200 && qGreen(p) < 90 && qBlue(p) < 90;
}

} // namespace

// Each rotation value turns the photo its own way, on every route: the red top-left corner of
// the photo ends up bottom-left after "Rotate Left", top-right after "Rotate Right" and
// bottom-right after "Flip".
TEST(RenderPhoto, EachRotationPutsTheTopLeftCornerWhereItBelongs)
{
    Fixture f;
    QDir(f.folder).mkdir("out");
    const QImage source = RedCornerPicture(96, 64);
    picture::writeJpeg(source, f.folder + "corner.jpg", 95);
    ASSERT_TRUE(source.save(f.folder + "corner.png"));
    struct Route
    {
        const char *name;
        QString photo;
        int resize; // rgRemoteResize
        bool resample;
    };
    // The JPEG is turned whole, halved by stretching or halved by resampling, and the PNG is
    // turned losslessly.
    const Route routes[] = {
        {"jpeg turned", f.folder + "corner.jpg", 0, false},
        {"jpeg halved", f.folder + "corner.jpg", 2, false},
        {"jpeg resampled", f.folder + "corner.jpg", 2, true},
        {"png turned", f.folder + "corner.png", 0, false},
    };
    const struct
    {
        int rotation;
        bool bottom, right;
    } turns[] = {{1, true, false}, {2, false, true}, {3, true, true}};
    for (const Route &route : routes) {
        RenderSettings s = f.Settings(f.folder + "out/");
        s.RemoteResize = route.resize;
        s.PhotoResizePercentage = 50;
        s.Resample = route.resample;
        for (const auto &t : turns) {
            const RenderResult r = Render(route.photo, t.rotation, s, f.log);
            ASSERT_TRUE(r.ok()) << route.name << " " << r.Message.toStdString();
            const QImage out(r.Target);
            ASSERT_FALSE(out.isNull()) << route.name;
            // size is the quarter-turned size: 64 x 96 whole or 32 x 48 at 50%. A half turn keeps
            // the source's 96 x 64 or 48 x 32 layout, its transpose.
            const QSize size = route.resize == 2 ? QSize(32, 48) : QSize(64, 96);
            ASSERT_EQ(out.size(), t.rotation == 3 ? size.transposed() : size) << route.name << " " << t.rotation;
            // The test samples points 2 pixels in from each side: the one where the red block
            // belongs must be red, and the other three must not.
            const int x = t.right ? out.width() - 3 : 2, y = t.bottom ? out.height() - 3 : 2;
            EXPECT_TRUE(IsRed(out.pixel(x, y))) << route.name << ", rotation " << t.rotation;
            for (const QPoint corner : {QPoint(2, 2), QPoint(out.width() - 3, 2), QPoint(2, out.height() - 3),
                                        QPoint(out.width() - 3, out.height() - 3)}) {
                if (corner != QPoint(x, y)) {
                    EXPECT_FALSE(IsRed(out.pixel(corner))) << route.name << ", rotation " << t.rotation;
                }
            }
        }
    }
}

namespace {

// The corners of a picture of corners c after the album's quarter turn (1 left, 2 right, 3 half).
testsupport::QuarterCorners TurnedCorners(testsupport::QuarterCorners c, int rotation)
{
    // A left turn brings the old top-right to the top-left and the old bottom-left to the
    // bottom-right. Both quarter turns swap width and height, while the half turn does not. The
    // orientation field is carried through unchanged.
    if (rotation == 1)
        return {c.orientation, c.topRight, c.bottomRight, c.topLeft, c.bottomLeft, !c.sideways};
    if (rotation == 2)
        return {c.orientation, c.bottomLeft, c.topLeft, c.bottomRight, c.topRight, !c.sideways};
    if (rotation == 3)
        return {c.orientation, c.bottomRight, c.bottomLeft, c.topRight, c.topLeft, c.sideways};
    return c;
}

// picture as stored (no tag is read) has the corners c, at size or its transpose when sideways.
void ExpectCorners(const QImage &picture, const testsupport::QuarterCorners &c, QSize size, const std::string &what)
{
    using testsupport::cornerColour;
    using testsupport::near;
    // Corners are sampled from the stored pixels and compared loosely with near, so JPEG error
    // passes but a wrong turn or mirror does not.
    ASSERT_EQ(picture.size(), c.sideways ? size.transposed() : size) << what;
    EXPECT_TRUE(near(cornerColour(picture, false, false), c.topLeft)) << what << " top left";
    EXPECT_TRUE(near(cornerColour(picture, true, false), c.topRight)) << what << " top right";
    EXPECT_TRUE(near(cornerColour(picture, false, true), c.bottomLeft)) << what << " bottom left";
    EXPECT_TRUE(near(cornerColour(picture, true, true), c.bottomRight)) << what << " bottom right";
}

} // namespace

// A photo whose camera tagged it to be turned is published as the camera meant, on every route
// that makes a new picture (which carries no tag), with the album's own quarter turn on top; one
// copied as it is keeps every byte, tag and all, for browsers turn it themselves. The thumbnail
// made from the same decode is upright too.
TEST(RenderPhoto, PhotosComeOutAsTheirOrientationTagAsks)
{
    Fixture f;
    QDir(f.folder).mkdir("out");
    const QSize stored(128, 64);
    const QByteArray plain = picture::encodeJpeg(testsupport::quarterPicture(stored.width(), stored.height()), 95);
    struct Route
    {
        const char *name;
        int resize; // rgRemoteResize: 0 keep, 1 fit the box of 80 x 80
        bool resample;
        bool compress;
    };
    const Route routes[] = {
        {"re-encoded", 0, false, true},
        {"fitted", 1, false, false},
        {"fitted and resampled", 1, true, false},
        {"turned", 0, false, false},
    };
    // These are Exif orientation values: 1 upright, 3 a half turn, 6 and 8 sideways, and 2 and 7
    // mirrored, 7 also sideways.
    for (const int orientation : {1, 3, 6, 8, 2, 7}) {
        const QString photo = f.folder + QStringLiteral("portrait%1.jpg").arg(orientation);
        // The same pixels go under each tag, so only the tag decides which corner should come out
        // on top.
        const QByteArray tagged = testsupport::withExifOrientation(plain, orientation);
        ASSERT_TRUE(testsupport::writeBytes(photo, tagged));
        const testsupport::QuarterCorners upright = testsupport::quarterCorners(orientation);
        for (const Route &route : routes) {
            for (const int rotation : {0, 1, 2, 3}) {
                if (!route.resize && !route.compress && rotation == 0)
                    continue; // the copy, below
                const std::string what = std::string(route.name) + ", orientation " + std::to_string(orientation)
                                         + ", rotation " + std::to_string(rotation);
                RenderSettings s = f.Settings(f.folder + "out/");
                s.RemoteResize = route.resize;
                s.RemotePhotoWidth = s.RemotePhotoHeight = 80;
                s.Resample = route.resample;
                s.CompressJPEG = route.compress;
                FileStorage record;
                record.SourcePath = record.WorkingPath = photo;
                record.Rotation = rotation;
                ThumbnailSource thumbnail;
                thumbnail.Cell = QSize(40, 40);
                thumbnail.Rotation = rotation;
                const RenderResult r = RenderPhoto(record, s, f.log, {}, &thumbnail);
                ASSERT_TRUE(r.ok()) << what << ": " << r.Message.toStdString();
                // Fitting the 128 x 64 stored picture into 80 x 80 gives 80 x 40. The size is
                // given as stored, and ExpectCorners transposes it when the corners end up
                // sideways.
                const QSize size = route.resize ? QSize(80, 40) : stored;
                ExpectCorners(picture::readJpeg(r.Target), TurnedCorners(upright, rotation), size, what);
                ASSERT_FALSE(thumbnail.Picture.isNull()) << what;
                // The thumbnail follows the tag but not the album's turn, although its Rotation is
                // set; its Original is the upright photo size.
                EXPECT_EQ(thumbnail.Original, upright.sideways ? stored.transposed() : stored) << what;
                const QSize reduced = thumbnail.Picture.size();
                ExpectCorners(thumbnail.Picture, upright, upright.sideways ? reduced.transposed() : reduced,
                              what + " thumbnail");
                EXPECT_EQ(reduced.width() < reduced.height(), upright.sideways) << what;
            }
        }
        // Nothing to change: the very file, which browsers turn by its tag.
        const RenderResult copy = Render(photo, 0, f.Settings(f.folder + "out/"), f.log);
        ASSERT_EQ(copy.Outcome, RenderOutcome::Copied);
        EXPECT_EQ(Hash(copy.Target), QCryptographicHash::hash(tagged, QCryptographicHash::Sha256));
        // Its thumbnail comes from a decode of its own.
        ThumbnailSource thumbnail;
        thumbnail.Cell = QSize(40, 40);
        DecodeForThumbnail(photo, true, thumbnail);
        EXPECT_EQ(thumbnail.Original, upright.sideways ? stored.transposed() : stored);
        const QSize reduced = thumbnail.Picture.size();
        ExpectCorners(thumbnail.Picture, upright, upright.sideways ? reduced.transposed() : reduced,
                      "thumbnail, orientation " + std::to_string(orientation));
    }
    EXPECT_TRUE(f.logged.isEmpty());
}

// A render pass runs as many photos at once as their needs fit its budget: each need must cover
// what rendering the photo (and decoding it for its thumbnail) really holds, on every route, for
// a progressive photo (whose decoder keeps all its coefficients) as for a plain one.
TEST(RenderMemoryNeed, CoversWhatEachRouteHolds)
{
    if (testsupport::UnderAddressSanitizer)
        GTEST_SKIP() << "AddressSanitizer changes what the process holds";
    Fixture f;
    const QString out = f.folder + "out/";
    QDir().mkpath(out);
    QImage picture = Gradient(2400, 1600);
    const QString plain = f.folder + "plain.jpg", progressive = f.folder + "progressive.jpg";
    // The same picture is saved plain and progressive; the progressive decoder's scan buffer must
    // be reported as more than zero bytes.
    ASSERT_TRUE(picture.save(plain, "JPEG", 92));
    QImageWriter writer(progressive, "jpeg");
    writer.setQuality(92);
    writer.setProgressiveScanWrite(true);
    ASSERT_TRUE(writer.write(picture));
    ASSERT_GT(readJpegScanBufferBytes(progressive), 0);

    struct Route
    {
        const char *name;
        int rotation;
        std::function<void(RenderSettings &)> set;
    };
    // Rotation 2 is a right turn and 3 is a half turn; the stretched route leaves
    // PhotoResizePercentage at its default.
    const Route routes[] = {
        {"copied", 0, [](RenderSettings &) {}},
        {"turned whole", 1, [](RenderSettings &) {}},
        {"resampled", 0,
         [](RenderSettings &s) {
             s.RemoteResize = 1;
             s.RemotePhotoWidth = 640;
             s.RemotePhotoHeight = 480;
             s.Resample = true;
         }},
        {"resampled, turned and marked", 2,
         [](RenderSettings &s) {
             s.RemoteResize = 1;
             s.Resample = true;
             s.Watermark.Kind = 1;
             s.Watermark.Text = "(c)";
         }},
        {"stretched at whole size", 3,
         [](RenderSettings &s) {
             s.CompressJPEG = true;
             s.RemoteResize = 2;
         }},
    };
    for (const QString &source : {plain, progressive})
        for (const Route &route : routes) {
            SCOPED_TRACE(QFileInfo(source).fileName().toStdString() + ", " + route.name);
            RenderSettings s = f.Settings(out);
            route.set(s);
            FileStorage photo;
            photo.SourcePath = photo.WorkingPath = source;
            photo.Rotation = route.rotation;
            // The need is worked out before rendering, from the photo's size, its scan buffer size
            // and the settings, as a render pass does before starting the photo.
            const qint64 footprint = RenderMemoryNeed(photo, readJpegSize(source), readJpegScanBufferBytes(source), s);
            // Large blocks go back to the system when freed, as in a render pass.
            core::returnLargeBlocksWhenFreed();
            // Measures peak growth while rendering and, for a copy, while decoding the thumbnail;
            // ASSERT_TRUE inside the lambda returns only from the lambda.
            const qint64 held = testsupport::peakMemoryGrowth([&] {
                ThumbnailSource thumbnail;
                thumbnail.Cell = QSize(80, 80);
                ASSERT_TRUE(RenderPhoto(photo, s, f.log, {}, &thumbnail).ok());
                if (thumbnail.Picture.isNull()) // a copy: the pass decodes it for its thumbnail
                    DecodeForThumbnail(source, true, thumbnail);
            });
            // The measured peak must stay within the need, and a progressive photo's need must
            // cover at least its scan buffer.
            EXPECT_LE(held, footprint);
            if (source == progressive) {
                EXPECT_GE(footprint, readJpegScanBufferBytes(progressive));
            }
        }
}
