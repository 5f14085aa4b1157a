/*
 * Picks the folder the program keeps its files in. That is the executable's folder when it is a
 * writable directory. Otherwise it is a per-user folder under the generic data location, first
 * filled with copies of the executable folder's non-executable files.
 */
#include "cleaner/app/programfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace app {

namespace programfolder {

namespace {

bool isWritableFolder(const QString &folder)
{
    const QFileInfo info(folder);
    return info.isDir() && info.isWritable();
}

void seed(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    for (const QFileInfo &file : QDir(from).entryInfoList(QDir::Files)) {
        const QString target = to + QLatin1Char('/') + file.fileName();
        // Files already in the per-user folder are never overwritten, so changes made there last
        // across starts; executable files are not copied.
        if (!file.isExecutable() && !QFileInfo::exists(target))
            QFile::copy(file.absoluteFilePath(), target);
    }
}

} // namespace

QString resolve(const QString &executableFolder)
{
    if (isWritableFolder(executableFolder))
        return QDir(executableFolder).absolutePath();
    const QString perUser = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                            + QStringLiteral("/Saltrune");
    seed(executableFolder, perUser);
    return perUser;
}

} // namespace programfolder

} // namespace app
