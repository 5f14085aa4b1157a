#pragma once

#include <QString>

namespace document {

// The program folder, ending in "/": the folder of the executable, or, when
// that folder cannot be written, a per-user copy under $XDG_DATA_HOME seeded
// from it at first start.
QString ResolveProgramFolder(const QString &executableFolder, const QString &executableName);

} // namespace document
