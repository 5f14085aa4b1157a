#include "platform/picture/orientation.h"

#include "tests/support/orientedjpeg.h"

#include <gtest/gtest.h>

using namespace picture;

namespace {

// The eight orientations laid on the four-colour picture put its colours where a camera's tag
// says they belong.
TEST(Orientation, EachExifValueTurnsThePictureAsTheCameraMeant)
{
    const QImage stored = testsupport::quarterPicture(6, 4);
    for (const testsupport::QuarterCorners &c : testsupport::kQuarterCorners) {
        const QImage upright = Oriented(stored, Orientation::fromExif(c.orientation));
        ASSERT_EQ(upright.size(), c.sideways ? QSize(4, 6) : QSize(6, 4)) << c.orientation;
        const int r = upright.width() - 1, b = upright.height() - 1;
        EXPECT_EQ(upright.pixel(0, 0), c.topLeft) << c.orientation;
        EXPECT_EQ(upright.pixel(r, 0), c.topRight) << c.orientation;
        EXPECT_EQ(upright.pixel(0, b), c.bottomLeft) << c.orientation;
        EXPECT_EQ(upright.pixel(r, b), c.bottomRight) << c.orientation;
    }
}

TEST(Orientation, QuarterTurnsOfTheAlbumComeOnTopOfTheFilesOwn)
{
    // A portrait photo turned clockwise by its tag and then left by the user is as stored.
    EXPECT_TRUE(Orientation::fromExif(6).then(Orientation::fromTurn(1)).isUpright());
    EXPECT_TRUE(Orientation::fromExif(8).then(Orientation::fromTurn(2)).isUpright());
    EXPECT_TRUE(Orientation::fromExif(3).then(Orientation::fromTurn(3)).isUpright());
    EXPECT_EQ(Orientation::fromExif(6).then(Orientation::fromTurn(2)), Orientation::fromExif(3));
    EXPECT_EQ(Orientation::fromExif(1).then(Orientation::fromTurn(1)), Orientation::fromExif(8));
    EXPECT_EQ(Orientation::fromExif(2).then(Orientation::fromTurn(2)), Orientation::fromExif(7));
    // Composing orientations gives the picture of turning twice, whichever two.
    const QImage stored = testsupport::quarterPicture(6, 4);
    for (int a = 1; a <= 8; ++a)
        for (int b = 1; b <= 8; ++b) {
            const Orientation first = Orientation::fromExif(a), second = Orientation::fromExif(b);
            EXPECT_EQ(Oriented(stored, first.then(second)), Oriented(Oriented(stored, first), second)) << a << " " << b;
        }
    // Values outside the tag's range leave the picture as it is stored.
    for (int v : {0, 9, -1, 65535})
        EXPECT_TRUE(Orientation::fromExif(v).isUpright()) << v;
}

TEST(Orientation, PlacementPutsEveryStoredPixelWhereOrientedRowsTakeItFrom)
{
    const QImage stored = testsupport::quarterPicture(5, 3);
    for (int v = 1; v <= 8; ++v) {
        const Orientation o = Orientation::fromExif(v);
        const QImage expected = Oriented(stored, o);
        QImage placed(expected.size(), QImage::Format_RGB32);
        const OrientedPlacement p = PlacementFor(o, stored.size(), placed.bytesPerLine() / 4);
        auto *out = reinterpret_cast<QRgb *>(placed.bits());
        for (int y = 0; y < stored.height(); ++y)
            for (int x = 0; x < stored.width(); ++x)
                out[p.origin + x * p.perColumn + y * p.perRow] = stored.pixel(x, y);
        EXPECT_EQ(placed, expected) << v;
    }
}

} // namespace
