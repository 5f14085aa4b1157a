#pragma once

#include <QString>
#include <QTime>

namespace app {

// Names of the files one repair leaves in the Backup folder: SaltruneBK<T>.bkp and the
// archive SaltruneBK<T>.zip beside it, T being the seconds since local midnight.
namespace backupnames {

// T: the seconds since midnight held as a 32-bit float, rounded to 7 significant digits,
// without trailing zeros ("45296.52", "9012.345", "300").
QString secondsSinceMidnightText(QTime time);

// "<folder>/SaltruneBK<T>"
QString baseName(const QString &backupFolder, QTime time);

// A backup path no file occupies yet, its archive path free as well: base + ".bkp", else
// base + "_2.bkp", "_3.bkp"... A repair never writes into an older backup.
QString freeBackupPath(const QString &backupFolder, QTime time);

// The archive beside a backup: only the final ".bkp" (any letter case) becomes ".zip";
// a name without that extension gets ".zip" added.
QString archivePathFor(const QString &backupPath);

// Whether a file name is listed as a backup: it holds "SaltruneBK" and ".bkp", ignoring case.
bool isBackupFileName(const QString &fileName);

} // namespace backupnames

} // namespace app
