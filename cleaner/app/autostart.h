#pragma once

#include <QString>

namespace app {

// Start-up registration: an XDG autostart entry that the desktop session runs at every
// log-on, starting the program with a quick scan. (A Run value in the prefix would name a
// Windows program that is not there; Wine would try to start it and the scan would call it
// broken.)
namespace autostart {

// $XDG_CONFIG_HOME/autostart/saltrune.desktop (~/.config when the variable is unset).
QString entryPath();

bool exists();

// The entry's text for the program at programPath: Exec runs it with -Quick.
QByteArray desktopEntry(const QString &programPath);

// One argument of an Exec line, quoted by the Desktop Entry rules: in double quotes, with
// ", `, $ and \ escaped, then the escapes of a string value applied, and % doubled.
QString execArgument(const QString &argument);

// Writes (or rewrites) the entry atomically, making the folder when needed.
bool write(const QString &programPath, QString *error);
// Removes the entry; true when it is gone afterwards, also when it never existed.
bool remove(QString *error);

} // namespace autostart

} // namespace app
