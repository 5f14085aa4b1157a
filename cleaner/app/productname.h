#pragma once

#include <QString>

namespace app {

// The title of every message box and the application name in the settings store.
inline const QString productName = QStringLiteral("Saltrune");

} // namespace app
