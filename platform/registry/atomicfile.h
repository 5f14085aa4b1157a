#pragma once

#include <QByteArray>
#include <QString>

// Replaces the file at `path` with `data` so that a crash leaves either the old file or
// the new one whole: a temporary file in the same folder, fsync, rename, fsync of the
// folder. An existing file keeps its mode (and its owner where that may be set); a new
// file gets 0666 less the umask. A symbolic link is followed, so the link stays.
bool replaceFileAtomically(const QString &path, const QByteArray &data, QString *error);
