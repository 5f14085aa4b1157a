#pragma once

#include <QString>

namespace fileio {
class Folder;
}

namespace outputfolder {

// A generation writes its files without syncing each one (every file still goes to a temporary
// name first and is renamed into place) and syncs the output folder's disk once, at its end. Until
// then a mark in the program folder says that the folder's files may not all be on the disk: a
// crash or power cut before the end leaves the mark behind, and the next generation into the
// folder then makes every photo again rather than keep one that may have been cut short. The mark
// is kept beside the folder's render record, never in the output folder, which gets published.
class UnsyncedOutput
{
public:
    // The mark's file for outputFolder.
    static QString markFor(const QString &programFolder, const QString &outputFolder);

    // Notes whether an earlier generation left its mark for outputFolder, then sets the mark
    // (synced, so it is on the disk before any file it speaks for). Without an output folder
    // there is nothing to mark or sync: the writers report what they cannot write; without a
    // program folder there is no mark, only the sync. opened, when given, is the output folder as
    // the generation opened it: the disk synced is that folder's, wherever the path leads then.
    UnsyncedOutput(const QString &programFolder, const QString &outputFolder, const fileio::Folder *opened = nullptr);
    // finish(), whatever way the generation ends.
    ~UnsyncedOutput();
    UnsyncedOutput(const UnsyncedOutput &) = delete;
    UnsyncedOutput &operator=(const UnsyncedOutput &) = delete;

    // An earlier generation into the folder did not get to its sync.
    bool leftByEarlierRun() const { return m_leftBefore; }
    // Syncs the output folder's disk, then removes the mark; a failed sync keeps it.
    void finish();

private:
    QString m_folder;
    const fileio::Folder *m_opened = nullptr;
    QString m_mark; // empty when it could not be set
    bool m_leftBefore = false;
    bool m_finished = false;
};

} // namespace outputfolder
