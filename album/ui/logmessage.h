#pragma once

#include <QString>

// Shows message in an error box and appends it with the date and time to
// error.log in programFolder.
void LogMessage(const QString &programFolder, const QString &message);
