/*
 * Checks the thumbnail helpers: quarter turns against ImageMagick's convert, the blur kernel and
 * GSBlur, pre-scaling, fitting, Buttonize's edge shading, DecorateThumbnail's frames, shadows and
 * backdrops, and area reduction both in one call (AreaReduced) and row strip by row strip
 * (AreaReducer). RandomPicture gives reproducible noise from a seed. The area checks recompute
 * each expected mean with exact integer overlaps, so any rounding drift in the reducer shows.
 */
#include "album/render/areareduction.h"
#include "album/render/blur.h"
#include "album/render/rendererror.h"
#include "album/render/thumbnail.h"
#include "album/render/turns.h"
#include "tests/support/pictures.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <random>

using namespace render;
using testsupport::filled;

namespace {

// The generator is seeded here, so the same seed always gives the same picture; each channel takes
// the low 8 bits of one draw.
QImage RandomPicture(int w, int h, unsigned seed)
{
    std::mt19937 rng(seed);
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(int(rng() & 255), int(rng() & 255), int(rng() & 255)));
    return img;
}

} // namespace

TEST(Turns, MatchImageMagick)
{
    const QString convert = QStandardPaths::findExecutable("convert");
    // Skipped when no convert executable is on the search path.
    if (convert.isEmpty())
        GTEST_SKIP() << "ImageMagick is not installed";
    QTemporaryDir dir;
    const QImage src = RandomPicture(7, 4, 11);
    // PPM has no lossy compression, so convert reads back exactly these pixels.
    ASSERT_TRUE(src.save(dir.filePath("in.ppm")));
    const struct
    {
        const char *angle;
        // Each turn writes its result into the second argument.
        void (*turn)(const QImage &, QImage &);
    } cases[] = {{"90", RotateBitmapRight}, {"-90", RotateBitmapLeft}, {"180", RotateBitmap180}};
    for (const auto &c : cases) {
        const QString out = dir.filePath(QStringLiteral("out%1.ppm").arg(c.angle));
        ASSERT_EQ(QProcess::execute(convert, {dir.filePath("in.ppm"), "-rotate", c.angle, out}), 0);
        QImage ours;
        c.turn(src, ours);
        // convert's output is converted to RGB32, so only the pixels decide equality, not the
        // file's format.
        EXPECT_EQ(ours, QImage(out).convertToFormat(QImage::Format_RGB32)) << c.angle;
    }
}

TEST(Turns, RotationZeroLeavesTheDestination)
{
    QImage dst = filled(2, 2, qRgb(1, 2, 3));
    // Rotation 0 must leave the destination untouched, even though the source has a different
    // size.
    RotateBitmap(0, RandomPicture(5, 3, 1), dst);
    EXPECT_EQ(dst, filled(2, 2, qRgb(1, 2, 3)));
}

TEST(Blur, KernelAtRadiusFourKeepsElevenTaps)
{
    // A radius just above 4 must give a half width of 11 taps.
    EXPECT_EQ(BuildBlurKernel(4.0001, 255, 1).HalfWidth, 11);
}

TEST(Blur, WhiteStaysWhite)
{
    QImage white = filled(30, 20, qRgb(255, 255, 255));
    // Blurring a flat white picture must give back exactly 255 everywhere, with no loss from the
    // weights.
    GSBlur(white, 4);
    EXPECT_EQ(white, filled(30, 20, qRgb(255, 255, 255)));
}

TEST(Blur, RejectsOtherFormats)
{
    QImage grey(4, 4, QImage::Format_Grayscale8);
    // A Grayscale8 bitmap is refused with RenderError.
    EXPECT_THROW(GSBlur(grey, 4), RenderError);
}

TEST(Thumbnail, PreScaleSteps)
{
    const struct
    {
        // Each case pairs an input size with the size PreScaleGraphic must produce; 600 x 600
        // comes back unchanged, and 5000 x 3 still ends up one pixel high.
        QSize in, out;
    } cases[] = {{{601, 400}, {300, 200}},
                 {{1001, 500}, {300, 150}},
                 {{600, 600}, {600, 600}},
                 {{2000, 1500}, {600, 450}},
                 {{5000, 3}, {1000, 1}}};
    for (const auto &c : cases) {
        QImage out;
        PreScaleGraphic(filled(c.in.width(), c.in.height(), qRgb(9, 9, 9)), out);
        EXPECT_EQ(out.size(), c.out) << c.in.width();
    }
}

