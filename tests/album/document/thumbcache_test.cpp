/*
 * Tests the numbered thumbnail cache files in a folder. It swaps two numbers when one file is
 * absent, removes a number and moves the later files down, and deletes bitmaps from the folder's
 * temp subfolder while other files stay.
 */
#include "album/document/thumbcache.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace document;
using testsupport::Missing;
using testsupport::readBytes;
using testsupport::writeBytes;

namespace {

class ThumbCache : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        folder = dir.path() + QLatin1Char('/');
        QDir().mkpath(folder + QLatin1String("temp"));
    }
    void put(int n, const char *content) { ASSERT_TRUE(writeBytes(ThumbCacheFileName(folder, n), content)); }
    QByteArray at(int n) { return readBytes(ThumbCacheFileName(folder, n)); }
    QTemporaryDir dir;
    QString folder;
};

TEST_F(ThumbCache, ExchangeWithFirstMissing)
{
    put(1, "b");
    // The missing file does not stop the exchange: 1's content moves to 0 and 1 is left missing.
    ExchangeThumbnails(folder, 0, 1);
    EXPECT_EQ(at(0), "b");
    EXPECT_EQ(at(1), Missing);
}

TEST_F(ThumbCache, RemoveMovesLaterFilesDown)
{
    put(0, "a");
    put(1, "b");
    put(2, "c");
    // The third argument is the file count; removing 1 of 3 moves 2 down to 1, leaving no gap in
    // the numbering.
    RemoveThumbnail(folder, 1, 3);
    EXPECT_EQ(at(0), "a");
    EXPECT_EQ(at(1), "c");
    EXPECT_EQ(at(2), Missing);
}

TEST_F(ThumbCache, DeleteTempFilesTakesBitmapsOnly)
{
    put(0, "a");
    QFile other(folder + QLatin1String("temp/keep.txt"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    QFile upper(folder + QLatin1String("temp/X.BMP"));
    ASSERT_TRUE(upper.open(QIODevice::WriteOnly));
    upper.close();
    DeleteTempFiles(folder);
    // The upper-case X.BMP is deleted as well, so the match ignores case; keep.txt stays.
    EXPECT_EQ(QDir(folder + QLatin1String("temp")).entryList(QDir::Files), QStringList{QStringLiteral("keep.txt")});
}

} // namespace
