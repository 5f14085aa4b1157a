#pragma once

#include <QString>
#include <QStringList>

namespace app {

// Texts shared by the reports of the repair and the restore.
namespace jobreport {

// The line break of the reports' texts.
inline QString crlf()
{
    return QStringLiteral("\r\n");
}

// The failures a report names, every one on a line of its own (each line begins with a break).
QString failureLines(const QStringList &failures);

// "The registry changed <when>: <files> was (were) written <how>." for the hive files named.
QString registryChangedText(const QStringList &files, const QString &when, const QString &how);

} // namespace jobreport

} // namespace app