TEST(Thumbnail, FitNeverGoesBelowOnePixel)
{
    for (QSize photo : {QSize(10000, 3), QSize(3, 10000), QSize(1, 1)}) {
        for (int rotation : {0, 1}) {
            // Extreme aspect ratios in both rotations must never give a zero side in either the
            // fitted size or the thumbnail.
            const ThumbnailFit fit = FitThumbnail(photo, rotation, 100, 75, 0, 0);
            EXPECT_GE(fit.NewWidth, 1);
            EXPECT_GE(fit.NewHeight, 1);
            EXPECT_GE(fit.Thumbnail.width(), 1);
            EXPECT_GE(fit.Thumbnail.height(), 1);
        }
    }
    // A 2048 x 1536 photo fills the 100 x 75 box exactly, while the thumbnail comes out 98 x 73.
    const ThumbnailFit fit = FitThumbnail({2048, 1536}, 0, 100, 75, 10, 20);
    EXPECT_EQ(fit.NewWidth, 100);
    EXPECT_EQ(fit.NewHeight, 75);
    EXPECT_EQ(fit.Thumbnail, QSize(98, 73));
}

TEST(Thumbnail, ButtonizeChangesFiveRowsAndColumnsAtEachEdge)
{
    QImage img = filled(20, 16, qRgb(128, 128, 128));
    // Columns and rows 0 to 4 change at the left and top, and 15 to 11 at the right and bottom;
    // the inside from 5 to 14 (and 5 to 10 down) stays as it was.
    Buttonize(img, 4, 100);
    EXPECT_NE(img.pixel(4, 8), qRgb(128, 128, 128));
    EXPECT_NE(img.pixel(15, 8), qRgb(128, 128, 128));
    EXPECT_EQ(img.pixel(5, 8), qRgb(128, 128, 128));
    EXPECT_EQ(img.pixel(14, 8), qRgb(128, 128, 128));
    EXPECT_NE(img.pixel(10, 4), qRgb(128, 128, 128));
    EXPECT_EQ(img.pixel(10, 5), qRgb(128, 128, 128));
    // lighten: 128 + 100 * 127 div 255 = 177; darken: 128 - 100 * 128 div 255 = 78
    EXPECT_EQ(img.pixel(10, 0), qRgb(177, 177, 177));
    EXPECT_EQ(img.pixel(10, 15), qRgb(78, 78, 78));
}

TEST(Thumbnail, ButtonizeOnASmallBitmapStaysInside)
{
    for (QSize s : {QSize(1, 1), QSize(3, 9), QSize(9, 2)}) {
        QImage img = filled(s.width(), s.height(), qRgb(100, 100, 100));
        Buttonize(img, 4, 100);
        EXPECT_EQ(img.size(), s);
    }
}

