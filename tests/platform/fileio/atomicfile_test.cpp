/*
 * Exercises fileio's whole-file writers on real temporary folders: replaceFile, copyFileOver,
 * createFile and syncFileSystem. Each test checks the bytes at the target and, through filesIn,
 * that no extra file was left beside it, so a write is seen to land whole or not at all. Faults
 * are made from outside: a file size limit stops a write, and a forked child is killed by SIGXFSZ
 * partway through. SyncCounter counts the syncs a call makes as the pair compared with SyncCount.
 */
#include "platform/fileio/atomicfile.h"
#include "tests/support/filefaults.h"
#include "tests/support/synccount.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace fileio;
using testsupport::readBytes;
using testsupport::writeBytes;

namespace {

// Lists hidden and system files too, so a leftover temporary file with a dot name is seen; folders
// are not listed.
QStringList filesIn(const QTemporaryDir &dir)
{
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

using testsupport::FileSizeLimit;

TEST(AtomicFile, FailedWriteLeavesOldFileWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("album.cat");
    ASSERT_TRUE(writeBytes(path, "old content\n"));
    QString error;
    {
        // The limit holds only inside this block, so the reads and listings below are not hit by
        // it; 4 bytes is far below the 4096 to be written, so the write cannot complete.
        FileSizeLimit limit(4);
        EXPECT_FALSE(fileio::replaceFile(path, QByteArray(4096, 'n'), &error));
    }
    // The error message names the path that was being replaced.
    EXPECT_TRUE(error.contains(path)) << error.toStdString();
    EXPECT_EQ(readBytes(path), "old content\n");
    EXPECT_EQ(filesIn(dir), QStringList({"album.cat"}));
}

TEST(AtomicFile, KeepsModeAndLink)
{
    QTemporaryDir dir;
    const QString real = dir.filePath("real.prf");
    const QString link = dir.filePath("link.prf");
    ASSERT_TRUE(writeBytes(real, "old"));
    // The target gets mode 0640 before the link is made; replaceFile through the link must keep
    // both the mode and the link.
    QFile::setPermissions(real, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    QFile::link(real, link);
    ASSERT_TRUE(fileio::replaceFile(link, "new", nullptr));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readBytes(real), "new");
    struct stat info
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(real).constData(), &info), 0);
    // 0640 is ReadOwner, WriteOwner and ReadGroup; masking with 07777 drops the file type bits
    // from st_mode.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(filesIn(dir), QStringList({"link.prf", "real.prf"}));
}

TEST(AtomicFile, FolderInTheWayIsReported)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("busy/inner");
    QString error;
    // busy is a folder that holds something, so replaceFile must fail rather than put a file
    // there; filesIn lists no folders, so an empty list means no temporary file was left.
    EXPECT_FALSE(fileio::replaceFile(dir.filePath("busy"), "x", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QFileInfo(dir.filePath("busy/inner")).isDir());
    EXPECT_TRUE(filesIn(dir).isEmpty());
}

TEST(AtomicFile, CopyReplacesWholeOrNotAtAll)
{
    QTemporaryDir dir;
    const QString from = dir.filePath("photo.jpg");
    const QString to = dir.filePath("web.jpg");
    // 3 << 20 is 3 MiB.
    const QByteArray big(3 << 20, 'p'); // more than one piece
    ASSERT_TRUE(writeBytes(from, big));
    ASSERT_TRUE(writeBytes(to, "old"));
    QString error;
    // A missing source fails before the target is touched, and the message names the source, not
    // the target.
    EXPECT_FALSE(fileio::copyFileOver(dir.filePath("missing.jpg"), to, &error));
    EXPECT_TRUE(error.contains("missing.jpg")) << error.toStdString();
    EXPECT_EQ(readBytes(to), "old");
    ASSERT_TRUE(fileio::copyFileOver(from, to, &error)) << error.toStdString();
    EXPECT_EQ(readBytes(to), big);
    EXPECT_EQ(filesIn(dir), QStringList({"photo.jpg", "web.jpg"}));
}

