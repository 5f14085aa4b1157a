#pragma once

#include <QString>

namespace fileio {

// The program folder of either program: the executable's folder, laid out by the build with the
// program's resources. When the program may not write there (an installed copy), a per-user copy
// under $XDG_DATA_HOME/<perUserName> is used instead; every start copies into it the files it
// lacks (subfolders included, the executable and other executable files left out), so the user's
// own changes stay and new resources arrive. No "/" at the end.
QString resolveProgramFolder(const QString &executableFolder, const QString &perUserName);

} // namespace fileio
