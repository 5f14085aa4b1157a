#pragma once

#include <QString>

namespace app {

// The program folder: the executable's folder, laid out by the build with the help page
// and pictures. When the program may not write there (an installed copy), a per-user copy
// under $XDG_DATA_HOME/Saltrune is used, seeded from it at first start, so backups and
// settings have a home.
namespace programfolder {

QString resolve(const QString &executableFolder);

} // namespace programfolder

} // namespace app
