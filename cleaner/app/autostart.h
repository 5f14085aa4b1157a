#pragma once

#include <QString>

namespace app {

// Start-up registration: an XDG autostart entry that the desktop session runs at every
// log-on, starting the program with a quick scan on one Wine prefix. (A Run value in the
// prefix would name a Windows program that is not there; Wine would try to start it and the
// scan would call it broken.) Each prefix has its own entry, so registering one prefix
// neither changes nor hides the registration of another.
namespace autostart {

// $XDG_CONFIG_HOME/autostart/saltrune-<key of the prefix>.desktop (~/.config when the
// variable is unset). prefixDir is the prefix as prefixIdentity() gives it.
QString entryPath(const QString &prefixDir);

// The entry an earlier version wrote for every prefix alike: saltrune.desktop, naming no
// prefix. At log-on it serves the prefix the session's own WINEPREFIX names, ~/.wine as a
// rule, so it counts as that prefix's entry.
QString unnamedEntryPath();

// Whether an entry starts the program on this prefix at log-on.
bool exists(const QString &prefixDir);

// The entry's text: Exec runs env "WINEPREFIX=<prefix>" "<program>" -Quick.
QByteArray desktopEntry(const QString &programPath, const QString &prefixDir);

// One argument of an Exec line, quoted by the Desktop Entry rules: in double quotes, with
// ", `, $ and \ escaped, then the escapes of a string value applied, and % doubled.
QString execArgument(const QString &argument);

// Writes (or rewrites) the prefix's entry atomically, making the folder when needed, and then
// drops an unnamed entry that served the same prefix.
bool write(const QString &programPath, const QString &prefixDir, QString *error);
// Removes the prefix's entry (and an unnamed one that serves it); true when none is left,
// also when there was none.
bool remove(const QString &prefixDir, QString *error);

} // namespace autostart

} // namespace app
