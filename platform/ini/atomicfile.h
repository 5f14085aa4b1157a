#pragma once

#include <QByteArray>
#include <QString>

namespace ini {

// Replaces the file at path with bytes as fileio::replaceFile does (the old file or the new one
// whole, mode and links kept). Throws IniError, naming the file and the reason, when any step
// fails; the old file is then unchanged and no temporary file is left behind.
void writeFileAtomically(const QString &path, const QByteArray &bytes);

} // namespace ini