// Album files, settings, hives and backups: the file before its rename, its folder after. Output
// that can be made again: renamed into place unsynced, and its whole disk synced once at the end.
TEST(AtomicFile, DeferredReplacementsAreSyncedOnceBySyncFileSystem)
{
    QTemporaryDir dir;
    const QString page = dir.filePath("page.htm");
    const QString copy = dir.filePath("web.jpg");
    ASSERT_TRUE(writeBytes(page, "old"));
    QString error;
    {
        testsupport::SyncCounter counter;
        ASSERT_TRUE(fileio::replaceFile(page, "settings", &error)) << error.toStdString();
        // A default replace makes {2, 0}: two syncs for the file and its folder, none of the whole
        // disk.
        EXPECT_EQ(counter.made(), testsupport::SyncCount({2, 0}));
    }
    {
        testsupport::SyncCounter counter;
        for (int i = 0; i < 5; ++i)
            ASSERT_TRUE(
                fileio::replaceFile(page, "page " + QByteArray::number(i), &error, LastLink::Follow, Sync::Deferred))
                << error.toStdString();
        ASSERT_TRUE(fileio::copyFileOver(page, copy, &error, Sync::Deferred)) << error.toStdString();
        // Five deferred replaces and one deferred copy make {0, 0}; a single syncFileSystem then
        // makes {0, 1}, however many writes came before.
        EXPECT_EQ(counter.made(), testsupport::SyncCount({0, 0}));
        ASSERT_TRUE(fileio::syncFileSystem(dir.path(), &error)) << error.toStdString();
        EXPECT_EQ(counter.made(), testsupport::SyncCount({0, 1}));
    }
    EXPECT_EQ(readBytes(page), "page 4");
    EXPECT_EQ(readBytes(copy), "page 4");
    EXPECT_EQ(filesIn(dir), QStringList({"page.htm", "web.jpg"}));

    // syncFileSystem on a path that is not there fails and names it.
    EXPECT_FALSE(fileio::syncFileSystem(dir.filePath("gone"), &error));
    EXPECT_TRUE(error.contains("gone")) << error.toStdString();
}

// A new file never takes the place of anything at its name, and a link there is never
// followed: not to a file, not to a folder, not to a place where nothing is yet.
TEST(AtomicFile, CreateFileNeverReplacesAndNeverWritesThroughALink)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("file.lnk"), folder = dir.filePath("folder");
    ASSERT_TRUE(writeBytes(file, "mine"));
    ASSERT_TRUE(QDir().mkpath(folder));
    struct Case
    {
        const char *name;
        QString linkTo; // empty: the name itself is what is there
    };
    const Case cases[] = {
        {"file.lnk", {}},
        {"folder", {}},
        {"to-file.lnk", file},
        {"to-folder.lnk", folder},
        {"dangling.lnk", dir.filePath("nowhere.lnk")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(c.name);
        // A link is made only for cases with a target; the dangling one points at nowhere.lnk,
        // which must still not exist at the end.
        if (!c.linkTo.isEmpty()) {
            ASSERT_TRUE(QFile::link(c.linkTo, path));
        }
        bool existed = false;
        QString error;
        EXPECT_FALSE(fileio::createFile(path, "restored", &error, &existed));
        // existed is true for every case, the dangling link included, because something stands at
        // the name even where it leads nowhere.
        EXPECT_TRUE(existed) << error.toStdString();
        // What was at the name is left as it was: still a link for the link cases, still the plain
        // file or folder otherwise.
        EXPECT_EQ(QFileInfo(path).isSymLink(), !c.linkTo.isEmpty());
    }
    EXPECT_EQ(readBytes(file), "mine");
    EXPECT_TRUE(QDir(folder).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("nowhere.lnk"))) << "made through the dangling link";
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList({"dangling.lnk", "file.lnk", "folder", "to-file.lnk", "to-folder.lnk"}));

    // existed starts true so the call is seen to set it to false for a fresh name.
    bool existed = true;
    EXPECT_TRUE(fileio::createFile(dir.filePath("new.lnk"), "restored", nullptr, &existed));
    EXPECT_FALSE(existed);
    EXPECT_EQ(readBytes(dir.filePath("new.lnk")), "restored");
}

// A process killed while it writes a new file (here by the file size limit) leaves nothing in
// the folder that could pass for one of the user's files.
TEST(AtomicFile, CreateFileKilledWhileWritingLeavesNothingBehind)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Restored.lnk");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // SIGXFSZ is put back to its default so crossing the limit kills the child, rather than
        // making the write fail with an error; the parent checks for exactly that signal.
        std::signal(SIGXFSZ, SIG_DFL);
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        // 4096 bytes against a 1 MiB write: the child dies partway through it.
        limit.rlim_cur = 4096;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        fileio::createFile(path, QByteArray(1 << 20, 'x'), nullptr);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "the write was not stopped midway";
    // Neither the target name nor any temporary file is left.
    EXPECT_EQ(filesIn(dir), QStringList());
}

} // namespace
