#include "platform/ini/atomicfile.h"

#include "platform/ini/inierror.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void fail(const QString &path, const char *what, int error)
{
    throw IniError(QStringLiteral("Cannot write \"%1\": %2 (%3)")
                       .arg(path, QString::fromLatin1(what), QString::fromLocal8Bit(std::strerror(error))));
}

// The file that really gets replaced: the end of a chain of symbolic links.
QString targetOf(const QString &path)
{
    QFileInfo info(path);
    if (!info.isSymLink())
        return path;
    const QString target = info.canonicalFilePath();
    if (!target.isEmpty())
        return target;
    return info.symLinkTarget(); // dangling link: create the file it names
}

bool writeAll(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        left -= n;
    }
    return true;
}

QByteArray folderOf(const QByteArray &file)
{
    return QFile::encodeName(QFileInfo(QFile::decodeName(file)).absolutePath());
}

int createTemporary(const QByteArray &folder, QByteArray *tempName)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        // A short name of its own, so a file name near the length limit still gets a partner.
        *tempName = folder + "/.~" + QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".tmp";
        // 0666 lets the umask decide for a new file, as an ordinary create would.
        const int fd = ::open(tempName->constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

void syncFolderOf(const QByteArray &file)
{
    const QByteArray folder = folderOf(file);
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd); // the rename is done; a failed folder sync cannot be undone, only hoped for
        ::close(fd);
    }
}

} // namespace

void writeFileAtomically(const QString &path, const QByteArray &bytes)
{
    const QByteArray target = QFile::encodeName(targetOf(path));
    QByteArray temp;
    const int fd = createTemporary(folderOf(target), &temp);
    if (fd < 0)
        fail(path, "cannot create a temporary file beside it", errno);

    struct stat old {};
    const bool existed = ::stat(target.constData(), &old) == 0;
    bool ok = writeAll(fd, bytes);
    int error = errno;
    if (ok && existed && ::fchmod(fd, old.st_mode & 07777) != 0) {
        ok = false;
        error = errno;
    }
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        error = errno;
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && ::rename(temp.constData(), target.constData()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(temp.constData());
        fail(path, "the new content could not be stored", error);
    }
    syncFolderOf(target);
}
