/*
 * Decides which host folders count as the prefix's drives. The constructor resolves the homes
 * first, because addUserFolders tests each link target against them. It then keeps each existing
 * drive folder as a tree, plus the targets its users' links lead to. contains, isHomeOrAbove and
 * ownDrives all rest on the text test in isInsideFolder.
 */
#include "cleaner/scan/drivefolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <pwd.h>

using namespace winenv;

namespace scan {

// Compares text only, so both paths must be written alike. The added "/" keeps /home/ab out of
// /home/a, and an empty folder holds nothing.
bool isInsideFolder(const QString &path, const QString &folder)
{
    if (folder.isEmpty())
        return false;
    if (path == folder)
        return true;
    return path.startsWith(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
}

DriveFolders::DriveFolders(const QStringList &driveRoots, const QStringList &homes)
{
    for (const QString &home : homes) {
        const QString real = QFileInfo(home).canonicalFilePath();
        // A home that does not exist has no canonical path, so its cleaned text is kept instead.
        m_homes.append(real.isEmpty() ? QDir::cleanPath(home) : real);
    }
    for (const QString &root : driveRoots) {
        const QString real = QFileInfo(root).canonicalFilePath();
        // A drive folder that does not exist yields no tree and no user folders.
        if (real.isEmpty())
            continue;
        m_trees.append(real);
        addUserFolders(real);
    }
}

QStringList DriveFolders::systemHomeFolders()
{
    QStringList homes{QStringLiteral("/root")};
    const QString own = QDir::homePath();
    if (!own.isEmpty())
        homes.append(own);
    // The database is walked once per search or restore; no other code of the program walks it.
    ::setpwent();
    while (const passwd *account = ::getpwent()) {
        if (account->pw_dir && *account->pw_dir)
            homes.append(QFile::decodeName(account->pw_dir));
    }
    ::endpwent();
    // The first of each repeat stays, so a home listed both by the database and by $HOME appears
    // once.
    homes.removeDuplicates();
    return homes;
}

bool DriveFolders::isHomeOrAbove(const QString &canonicalFolder) const
{
    // The test runs the other way: it is true when a home lies in the folder, as /home/a lies in
    // /home.
    for (const QString &home : m_homes)
        if (isInsideFolder(home, canonicalFolder))
            return true;
    return false;
}

void DriveFolders::addUserFolders(const QString &root)
{
    const QDir users(root + QStringLiteral("/users"));
    for (const QFileInfo &user : users.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (user.isSymLink())
            continue;
        const QDir folders(user.filePath());
        // Only user folders that are no links are entered, and inside them only links are taken. A
        // link whose end has no canonical path is dropped.
        for (const QFileInfo &link : folders.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
            if (!link.isSymLink())
                continue;
            const QString target = link.canonicalFilePath();
            // Its own folder: no home folder and nothing that holds one.
            if (!target.isEmpty() && !isHomeOrAbove(target))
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
    // A drive is kept only when it lies strictly inside the prefix. With prefix /p, a drive at
    // /p/drive_c stays, while one at / or at /p itself does not. A prefix that does not exist
    // keeps no drive.
    const QString prefix = QFileInfo(prefixDir).canonicalFilePath();
    QList<WinDrive> own;
    for (const WinDrive &drive : drives)
        if (!drive.hostRoot.isEmpty() && !prefix.isEmpty() && isInsideFolder(drive.hostRoot, prefix)
            && drive.hostRoot != prefix)
            own.append(drive);
    return own;
}

} // namespace scan
