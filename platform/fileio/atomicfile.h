#pragma once

#include <QByteArray>
#include <QString>

namespace fileio {

// Replaces the file at path with data so that a crash or a full disk leaves either the old file
// or the new one whole, never a part: the bytes go to a temporary file in the same folder, which
// is synced, renamed over the old file, and the folder synced. An existing file keeps its mode
// (and its owner where that may be set); a new file gets 0666 less the umask. A symbolic link is
// followed, so the link stays a link; a dangling one gets the file it names.
// On failure the old file is unchanged, no temporary file is left, and error (when given) names
// the file and the reason.
bool replaceFile(const QString &path, const QByteArray &data, QString *error);

// Copies the file from over the file to in the same way, a piece at a time.
bool copyFileOver(const QString &from, const QString &to, QString *error);

} // namespace fileio