TEST(Thumbnail, BasicAlbumDefaultsFrameAndShadow)
{
    ThumbnailSettings s;     // border and shadow on, no backdrop
    s.WebBgColor = 0x00FF00; // green page
    QImage thumb = filled(40, 30, qRgb(200, 100, 50));
    DecorateThumbnail(nullptr, 0, 0, QRect(0, 0, 100, 75), thumb, s);
    // The 40 x 30 picture grows by 16 in each direction to make room for the shadow.
    EXPECT_EQ(thumb.size(), QSize(56, 46));
    // The black frame lies on the picture's own outermost pixels, so the photo shows from (1, 1).
    EXPECT_EQ(thumb.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(thumb.pixel(39, 29), qRgb(0, 0, 0));
    EXPECT_EQ(thumb.pixel(1, 1), qRgb(200, 100, 50));
    // Far corner of the shadow: the page colour untouched; under the bar: darkened page colour.
    EXPECT_EQ(thumb.pixel(55, 45), qRgb(0, 255, 0));
    // Encoding the decorated thumbnail as JPEG and decoding it again keeps its size.
    EXPECT_EQ(QImage::fromData(EncodeThumbnail(thumb, QStringLiteral("thumb_jpg_a.jpg")), "JPG").size(), QSize(56, 46));
    // Column 41, just right of the picture, lies under the shadow bar: green page colour darkened
    // below half and red still 0.
    const QRgb shade = thumb.pixel(41, 20);
    EXPECT_EQ(qRed(shade), 0);
    EXPECT_LT(qGreen(shade), 128);

    s.IndexPageBackground = true;
    QImage plain = filled(40, 30, qRgb(200, 100, 50));
    // With IndexPageBackground set, the same call leaves the size alone.
    DecorateThumbnail(nullptr, 0, 0, QRect(0, 0, 100, 75), plain, s);
    EXPECT_EQ(plain.size(), QSize(40, 30));
}

TEST(Thumbnail, TemplateBackdropTakesTheCellAndShadowsTheTemplate)
{
    ThumbnailSettings s;
    s.TemplateAlbum = true;
    s.Backdrop = true;
    s.Border = false;
    s.ThumbBgColor = 0x0000FF; // red
    const QImage page = filled(300, 200, qRgb(0, 0, 255));
    QImage thumb = filled(20, 10, qRgb(1, 2, 3));
    // The template page is passed with an offset and a cell rectangle; the thumbnail grows from 20
    // x 10 to 76 x 56.
    DecorateThumbnail(&page, 50, 60, QRect(40, 50, 60, 40), thumb, s);
    EXPECT_EQ(thumb.size(), QSize(76, 56));
    // The backdrop takes ThumbBgColor, read as 0x00BBGGRR, so its corner is red, and the photo
    // sits at (20, 15).
    EXPECT_EQ(thumb.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(thumb.pixel(20, 15), qRgb(1, 2, 3));
    EXPECT_EQ(thumb.pixel(75, 55), qRgb(0, 0, 255)); // blended over the blue template
}

// Each pixel of the thumbnail's reduction is the mean of the photo area it covers, in whole
// numbers, whether the rows come all at once or a few at a time; sides never grow.
TEST(Thumbnail, AreaReductionTakesTheMeanOfTheAreaEachPixelCovers)
{
    QImage row(3, 1, QImage::Format_RGB32);
    row.setPixel(0, 0, qRgb(0, 30, 255));
    row.setPixel(1, 0, qRgb(90, 60, 0));
    row.setPixel(2, 0, qRgb(255, 90, 3));
    // Three columns into two: 2/3 of the first and 1/3 of the second, then the rest.
    const QImage two = AreaReduced(row, QSize(2, 1));
    // Red is (2 * 0 + 90) / 3 = 30, green (2 * 30 + 60) / 3 = 40, blue (2 * 255 + 0) / 3 = 170;
    // the second pixel is (90 + 2 * 255) / 3 = 200, and so on.
    EXPECT_EQ(two.pixel(0, 0), qRgb(30, 40, 170));
    EXPECT_EQ(two.pixel(1, 0), qRgb(200, 80, 2));
    // Asking for five rows from one gives one, because sides never grow; green is (30 + 60 + 90) /
    // 3 = 60 and blue (255 + 0 + 3) / 3 = 86.
    EXPECT_EQ(AreaReduced(row, QSize(1, 5)).size(), QSize(1, 1)); // (0+90+255)/3 = 115, one row
    EXPECT_EQ(AreaReduced(row, QSize(1, 5)).pixel(0, 0), qRgb(115, 60, 86));

    QImage photo(301, 203, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, qRgb((x * 7 + y) % 256, (x * y) % 256, (y * 13) % 256));
    AreaReducer strips(photo.size(), QSize(37, 29));
    // Strips of 16 rows, the last one 203 - 192 = 11 rows, must give the same bytes as the
    // one-shot reduction.
    for (int y = 0; y < photo.height(); y += 16)
        strips.addRows(photo.constScanLine(y), photo.bytesPerLine(), std::min(16, photo.height() - y));
    const QImage reduced = strips.finish();
    EXPECT_TRUE(reduced == AreaReduced(photo, QSize(37, 29)));
    // 301 / 37 and 203 / 29: the top-left pixel covers 8.135 x 7 pixels.
    double sum = 0;
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 8; ++x)
            sum += qRed(photo.pixel(x, y)) * 37.0;
        // Measured in units of 1 / 37 of a source pixel, columns 0 to 7 weigh 37 each and column 8
        // weighs the remaining 301 - 296 = 5.
        sum += qRed(photo.pixel(8, y)) * (301.0 - 8 * 37);
    }
    // The total is divided by the covered area, 301 * 7 in these units, and rounded half up.
    EXPECT_EQ(qRed(reduced.pixel(0, 0)), int(sum / (301.0 * 7) + 0.5));
}

