#pragma once

#include <QString>

namespace albumui {

// Shows message in an error box and appends it with the date and time to
// error.log in programFolder.
void LogMessage(const QString &programFolder, const QString &message);

} // namespace albumui
