/*
 * Reads a whole file only when it is a regular file no larger than a given size, and otherwise
 * says why in a RegularFile whose outcome tells missing, refused, failed and read apart.
 * readRegularFile checks the path's status before opening and opens without blocking. It then
 * checks the descriptor's status again and reads at most the size that status gave. refusal holds
 * the rule both checks share, and fileKindText names the kind of a refused file.
 */
#include "platform/fileio/regularfile.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace fileio {

namespace {

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

RegularFile refused(RegularFile::Outcome outcome, const QString &why)
{
    RegularFile file;
    file.outcome = outcome;
    file.error = why;
    return file;
}

// Why a file of this status is not read; empty when it is.
QString refusal(const struct stat &status, qint64 largest)
{
    if (!S_ISREG(status.st_mode))
        return QStringLiteral("it is %1, not a regular file").arg(fileKindText(status.st_mode));
    // With a limit of 1000 and a file of 1500 bytes the text reads "it holds 1500 bytes, more than
    // the 1000 that are read at most".
    if (status.st_size > largest)
        return QStringLiteral("it holds %1 bytes, more than the %2 that are read at most")
            .arg(qint64(status.st_size))
            .arg(largest);
    return QString();
}

} // namespace

QString fileKindText(mode_t mode)
{
    if (S_ISREG(mode))
        return QStringLiteral("a regular file");
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISFIFO(mode))
        return QStringLiteral("a FIFO");
    if (S_ISCHR(mode))
        return QStringLiteral("a character device");
    if (S_ISBLK(mode))
        return QStringLiteral("a block device");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    if (S_ISLNK(mode))
        return QStringLiteral("a symbolic link");
    return QStringLiteral("no file");
}

RegularFile readRegularFile(const QString &path, qint64 largest)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat before
    {
    };
    if (::stat(name.constData(), &before) != 0) {
        // A path that is not there is Missing with no error text, so a caller can tell absence
        // from failure.
        if (errno == ENOENT)
            return refused(RegularFile::Outcome::Missing, QString());
        return refused(RegularFile::Outcome::Failed, systemReason(errno));
    }
    // Opening a device can act on it (a tape rewinds): look before opening.
    if (const QString why = refusal(before, largest); !why.isEmpty())
        return refused(RegularFile::Outcome::Refused, why);
    // O_NONBLOCK keeps the open from waiting on a FIFO without a writer that took the name since
    // the look; O_NOCTTY keeps a terminal from becoming the controlling one.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return refused(errno == ENOENT ? RegularFile::Outcome::Missing : RegularFile::Outcome::Failed,
                       errno == ENOENT ? QString() : systemReason(errno));
    RegularFile file;
    // The entry may have been replaced between the look and the open: the descriptor decides.
    if (::fstat(fd, &file.status) != 0) {
        const int why = errno;
        ::close(fd);
        return refused(RegularFile::Outcome::Failed, systemReason(why));
    }
    if (const QString why = refusal(file.status, largest); !why.isEmpty()) {
        ::close(fd);
        return refused(RegularFile::Outcome::Refused, why);
    }
    // The buffer is sized from the descriptor's status, so a file that grows meanwhile is read
    // only up to the size it had.
    file.bytes.resize(qsizetype(file.status.st_size));
    qsizetype filled = 0;
    while (filled < file.bytes.size()) {
        const ssize_t got = ::read(fd, file.bytes.data() + filled, size_t(file.bytes.size() - filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            const int why = errno;
            ::close(fd);
            return refused(RegularFile::Outcome::Failed, systemReason(why));
        }
        if (got == 0)
            break; // cut short while being read: what was there
        filled += got;
    }
    ::close(fd);
    // A file shrunk while being read keeps only what was read: a status of 10 bytes and 6 bytes
    // read leave 6.
    file.bytes.truncate(filled);
    file.outcome = RegularFile::Outcome::Read;
    return file;
}

} // namespace fileio
