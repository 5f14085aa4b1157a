/*
 * Builds and checks album file names: a dated default name, the .CAT extension for a chosen path,
 * and a check for the new-album dialog that a name is neither taken nor impossible to create.
 */
#include "album/document/catalognames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace document {

QString DefaultCatalogFileName(const QDate &date)
{
    return QStringLiteral("Album_") + QLocale().toString(date, QStringLiteral("MMM_dd_yyyy")) + QStringLiteral(".Cat");
}

QString WithCatalogExtension(const QString &path)
{
    if (path.endsWith(QLatin1String(".cat"), Qt::CaseInsensitive))
        return path;
    return path + QStringLiteral(".CAT");
}

NewCatalogCheck CheckNewCatalogName(const QString &name, const QString &folder)
{
    NewCatalogCheck check;
    // Case-sensitive test: "trip" and "trip.cat" become "trip.CAT" and "trip.cat.CAT", unlike
    // WithCatalogExtension.
    const QString file = name.contains(QLatin1String(".CAT")) ? name : name + QStringLiteral(".CAT");
    check.path = QDir::cleanPath(QDir(folder).absoluteFilePath(file));
    // The symlink test also catches a link whose target is missing, which exists() reports as
    // absent.
    if (QFileInfo::exists(check.path) || QFileInfo(check.path).isSymLink()) {
        check.exists = true;
        check.message = QStringLiteral("Photo Album [") + check.path
                        + QStringLiteral("] already exists.\r\n\r\nPlease use a different name! ");
        return check;
    }
    QFile test(check.path);
    // NewOnly fails if a file appeared since the check above; the empty test file is closed and
    // removed at once.
    if (!test.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        check.message = QStringLiteral("Photo Album [") + check.path + QStringLiteral("] cannot be created: ")
                        + test.errorString() + QStringLiteral(".\r\n\r\nPlease use a different name or folder.");
        return check;
    }
    test.close();
    test.remove();
    return check;
}

} // namespace document
