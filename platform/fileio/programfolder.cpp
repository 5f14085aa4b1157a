/*
 * Picks the folder the program works in. This is the executable's own folder when it is a folder
 * that can be written. Otherwise it is a per-user folder under Qt's generic data location, which
 * seed first fills with the non-executable files of the executable's folder that it lacks.
 */
#include "platform/fileio/programfolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace fileio {

namespace {

bool isWritableFolder(const QString &folder)
{
    const QFileInfo info(folder);
    return info.isDir() && info.isWritable();
}

void seed(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo file(it.next());
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(file.absoluteFilePath());
        // A file already at the target is left alone, so the user's edited copy is kept;
        // executable files, the program itself among them, are not copied.
        if (file.isExecutable() || QFileInfo::exists(target))
            continue;
        QDir().mkpath(QFileInfo(target).path());
        QFile::copy(file.absoluteFilePath(), target);
    }
}

} // namespace

QString resolveProgramFolder(const QString &executableFolder, const QString &perUserName)
{
    const QString own = QDir(executableFolder).absolutePath();
    if (isWritableFolder(own))
        return own;
    const QString perUser = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1Char('/')
                            + perUserName;
    seed(own, perUser);
    return perUser;
}

} // namespace fileio
