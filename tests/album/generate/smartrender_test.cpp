/*
 * Checks Smart Render: a second generation must render a photo again only when its source no
 * longer matches what the output was made from. Each case builds a fresh album and generates once.
 * It then overwrites the rendered file with a marker and changes the source, and may delete the
 * render record or mark it as an older format. After a second generation, the marker survives
 * exactly when no new rendering was written. The helpers set and read file times and sample one
 * pixel, so a new rendering can be compared with its source.
 */
#include "albumfixture.h"

#include "album/generate/outputfolder/renderrecord.h"
#include "tests/support/testfiles.h"

#include <QDateTime>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <functional>

using namespace generate;
using testsupport::readBytes;
using testsupport::writeBytes;

namespace {

void setModified(const QString &path, const QDateTime &when)
{
    QFile file(path);
    // An ASSERT inside a helper returns only from the helper, so callers that must stop on failure
    // wrap the call in ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
}

QDateTime modified(const QString &path)
{
    return QFileInfo(path).lastModified();
}

QRgb middle(const QString &path)
{
    const QImage image(path, "JPEG");
    // Samples the horizontal middle of the third row; a 120x80 image gives pixel (60, 2). An
    // unreadable file yields 0, so two unreadable files compare equal.
    return image.isNull() ? 0 : image.pixel(image.width() / 2, 2);
}

// A second generation with nothing to render again, after the source photo
// has been changed (or not) as each case says: the rendered photo is made
// again exactly when the source is not what it was made from, and then it
// and its thumbnail show the new picture.
TEST(SmartRender, PhotoWhoseSourceChangedIsRenderedAgain)
{
    const QByteArray marker = "stands in for the photo rendered before";
    const struct
    {
        const char *name;
        std::function<void(const QString &source)> change;
        bool renderedAgain;
        // Aggregate initialization leaves these defaults in place for every case that lists only
        // three values.
        bool smartRender = true;
        bool keepRecord = true;
        bool olderRecord = false; // the record of a version that left tagged photos sideways
    } cases[] = {
        {"unchanged", [](const QString &) {}, false},
        {"replaced by another picture",
         [](const QString &source) {
             QImage blue(120, 80, QImage::Format_RGB32);
             blue.fill(Qt::blue);
             ASSERT_TRUE(blue.save(source, "JPEG", 90));
         },
         true},
        {"replaced, the old time kept",
         [](const QString &source) {
             const QDateTime before = modified(source);
             QImage blue(120, 80, QImage::Format_RGB32);
             blue.fill(Qt::blue);
             ASSERT_TRUE(blue.save(source, "JPEG", 90));
             // Restoring the old time leaves only the bytes changed, so the change must be found
             // without help from the modification time.
             setModified(source, before);
         },
         true},
        {"same bytes, written again", [](const QString &source) { setModified(source, modified(source).addSecs(60)); },
         true},
        {"replaced, Smart Render off",
         [](const QString &source) {
             QImage blue(120, 80, QImage::Format_RGB32);
             blue.fill(Qt::blue);
             ASSERT_TRUE(blue.save(source, "JPEG", 90));
         },
         true, false},
        {"no record, source older than the photo", [](const QString &) {}, false, true, false},
        {"no record, source written after the photo",
         [](const QString &source) { setModified(source, QDateTime::currentDateTime()); }, true, true, false},
        {"rendered by a version that did not turn photos as their files ask", [](const QString &) {}, true, true, true,
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        AlbumFixture album;
        album.addPhoto(QStringLiteral("p.jpg"));
        const QString source = album.photosFolder() + QStringLiteral("p.jpg");
        const QString rendered = album.outputFolder() + QStringLiteral("p.jpg");
        const QString thumbnail = album.outputFolder() + QStringLiteral("thumb_jpg_p.jpg");
        // The source is set an hour back, so the photo rendered next is newer than it, and so is
        // the marker dated half an hour back below. The case that dates the source to now is the
        // only one that makes it newer again.
        setModified(source, QDateTime::currentDateTime().addSecs(-3600));
        ASSERT_EQ(album.generate(), GenerateJob::Outcome::Finished);
        // With nothing pending after the first run, any re-rendering in the second run can only
        // come from the source check.
        ASSERT_FALSE(album.values.state.RenderNeeded);
        ASSERT_TRUE(QFile::exists(rendered));
        const QString record = outputfolder::RenderRecord::fileFor(album.programFolder(), album.outputFolder());
        if (!c.keepRecord) {
            ASSERT_TRUE(QFile::remove(record));
        }
        if (c.olderRecord) {
            QByteArray bytes = readBytes(record);
            // The header is exactly 25 bytes before its newline, so replacing bytes 0..24 changes
            // only the final digit and keeps the rest of the record.
            ASSERT_TRUE(bytes.startsWith("Pixoria rendered photos 2\n"));
            ASSERT_TRUE(writeBytes(record, bytes.replace(0, 25, "Pixoria rendered photos 1")));
        }

        // The file in the output folder is made to differ from any rendering, so a new one shows.
        ASSERT_TRUE(writeBytes(rendered, marker));
        setModified(rendered, QDateTime::currentDateTime().addSecs(-1800));
        // The change lambdas use ASSERT_TRUE, which only leaves the lambda; this wrapper makes
        // such a failure stop the case.
        ASSERT_NO_FATAL_FAILURE(c.change(source));
        album.settings.RenderPhotos = c.smartRender;
        ASSERT_EQ(album.generate(), GenerateJob::Outcome::Finished);

        // Any new rendering replaces the marker bytes, so a difference means the photo was written
        // again.
        EXPECT_EQ(readBytes(rendered) != marker, c.renderedAgain);
        if (c.renderedAgain) {
            EXPECT_EQ(middle(rendered), middle(source));
            // The thumbnail must be blue exactly when the source is, which shows it was remade
            // from the new picture.
            EXPECT_EQ(middle(thumbnail) == qRgb(0, 0, 255), middle(source) == qRgb(0, 0, 255));
        }
    }
}

} // namespace
