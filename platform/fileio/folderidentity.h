#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <compare>

#include <sys/stat.h>

namespace fileio {

// What a file or folder is apart from its name: its device and inode. A file that is renamed
// keeps them; another file that takes the name has others. Ordered, so a set can hold them.
struct FileIdentity
{
    quint64 device = 0;
    quint64 inode = 0;

    bool valid() const { return inode != 0; }
    auto operator<=>(const FileIdentity &) const = default;
};
using FolderIdentity = FileIdentity;

// The identity a status names.
inline FileIdentity identityOf(const struct stat &status)
{
    return {quint64(status.st_dev), quint64(status.st_ino)};
}

// The file or folder at path, a link at path followed; an invalid identity when nothing is there.
FileIdentity fileIdentity(const QString &path);
// The same without following a link at path: a link is itself.
FileIdentity entryIdentity(const QByteArray &path);
// The file or folder open at fd; an invalid identity when it cannot be told.
FileIdentity openIdentity(int fd);

// The folder at path (a link to a folder is followed); an invalid identity when there is no
// folder there.
FolderIdentity folderIdentity(const QString &path);

// Whether a and b name the same file or folder, by device and inode, whatever the two names look
// like; false when either is not there.
bool sameFile(const QString &a, const QString &b);

// Why files cannot be made in folder (an existing folder), or an empty text when they can.
QString folderWriteRefusal(const QString &folder);

} // namespace fileio
