#include "platform/ini/atomicfile.h"
#include "platform/ini/inierror.h"

#include "testfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

QStringList filesIn(const QTemporaryDir &dir)
{
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

// Makes writes beyond a few bytes fail as on a full disk, also for root.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old {};
    void (*m_oldHandler)(int) = nullptr;
};

TEST(AtomicFile, FailedWriteLeavesOldFileWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("album.cat");
    writeBytes(path, "old content\n");
    {
        FileSizeLimit limit(4);
        EXPECT_THROW(writeFileAtomically(path, QByteArray(4096, 'n')), IniError);
    }
    EXPECT_EQ(readBytes(path), "old content\n");
    EXPECT_EQ(filesIn(dir), QStringList({"album.cat"}));
}

TEST(AtomicFile, KeepsModeAndLink)
{
    QTemporaryDir dir;
    const QString real = dir.filePath("real.prf");
    const QString link = dir.filePath("link.prf");
    writeBytes(real, "old");
    QFile::setPermissions(real, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    QFile::link(real, link);
    writeFileAtomically(link, "new");
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readBytes(real), "new");
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(real).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(filesIn(dir), QStringList({"link.prf", "real.prf"}));
}

TEST(AtomicFile, FolderInTheWayIsReported)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("busy/inner");
    EXPECT_THROW(writeFileAtomically(dir.filePath("busy"), "x"), IniError);
    EXPECT_TRUE(QFileInfo(dir.filePath("busy/inner")).isDir());
    EXPECT_TRUE(filesIn(dir).isEmpty());
}

} // namespace
