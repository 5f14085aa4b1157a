/*
 * Picks the program folder: the executable's own folder when it is writable. Otherwise it uses a
 * per-user folder under the generic data location, filled once by copying the executable's folder
 * into it. Both results end in "/".
 */
#include "album/document/programfolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace document {

namespace {

void seed(const QString &from, const QString &to, const QString &executableName)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString relative = QDir(from).relativeFilePath(source);
        // Only the executable at the top level is skipped; relative paths use "/".
        if (relative == executableName)
            continue;
        const QString target = to + relative;
        QDir().mkpath(QFileInfo(target).path());
        // QFile::copy does not overwrite an existing file, and a failed copy is passed over.
        QFile::copy(source, target);
    }
}

} // namespace

QString ResolveProgramFolder(const QString &executableFolder, const QString &executableName)
{
    const QString own = QDir(executableFolder).absolutePath() + QLatin1Char('/');
    if (QFileInfo(own).isWritable())
        return own;
    const QString user = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                         + QLatin1String("/pixoria/");
    // Seeding runs only when the folder is absent, so later starts never copy again.
    if (!QFileInfo::exists(user))
        seed(own, user, executableName);
    return user;
}

} // namespace document
