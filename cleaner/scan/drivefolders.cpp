#include "cleaner/scan/drivefolders.h"

#include <QFileInfo>

using namespace winenv;

namespace scan {

bool isInsideFolder(const QString &path, const QString &folder)
{
    if (folder.isEmpty())
        return false;
    if (path == folder)
        return true;
    return path.startsWith(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
}

DriveFolders::DriveFolders(const QStringList &driveRoots, const QString &home)
    : m_home(QFileInfo(home).canonicalFilePath())
{
    if (m_home.isEmpty())
        m_home = home.isEmpty() ? QStringLiteral("/") : QDir::cleanPath(home);
    for (const QString &root : driveRoots) {
        const QString real = QFileInfo(root).canonicalFilePath();
        if (real.isEmpty())
            continue;
        m_trees.append(real);
        addUserFolders(real);
    }
}

void DriveFolders::addUserFolders(const QString &root)
{
    const QDir users(root + QStringLiteral("/users"));
    for (const QFileInfo &user : users.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (user.isSymLink())
            continue;
        const QDir folders(user.filePath());
        for (const QFileInfo &link : folders.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
            if (!link.isSymLink())
                continue;
            const QString target = link.canonicalFilePath();
            // Its own folder: not the home folder and nothing that holds it.
            if (!target.isEmpty() && !isInsideFolder(m_home, target))
                m_trees.append(target);
        }
    }
}

bool DriveFolders::contains(const QString &canonicalFolder) const
{
    for (const QString &tree : m_trees)
        if (isInsideFolder(canonicalFolder, tree))
            return true;
    return false;
}

QList<WinDrive> ownDrives(const QList<WinDrive> &drives, const QString &prefixDir)
{
    if (prefixDir.isEmpty())
        return drives;
    const QString prefix = QFileInfo(prefixDir).canonicalFilePath();
    QList<WinDrive> own;
    for (const WinDrive &drive : drives)
        if (!drive.hostRoot.isEmpty() && !prefix.isEmpty() && isInsideFolder(drive.hostRoot, prefix)
            && drive.hostRoot != prefix)
            own.append(drive);
    return own;
}

} // namespace scan
