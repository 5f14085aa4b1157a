/*
 * Tells what a path names apart from its name. Each lookup stats a path (following a link, or for
 * entryIdentity not) or an open descriptor and keeps only device and inode through identityOf. An
 * empty path or a failed call gives an invalid identity. sameFile compares two paths through
 * std::filesystem, and folderWriteRefusal asks access() whether files can be made in a folder.
 */
#include "platform/fileio/folderidentity.h"

#include <QFile>

#include <cerrno>
#include <filesystem>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace fileio {

bool sameFile(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    std::error_code error;
    const bool same = std::filesystem::equivalent(std::filesystem::path(QFile::encodeName(a).toStdString()),
                                                  std::filesystem::path(QFile::encodeName(b).toStdString()), error);
    // equivalent sets an error when either path is missing, so a missing file gives false.
    return !error && same;
}

FileIdentity fileIdentity(const QString &path)
{
    struct stat st = {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return identityOf(st);
}

FileIdentity entryIdentity(const QByteArray &path)
{
    struct stat st = {};
    if (path.isEmpty() || ::lstat(path.constData(), &st) != 0)
        return {};
    return identityOf(st);
}

FileIdentity openIdentity(int fd)
{
    struct stat st = {};
    if (::fstat(fd, &st) != 0)
        return {};
    return identityOf(st);
}

FolderIdentity folderIdentity(const QString &path)
{
    struct stat st = {};
    // Something that is there but is not a folder also gets an invalid identity, so a regular file
    // never passes for a folder.
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return {};
    return identityOf(st);
}

QString folderWriteRefusal(const QString &folder)
{
    // Making a file needs write and search permission on the folder; a read-only mount says so too.
    if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0)
        return {};
    // errno from access gives the reason, a read-only mount included.
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace fileio
