#include "cleaner/app/jobreport.h"

#include <QDir>

namespace app {

namespace jobreport {

QString failureLines(const QStringList &failures)
{
    // Every line: the box that shows them scrolls, so none needs to be left out.
    QString text;
    for (const QString &failure : failures)
        text += crlf() + failure;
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
