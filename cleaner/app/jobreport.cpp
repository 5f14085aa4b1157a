#include "cleaner/app/jobreport.h"

#include <QDir>

namespace app {

namespace jobreport {

namespace {

constexpr int failuresShown = 10;

} // namespace

QString failureLines(const QStringList &failures)
{
    QString text;
    for (qsizetype i = 0; i < failures.size() && i < failuresShown; ++i)
        text += crlf() + failures[i];
    if (failures.size() > failuresShown)
        text += crlf() + QStringLiteral("... and %1 more").arg(failures.size() - failuresShown);
    return text;
}

QString registryChangedText(const QStringList &files, const QString &when, const QString &how)
{
    QStringList shown;
    for (const QString &file : files)
        shown.append(QDir::toNativeSeparators(file));
    return QStringLiteral("The registry changed %1: %2 %3 written %4.")
        .arg(when, shown.join(QStringLiteral(", ")), shown.size() == 1 ? QStringLiteral("was") : QStringLiteral("were"),
             how);
}

} // namespace jobreport

} // namespace app
