#include "album/render/softedge.h"
#include "album/render/watermark.h"
#include "platform/picture/jpegcodec.h"
#include "tests/support/pictures.h"

#include <gtest/gtest.h>

#include <QImage>

using namespace render;
using testsupport::filled;

namespace {

int ChangedColumnsFrom(const QImage &before, const QImage &after)
{
    for (int x = 0; x < after.width(); ++x)
        for (int y = 0; y < after.height(); ++y)
            if (before.pixel(x, y) != after.pixel(x, y))
                return x;
    return -1;
}

} // namespace

TEST(SoftEdge, WhiteKeepsBlackPaintsGreyBlendsColourReplaces)
{
    const QImage photo = filled(6, 4, qRgb(100, 150, 200));
    QImage white = photo;
    Mask(white, filled(3, 2, qRgb(255, 255, 255)), 0x0000FF);
    EXPECT_EQ(white, photo);

    QImage black = photo;
    Mask(black, filled(3, 2, qRgb(0, 0, 0)), 0x0000FF); // red, as 0x00BBGGRR
    EXPECT_EQ(black, filled(6, 4, qRgb(255, 0, 0)));

    QImage grey = photo;
    // a = 0.8 in 32 bits keeps a little under a fifth, and the blend truncates.
    Mask(grey, filled(1, 1, qRgb(51, 51, 51)), 0x000000);
    EXPECT_EQ(grey.pixel(0, 0), qRgb(19, 29, 39));

    QImage tinted = photo;
    Mask(tinted, filled(1, 1, qRgb(201, 200, 200)), 0x000000);
    EXPECT_EQ(tinted.pixel(3, 3), qRgb(201, 200, 200));
}

// The mask the program ships: grey everywhere (a coloured pixel would paint itself over the
// photo), white in the middle, close to black at the border.
TEST(SoftEdge, ShippedMaskIsGreyWhiteInsideDarkAtTheBorder)
{
    const QImage mask = picture::readJpeg(QStringLiteral(TEST_SOURCE_DIR "/../../../resources/album/mask.jpg"));
    ASSERT_FALSE(mask.isNull());
    for (int y = 0; y < mask.height(); ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(mask.constScanLine(y));
        for (int x = 0; x < mask.width(); ++x)
            ASSERT_TRUE(qRed(row[x]) == qGreen(row[x]) && qGreen(row[x]) == qBlue(row[x])) << x << "," << y;
    }
    EXPECT_EQ(qRed(mask.pixel(mask.width() / 2, mask.height() / 2)), 255);
    EXPECT_LT(qRed(mask.pixel(0, mask.height() / 2)), 32);
    EXPECT_LT(qRed(mask.pixel(mask.width() / 2, 0)), 32);
}

TEST(Watermark, WideTextAtTheTopRightStartsAtThirty)
{
    WatermarkSettings s;
    s.Kind = 1;
    s.Orientation = 2;
    s.Text = "A watermark far wider than the photo";
    s.FontSize = "12";
    const QImage before = filled(80, 40, qRgb(40, 40, 40));
    QImage photo = before;
    DrawTextWatermark(photo, s);
    EXPECT_EQ(ChangedColumnsFrom(before, photo), 29); // the outline reaches one pixel left of 30
}

int ChangedPixels(const QImage &before, const QImage &after, int *lastRow)
{
    int changed = 0;
    *lastRow = -1;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
            if (before.pixel(x, y) != after.pixel(x, y)) {
                ++changed;
                *lastRow = y;
            }
    return changed;
}

// A text in a bottom corner is drawn whole, as much of it as at the top, at
// every size; a small one keeps its place 30 pixels above the bottom edge.
TEST(Watermark, BottomTextIsDrawnWholeInsideThePicture)
{
    const QImage before = filled(420, 160, qRgb(40, 40, 40));
    for (const char *size : {"8", "14", "24", "36"}) {
        WatermarkSettings s;
        s.Kind = 1;
        s.Text = "Pixoria gjpq";
        s.FontSize = size;
        s.Orientation = 0;
        QImage top = before;
        DrawTextWatermark(top, s);
        int lastRow = -1;
        const int whole = ChangedPixels(before, top, &lastRow);
        ASSERT_GT(whole, 0);
        for (int corner : {1, 3}) {
            SCOPED_TRACE(std::string(size) + " pt, corner " + std::to_string(corner));
            s.Orientation = corner;
            QImage photo = before;
            DrawTextWatermark(photo, s);
            EXPECT_EQ(ChangedPixels(before, photo, &lastRow), whole);
            EXPECT_LT(lastRow, photo.height() - 1);
            if (std::string(size) == "8") {
                EXPECT_GE(lastRow, photo.height() - 30);
            }
        }
    }
}

TEST(Watermark, NonNumericFontSizeRaises)
{
    WatermarkSettings s;
    s.Kind = 1;
    s.FontSize = "big";
    QImage photo = filled(80, 40, qRgb(40, 40, 40));
    EXPECT_ANY_THROW(DrawTextWatermark(photo, s));
}

TEST(Watermark, TallPictureAtTheBottomLeftSitsAtTheTop)
{
    QImage mark = filled(4, 50, qRgb(255, 255, 255));
    mark.setPixel(1, 0, qRgb(9, 8, 7));
    QImage photo = filled(60, 20, qRgb(40, 40, 40));
    DrawPictureWatermark(photo, mark, 1);
    EXPECT_EQ(photo.pixel(31, 0), qRgb(9, 8, 7));
    EXPECT_EQ(photo.pixel(30, 0), qRgb(40, 40, 40)); // white is transparent

    QImage corner = filled(60, 20, qRgb(40, 40, 40));
    QImage dot = filled(2, 2, qRgb(1, 1, 1));
    DrawPictureWatermark(corner, dot, 3);
    EXPECT_EQ(corner.pixel(53, 13), qRgb(1, 1, 1)); // 5 from the right and the bottom
    EXPECT_EQ(corner.pixel(55, 15), qRgb(40, 40, 40));
}
