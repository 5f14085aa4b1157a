#pragma once

#include <QString>
#include <QStringList>

namespace app {

// The files the program's own writes leave behind when it is killed on the way: the temporary
// files beside a replaced file (".~<letters>.tmp", and ".~<letters>.old" beside the hive files
// of a set), and the temporary archives of older versions ("SaltruneBK….zip.XXXXXX"). Nothing
// else ever matches.
bool isLeftoverName(const QString &fileName);

// Removes the leftovers from the prefix folder and from the Backup folder, at start: the prefix
// is this instance's alone then (one instance a prefix), but the Backup folder is shared by the
// instances of every prefix, so its leftovers are removed only while no repair works in it
// (BackupFolderInUse). Only regular files are removed, each through its opened folder. Returns
// the paths removed.
QStringList removeLeftovers(const QString &prefixFolder, const QString &backupFolder);

// Marks the Backup folder as in use by a repair for as long as it lives, so no start of another
// instance takes the repair's temporary files for leftovers. A folder that is not there (yet)
// is not marked.
class BackupFolderInUse
{
public:
    explicit BackupFolderInUse(const QString &backupFolder);
    ~BackupFolderInUse();
    BackupFolderInUse(const BackupFolderInUse &) = delete;
    BackupFolderInUse &operator=(const BackupFolderInUse &) = delete;

private:
    int m_fd = -1;
};

} // namespace app
