/*
 * Joins and normalises remote paths. Both "/" and "\" count as separators everywhere except in
 * JoinRemotePath.
 */
#include "album/publish/remotepath.h"

#include <QStringList>

namespace publish {

bool isRemoteSeparator(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

QString JoinRemoteDir(const QString &base, const QString &folder)
{
    QString b = base.isEmpty() ? QStringLiteral("/") : base;
    QString f = folder.isEmpty() ? QStringLiteral("/") : folder;
    // Example: base "/www/" and folder "\pics" give "/www" + "/pics" = "/www/pics". Two empty
    // parts give "" + "/" = "/".
    if (isRemoteSeparator(b.back()))
        b.chop(1);
    if (isRemoteSeparator(f.front()))
        f[0] = QLatin1Char('/');
    else
        f.prepend(QLatin1Char('/'));
    return b + f;
}

QString JoinRemotePath(const QString &first, const QString &second)
{
    QString a = first;
    if (a.endsWith(QLatin1Char('/')))
        a.chop(1);
    return second.startsWith(QLatin1Char('/')) ? a + second : a + QLatin1Char('/') + second;
}

QString NormalRemoteFolder(const QString &folder)
{
    QStringList levels;
    QString level;
    const auto endLevel = [&] {
        // A ".." above the top level is dropped, so "../key" becomes "/key".
        if (level == QLatin1String("..")) {
            if (!levels.isEmpty())
                levels.removeLast();
        } else if (!level.isEmpty() && level != QLatin1String(".")) {
            levels << level;
        }
        level.clear();
    };
    for (const QChar c : folder) {
        if (isRemoteSeparator(c))
            endLevel();
        else
            level += c;
    }
    endLevel();
    // An empty input, or one made only of separators, gives "/".
    return QLatin1Char('/') + levels.join(QLatin1Char('/'));
}

} // namespace publish
