#pragma once

#include "cleaner/app/prefixpaths.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace app {

// The zip archive beside a backup file: the shortcut files one repair deleted, each stored
// under its Windows path ("C:/users/me/Desktop/x.lnk") so the restore puts it back where it was.
namespace backuparchive {

struct ArchivedFile
{
    QString windowsPath; // the entry name, with "/" for "\"
    QByteArray data;     // the file's bytes, as read
};

// The entry name a Windows path is stored under.
QString entryName(const QString &windowsPath);

// Creates a new archive at path (an existing file is never touched) holding the files, and
// returns true only when it is whole on disk. It is made in memory and written as a new file
// that gets its name only when whole, so a kill on the way leaves no part of it behind. On
// failure nothing is left at path and error says why.
bool write(const QString &path, const QList<ArchivedFile> &files, QString *error);

// The entry names in archive order; empty when the archive cannot be opened.
QStringList entryNames(const QString &path);

// The Windows path an entry may be restored to: a name on a drive ("X:/..."), with no ".",
// ".." or empty component and no control character. Empty when the name is refused.
QString restorableWindowsPath(const QString &entryName);

struct ExtractResult
{
    int restored = 0;
    QStringList leftAlone; // the Windows paths of files that exist now, left as they are
    QStringList refused;   // one text per entry the restore would not write, with the reason
    QStringList failures;  // one text per entry that could not be written, or the archive's own failure
};

// Puts back the shortcut files that the backup's records say the repair deleted
// (deletedShortcuts: their Windows paths), each as a new file (written whole, never in the place
// of anything there) in the folder reached as the deep scan reaches it (scan::DriveWalk over
// paths.driveRoots(): from the drive's folder one component at a time, through a link only where
// the scan follows one; missing folders are made only beneath folders so reached), and nothing
// else. Refused, with the reason: an entry that no record names, one whose name is no shortcut
// file (".lnk"), whose name is refused, whose host path lies elsewhere, or whose way leads where
// the scan does not go. A file, folder or link that exists at the place now is left alone. An
// entry whose data is no shortcut file (more than 1 MiB, damaged) is a failure with its reason.
ExtractResult extract(const QString &path, const PrefixPaths &paths, const QStringList &deletedShortcuts);

} // namespace backuparchive

} // namespace app
