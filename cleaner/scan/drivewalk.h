#pragma once

#include "cleaner/scan/drivefolders.h"
#include "platform/fileio/folder.h"

#include <QString>
#include <QStringList>

namespace scan {

// Why the deep scan does not search a folder it has open: a file system of the kernel's own,
// the /dev tree, or a Wine prefix (another one, or this one reached again). Empty when it does.
QString unsearchedFolderReason(int folderFd);

// A path on the prefix's drives reached as the deep scan reaches it: from the drive's folder one
// component at a time, into a folder only where the scan would search it, and through a link
// only where the scan would follow it (DriveFolders: a link that stays on the drives, a user
// folder's own folder, never a home folder). What the repair deletes and the restore writes is
// done through the folder so reached, so a link put in place of a folder after the scan (or after
// a check) cannot lead them anywhere else.
class DriveWalk
{
public:
    // driveRoots: the folders of the prefix's own drives; homes as for DriveFolders.
    explicit DriveWalk(const QStringList &driveRoots, const QStringList &homes = DriveFolders::systemHomeFolders());

    struct Step
    {
        enum class Outcome {
            Reached, // folder holds the file's place (the file itself may or may not be there)
            Missing, // a folder on the way is not there
            Refused, // the way leads where the scan does not go: why says where
            Failed,  // something else is in the way, or a folder cannot be made or opened: why says
        };
        Outcome outcome = Outcome::Missing;
        fileio::Folder folder;
        QString name; // the file's name in folder, in its letter case there when it exists
        QString why;
    };

    // The folder that holds the file at hostPath (a path below one of the drives' folders, as
    // PathLookup::hostPath gives it: the names of links, not where they lead). A name that is not
    // there in its own letter case is looked for ignoring case, as Windows looks. makeMissing:
    // folders that are not there are made on the way, each in a folder already reached.
    Step parentOf(const QString &hostPath, bool makeMissing) const;

    const DriveFolders &folders() const { return m_folders; }

private:
    // The drive's folder that holds hostPath, and the names below it; empty when none does.
    QString rootOf(const QString &hostPath, QStringList *names) const;
    // The entry of folder that name stands for: itself, or the one name matches ignoring case.
    static QString existingName(const fileio::Folder &folder, const QString &name);
    Step enter(const fileio::Folder &folder, const QString &name, bool makeMissing) const;
    // Why the scan would not search the opened folder; judgeWhere: it was reached through a link,
    // so where it lies decides too.
    QString refusal(const fileio::Folder &opened, const QString &shown, bool judgeWhere) const;

    QStringList m_roots; // as given, cleaned
    DriveFolders m_folders;
};

} // namespace scan
