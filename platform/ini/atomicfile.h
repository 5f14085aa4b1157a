#pragma once

#include <QByteArray>
#include <QString>

// Replaces the file at path with bytes so that a crash or a full disk leaves either the old file
// or the new one, never a part: the bytes go to a temporary file in the same folder, which is
// synced and then renamed over the old file. The file keeps its permission bits; a new file gets
// the usual ones (0666 less the umask). A symbolic link is followed, so the link stays a link.
// Throws IniError, naming the file and the reason, when any step fails; the old file is then
// unchanged and no temporary file is left behind.
void writeFileAtomically(const QString &path, const QByteArray &bytes);
