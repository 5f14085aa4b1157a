#include "albumfixture.h"

#include "album/document/filestorage.h"
#include "platform/picture/jpegcodec.h"
#include "tests/support/orientedjpeg.h"
#include "tests/support/testfiles.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace generate;
using testsupport::cornerColour;
using testsupport::near;

namespace {

// The picture at the four points a quarter of the way in from each corner of rect has the corners c.
void ExpectQuarters(const QImage &picture, const QRect &rect, const testsupport::QuarterCorners &c,
                    const std::string &what)
{
    const int left = rect.left() + rect.width() / 4, right = rect.left() + rect.width() * 3 / 4;
    const int top = rect.top() + rect.height() / 4, bottom = rect.top() + rect.height() * 3 / 4;
    EXPECT_TRUE(near(picture.pixel(left, top), c.topLeft)) << what << " top left";
    EXPECT_TRUE(near(picture.pixel(right, top), c.topRight)) << what << " top right";
    EXPECT_TRUE(near(picture.pixel(left, bottom), c.bottomLeft)) << what << " bottom left";
    EXPECT_TRUE(near(picture.pixel(right, bottom), c.bottomRight)) << what << " bottom right";
}

// A camera photo stored 192 x 96 with orientation in its tag, in place of the fixture's photo.
QByteArray PutTaggedPhoto(AlbumFixture &album, int orientation)
{
    album.addPhoto(QStringLiteral("portrait.jpg"));
    const QByteArray tagged = testsupport::withExifOrientation(
        picture::encodeJpeg(testsupport::quarterPicture(192, 96), 95), orientation);
    EXPECT_TRUE(testsupport::writeBytes(album.photosFolder() + QStringLiteral("portrait.jpg"), tagged));
    return tagged;
}

// A photo tagged to be turned is upright in the basic album: its thumbnail, its size in the photo
// record, and its published photo, resized (a new upright picture) or copied as it is (the very
// file, whose tag browsers apply).
TEST(GenerateOrientation, TaggedPhotoIsUprightOnTheIndexAndOnItsPage)
{
    for (const int orientation : {1, 3, 6, 8, 2}) {
        for (const bool resize : {false, true}) {
            const std::string what = "orientation " + std::to_string(orientation) + (resize ? ", resized" : ", copied");
            AlbumFixture album;
            const QByteArray tagged = PutTaggedPhoto(album, orientation);
            album.render.RemoteResize = resize ? 1 : 0;
            album.render.RemotePhotoWidth = album.render.RemotePhotoHeight = 120;
            album.render.Resample = true;
            ASSERT_EQ(album.generate(), GenerateJob::Outcome::Finished) << what;
            const testsupport::QuarterCorners &c = testsupport::quarterCorners(orientation);

            const document::FileStorage &record = *album.photos.record(0);
            EXPECT_EQ(QSize(record.PictureWidth, record.PictureHeight), c.sideways ? QSize(96, 192) : QSize(192, 96))
                << what;

            const QString photo = album.outputFolder() + QStringLiteral("portrait.jpg");
            if (resize) {
                const QImage published = picture::readJpeg(photo);
                ASSERT_EQ(published.size(), c.sideways ? QSize(60, 120) : QSize(120, 60)) << what;
                ExpectQuarters(published, published.rect(), c, what + ", photo");
            } else {
                EXPECT_EQ(album.read(QStringLiteral("portrait.jpg")), tagged) << what;
            }

            // The thumbnail with its border and its shadow of 16 pixels to the right and below.
            const QImage thumbnail = picture::readJpeg(album.outputFolder() + QStringLiteral("thumb_jpg_portrait.jpg"));
            ASSERT_FALSE(thumbnail.isNull()) << what;
            const QRect picture(0, 0, thumbnail.width() - 16, thumbnail.height() - 16);
            EXPECT_EQ(picture.width() < picture.height(), c.sideways) << what;
            ExpectQuarters(thumbnail, picture, c, what + ", thumbnail");
        }
    }
}

// On a template album's composite picture the thumbnail is drawn upright, in the place the image
// map links.
TEST(GenerateOrientation, TaggedPhotoIsUprightOnTheCompositePicture)
{
    for (const int orientation : {6, 8, 3, 5}) {
        const std::string what = "orientation " + std::to_string(orientation);
        AlbumFixture album;
        PutTaggedPhoto(album, orientation);
        album.useTemplate();
        ASSERT_EQ(album.generate(), GenerateJob::Outcome::Finished) << what;
        const QByteArray page = album.read(QStringLiteral("myalbum.htm"));
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("COORDS=\"(\\d+),(\\d+),(\\d+),(\\d+)\""))
                                              .match(QString::fromLatin1(page));
        ASSERT_TRUE(m.hasMatch()) << what;
        // The map's rectangle is the thumbnail's place widened by a pixel, and the frame is inside.
        const QRect place(QPoint(m.captured(1).toInt() + 3, m.captured(2).toInt() + 3),
                          QPoint(m.captured(3).toInt() - 3, m.captured(4).toInt() - 3));
        const testsupport::QuarterCorners &c = testsupport::quarterCorners(orientation);
        EXPECT_EQ(place.width() < place.height(), c.sideways) << what;
        ExpectQuarters(picture::readJpeg(album.outputFolder() + QStringLiteral("myalbum_thumb.jpg")), place, c, what);
    }
}

} // namespace