// The means stay exact where hundreds of rows, or of columns, meet in one pixel, wherever the
// strips of rows begin and end.
TEST(Thumbnail, AreaReductionOfTallAndWidePicturesStaysExact)
{
    struct Case
    {
        QSize photo, wanted;
        int strip;
    };
    // Strips of 7, of 1, of 64 and one strip of all 700 rows test strip boundaries at every kind
    // of offset.
    for (const Case &c : {Case{{3, 2000}, {2, 3}, 7}, Case{{2000, 3}, {3, 2}, 1}, Case{{517, 1031}, {13, 2}, 64},
                          Case{{1, 700}, {1, 1}, 700}}) {
        SCOPED_TRACE(c.photo.height());
        QImage photo(c.photo, QImage::Format_RGB32);
        for (int y = 0; y < photo.height(); ++y)
            for (int x = 0; x < photo.width(); ++x)
                photo.setPixel(x, y, (x + y) % 5 ? qRgb(255, 255, 255) : qRgb((x * 31) % 256, y % 256, 7));
        AreaReducer reducer(photo.size(), c.wanted);
        for (int y = 0; y < photo.height(); y += c.strip)
            reducer.addRows(photo.constScanLine(y), photo.bytesPerLine(), std::min(c.strip, photo.height() - y));
        const QImage reduced = reducer.finish();
        ASSERT_EQ(reduced.size(), c.wanted);
        // Column x covers [x * ow, (x + 1) * ow) and output column o covers [o * sw, (o + 1) * sw).
        const qint64 sw = c.photo.width(), sh = c.photo.height(), ow = c.wanted.width(), oh = c.wanted.height();
        // Scaling source edges by the output size and output edges by the source size puts both on
        // one integer grid: with 3 -> 2, output 0 spans [0, 3), source 0 spans [0, 2) and overlaps
        // by 2, source 1 spans [2, 4) and overlaps by 1.
        auto overlap = [](qint64 a0, qint64 a1, qint64 b0, qint64 b1) {
            return std::max<qint64>(0, std::min(a1, b1) - std::max(a0, b0));
        };
        for (int o = 0; o < ow; ++o)
            for (int r = 0; r < oh; ++r) {
                qint64 sums[3] = {0, 0, 0};
                for (int y = 0; y < sh; ++y)
                    for (int x = 0; x < sw; ++x) {
                        const qint64 w = overlap(x * ow, (x + 1) * ow, o * sw, (o + 1) * sw)
                                         * overlap(y * oh, (y + 1) * oh, r * sh, (r + 1) * sh);
                        const QRgb p = photo.pixel(x, y);
                        sums[0] += w * qRed(p);
                        sums[1] += w * qGreen(p);
                        sums[2] += w * qBlue(p);
                    }
                // The weights of one output pixel add up to sw * sh, which makes this the divisor.
                const qint64 area = sw * sh;
                // Adding half the area before dividing rounds half up in exact integers.
                auto mean = [&](int i) { return int((sums[i] + area / 2) / area); };
                EXPECT_EQ(reduced.pixel(o, r), qRgb(mean(0), mean(1), mean(2))) << o << "," << r;
            }
    }
}
