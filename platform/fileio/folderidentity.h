#pragma once

#include <QString>
#include <QtGlobal>

namespace fileio {

// What a folder is apart from its name: its device and inode. A folder that is renamed keeps
// them; another folder that takes the name has others.
struct FolderIdentity
{
    quint64 device = 0;
    quint64 inode = 0;

    bool valid() const { return inode != 0; }
    bool operator==(const FolderIdentity &) const = default;
};

// The folder at path (a link to a folder is followed); an invalid identity when there is no
// folder there.
FolderIdentity folderIdentity(const QString &path);

// Whether a and b name the same file or folder, by device and inode, whatever the two names look
// like; false when either is not there.
bool sameFile(const QString &a, const QString &b);

// Why files cannot be made in folder (an existing folder), or an empty text when they can.
QString folderWriteRefusal(const QString &folder);

} // namespace fileio
