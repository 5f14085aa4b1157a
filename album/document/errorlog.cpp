/*
 * Formats one log line and appends it to error.log in the program folder, opening the file in
 * append mode on each call.
 */
#include "album/document/errorlog.h"

#include <QFile>

namespace document {

QString ErrorLogLine(const QString &stamp, const QString &message)
{
    return stamp + QLatin1String(">   ") + message + QLatin1Char('\n');
}

bool AppendErrorLog(const QString &programFolder, const QString &stamp, const QString &message)
{
    QFile log(programFolder + QLatin1String("error.log"));
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const QByteArray line = ErrorLogLine(stamp, message).toUtf8();
    // Returns true only when the whole UTF-8 line was written; a short write counts as failure.
    return log.write(line) == line.size();
}

} // namespace document
