/*
 * Derives the file names and relative links that the pages use from host paths and the document's
 * naming rules.
 */
#include "album/generate/pagenames.h"

#include <QStringList>

using namespace document;

namespace generate {

QString RelativePath(const QString &path, const QString &folder)
{
    if (path.isEmpty() || !path.startsWith(QLatin1Char('/')))
        return path;
    const QStringList target = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QStringList base = folder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (target.isEmpty())
        return path;
    // The file name itself never counts as a shared folder.
    qsizetype common = 0;
    // Stopping one part short keeps the file name out of the shared folders: '/a/b' against folder
    // '/a/b/' gives '../b', not an empty link.
    while (common < base.size() && common < target.size() - 1 && base[common] == target[common])
        ++common;
    QString out;
    // Example: '/a/b/c.html' from '/a/d/' shares 'a', climbs once past 'd', and gives
    // '../b/c.html'.
    for (qsizetype i = common; i < base.size(); ++i)
        out += QLatin1String("../");
    out += target.mid(common).join(QLatin1Char('/'));
    return out;
}

QString PointInto(const QString &folder, const QString &path)
{
    return folder + FileNamePart(path);
}

QString PhotoPageFile(const QString &workingPath, const QString &outputFolder, NamingOptions naming)
{
    // Only the file-name part of the naming rule's result is kept, so the page lands directly in
    // the output folder.
    return outputFolder + WebFileName(FileNamePart(PhotoPageFileName(workingPath, outputFolder)), naming);
}

QString ThumbnailFile(const QString &workingPath, const QString &outputFolder, NamingOptions naming)
{
    return ThumbnailFileName(workingPath, outputFolder, naming);
}

QString NumberedName(const QString &firstName, int n, const char *extension)
{
    const int d = LastDotPos(firstName);
    const QString base = d > 0 ? firstName.left(d - 1) : firstName;
    return base + QString::number(n) + QLatin1String(extension);
}

} // namespace generate
