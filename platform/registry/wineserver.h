#pragma once

#include <QString>

namespace registry {

// Whether a wineserver runs on a Wine prefix. While one runs, the prefix's registry lives
// in the server's memory: its hive files are stale, and the server overwrites them when
// it stops, so nothing else may write them then.
struct WineServerStatus
{
    bool running = false;
    qint64 pid = 0;    // the server's process id, when known
    QString serverDir; // the server's socket folder, when found
};

// Looks for the server in two independent ways and reports it running when either finds
// it: the lock file of the server's socket folder (server-<device>-<inode> of the prefix
// folder, under /tmp/.wine-<uid> or the folder the prefix's "wineserver" file names) held
// by a live lock, and a wineserver process whose working folder is that socket folder.
WineServerStatus wineServerStatus(const QString &prefixDir);

// The message that explains why a change to the prefix's registry is refused.
QString wineServerRunningMessage(const QString &prefixDir, const WineServerStatus &status);

} // namespace registry
