// A set of files replaced as one: all new or all old, whatever step fails.
#include "platform/fileio/atomicfile.h"
#include "tests/support/filefaults.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testsupport::readBytes;
using testsupport::writeBytes;

namespace {

// Each test starts with two old files, system.reg and user.reg; newSet adds a third, new.reg,
// which does not exist yet.
class FileSet : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(writeBytes(first(), "first old"));
        ASSERT_TRUE(writeBytes(second(), "second old"));
    }
    QString first() const { return dir.filePath("system.reg"); }
    QString second() const { return dir.filePath("user.reg"); }
    QString third() const { return dir.filePath("new.reg"); }
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System); }
    // new.reg comes first, then the two existing files. When secondSize is not zero, user.reg's
    // new content is that many 's' bytes, so that a size limit can make only its write fail.
    QList<fileio::NewContent> newSet(qsizetype secondSize = 0) const
    {
        return {{third(), "third new"},
                {first(), "first new"},
                {second(), secondSize ? QByteArray(secondSize, 's') : QByteArray("second new")}};
    }
    // After a failed replaceFiles, both old files keep their old bytes and the third name never
    // appears.
    void expectAllOld() const
    {
        EXPECT_EQ(readBytes(first()), "first old");
        EXPECT_EQ(readBytes(second()), "second old");
        EXPECT_FALSE(QFileInfo::exists(third()));
        EXPECT_EQ(files(), QStringList({"system.reg", "user.reg"})) << "no temporary or kept file is left";
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(FileSet, AllFilesAreReplacedTogether)
{
    QString error;
    ASSERT_TRUE(fileio::replaceFiles(newSet(), &error)) << error.toStdString();
    EXPECT_EQ(readBytes(first()), "first new");
    EXPECT_EQ(readBytes(second()), "second new");
    EXPECT_EQ(readBytes(third()), "third new");
    EXPECT_EQ(files(), QStringList({"new.reg", "system.reg", "user.reg"}));
}

TEST_F(FileSet, AWriteThatFailsChangesNoFile)
{
    QString error;
    {
        // 1024 bytes lets the short contents through but not user.reg's 4096, so the error must
        // name second() and every file must stay old.
        testsupport::FileSizeLimit limit(1024);
        EXPECT_FALSE(fileio::replaceFiles(newSet(4096), &error));
    }
    EXPECT_TRUE(error.contains(second())) << error.toStdString();
    expectAllOld();
}

TEST_F(FileSet, AReplacementThatFailsPutsTheOthersBack)
{
    QStringList left;
    QString error;
    {
        // ImmutableFile keeps user.reg from being changed while the block runs, so its replacement
        // fails after others may already be in place; where that cannot be done, active() is false
        // and the test is skipped.
        testsupport::ImmutableFile locked(second());
        if (!locked.active())
            GTEST_SKIP() << "chattr +i is not available here";
        EXPECT_FALSE(fileio::replaceFiles(newSet(), &error, &left));
    }
    EXPECT_TRUE(error.contains(second())) << error.toStdString();
    // Nothing is reported in left: every file already replaced was put back.
    EXPECT_TRUE(left.isEmpty());
    expectAllOld();
}

TEST(AtomicFile, ALinkAtTheNameIsRefusedWhenAsked)
{
    QTemporaryDir dir;
    const QString outside = dir.filePath("outside.txt");
    const QString link = dir.filePath("in.lnk");
    ASSERT_TRUE(writeBytes(outside, "keep me"));
    QFile::link(outside, link);
    QString error;
    // With LastLink::Refuse, replaceFile fails on a link at the name and names it in the error,
    // leaving both the link and the file it points at unchanged.
    EXPECT_FALSE(fileio::replaceFile(link, "new", &error, fileio::LastLink::Refuse));
    EXPECT_TRUE(error.contains("symbolic link")) << error.toStdString();
    EXPECT_EQ(readBytes(outside), "keep me");
    EXPECT_TRUE(QFileInfo(link).isSymLink());
}
