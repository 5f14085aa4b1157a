#pragma once

#include "platform/winenv/windrive.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace scan {

// The folders of a prefix's drives as Windows sees them: all that the deep scan searches and
// all that the restore writes to, so a restore can give back every shortcut a repair deleted.
//
// They are the tree of each drive given, and the folder each user-folder link of the drive
// (users\<name>\Desktop, Documents, ...) leads to. Wine points such a link at the home folder
// itself when the desktop has no folder of that kind, and a prefix made by another account
// points them at that account's home. A link that leads to any home folder, or to a folder that
// holds one, is not followed: only a folder of its own below a home (an XDG Desktop, say).
// Nor is any link that leads out of these trees.
class DriveFolders
{
public:
    // driveRoots: the drives' folders; homes: the home folders no link may lead to. Both are
    // taken with their links resolved.
    explicit DriveFolders(const QStringList &driveRoots, const QStringList &homes = systemHomeFolders());

    // Whether a folder (links resolved) lies in one of the trees.
    bool contains(const QString &canonicalFolder) const;
    // The folders the trees start from, links resolved.
    const QStringList &trees() const { return m_trees; }

    // The home folders of the system's accounts (the password database), "/root" and $HOME.
    static QStringList systemHomeFolders();

private:
    void addUserFolders(const QString &root);
    bool isHomeOrAbove(const QString &canonicalFolder) const;

    QStringList m_homes;
    QStringList m_trees;
};

// Whether path lies in folder or is folder itself (both written alike, without "." or "..").
bool isInsideFolder(const QString &path, const QString &folder);

// The drives of the prefix itself: those whose folder lies inside the prefix folder. A drive
// such as Wine's Z:, which opens the host's root, is no place for the cleaner to search or
// write. An empty prefixDir (an installation that is no prefix) keeps every drive.
QList<winenv::WinDrive> ownDrives(const QList<winenv::WinDrive> &drives, const QString &prefixDir);

} // namespace scan
