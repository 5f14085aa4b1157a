#pragma once

#include <QString>

namespace document {

// One line of error.log: the date-and-time text, ">", three blanks, the
// message. The message is data, never a format.
QString ErrorLogLine(const QString &stamp, const QString &message);

// Appends the line to programFolder + "error.log" (created when missing).
// Returns false when the log could not be written; the caller reports nothing
// more about it.
bool AppendErrorLog(const QString &programFolder, const QString &stamp, const QString &message);

} // namespace document
