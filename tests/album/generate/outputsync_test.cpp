#include "albumfixture.h"

#include "album/generate/outputfolder/unsyncedoutput.h"
#include "tests/support/synccount.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace generate;
using testsupport::readBytes;
using testsupport::SyncCount;
using testsupport::SyncCounter;
using testsupport::writeBytes;

namespace {

// Every photo, thumbnail and page is renamed into place unsynced; the disk is synced once at the
// end, so the cost does not grow with the album. Only the mark is synced on its own.
TEST(OutputSync, AGenerationSyncsItsOutputOnceWhateverTheNumberOfPhotos)
{
    std::vector<SyncCount> made;
    for (const int photos : {2, 9}) {
        AlbumFixture album;
        for (int i = 1; i <= photos; ++i)
            album.addPhoto(QStringLiteral("p%1.jpg").arg(i), 300, 200);
        album.render.RemoteResize = 1;
        album.render.RemotePhotoWidth = 120;
        album.render.RemotePhotoHeight = 90;
        album.render.Resample = true;
        SyncCounter counter;
        ASSERT_EQ(album.generate(), GenerateJob::Outcome::Finished) << album.logged.join('\n').toStdString();
        made.push_back(counter.made());
        EXPECT_EQ(made.back().fileSystems, 1);
        EXPECT_FALSE(
            QFileInfo::exists(outputfolder::UnsyncedOutput::markFor(album.programFolder(), album.outputFolder())));
        EXPECT_TRUE(QFileInfo::exists(album.outputFolder() + QStringLiteral("p%1.jpg").arg(photos)));
    }
    EXPECT_EQ(made[0], made[1]);
    EXPECT_LE(made[0].files, 4); // the mark and the render record, each with its folder
}

// A crash before the closing sync may leave a photo cut short under its final name. The mark the
// run leaves behind makes the next generation make every photo again, though Smart Render would
// keep the photos already there; without a mark they are kept.
TEST(OutputSync, AMarkLeftBehindMakesEveryPhotoAgain)
{
    for (const bool marked : {false, true}) {
        SCOPED_TRACE(marked);
        AlbumFixture album;
        album.addPhoto(QStringLiteral("a.jpg"));
        album.addPhoto(QStringLiteral("b.jpg"));
        ASSERT_EQ(album.generate(), GenerateJob::Outcome::Finished);
        ASSERT_FALSE(album.values.state.RenderNeeded);
        const QString cut = album.outputFolder() + QStringLiteral("b.jpg");
        const QByteArray whole = readBytes(cut);
        ASSERT_TRUE(writeBytes(cut, whole.left(40)));
        const QString mark = outputfolder::UnsyncedOutput::markFor(album.programFolder(), album.outputFolder());
        if (marked) {
            ASSERT_TRUE(writeBytes(mark, ""));
        }

        album.boxes.clear();
        EXPECT_EQ(album.generate(), GenerateJob::Outcome::Finished);
        EXPECT_EQ(readBytes(cut), marked ? whole : whole.left(40));
        EXPECT_FALSE(
            QFileInfo::exists(outputfolder::UnsyncedOutput::markFor(album.programFolder(), album.outputFolder())));
        EXPECT_TRUE(album.boxes.isEmpty()) << album.boxes.join('\n').toStdString();
    }
}

} // namespace
