#pragma once

#include <QString>

namespace generate {

// A generation writes its files without syncing each one (every file still goes to a temporary
// name first and is renamed into place) and syncs the output folder's disk once, at its end. Until
// then a hidden mark file in the folder says that its files may not all be on the disk: a crash or
// power cut before the end leaves the mark behind, and the next generation into the folder then
// makes every photo again rather than keep one that may have been cut short.
class UnsyncedOutput
{
public:
    // The mark's name in the output folder.
    static const QString MarkName;

    // Notes whether an earlier generation left its mark in folder, then sets the mark (synced, so
    // it is on the disk before any file it speaks for). A folder that is not there is left to the
    // writers, which report their own failures.
    explicit UnsyncedOutput(const QString &folder);
    // finish(), whatever way the generation ends.
    ~UnsyncedOutput();
    UnsyncedOutput(const UnsyncedOutput &) = delete;
    UnsyncedOutput &operator=(const UnsyncedOutput &) = delete;

    // An earlier generation into the folder did not get to its sync.
    bool leftByEarlierRun() const { return m_leftBefore; }
    // Syncs the folder's disk, then removes the mark; a failed sync keeps it.
    void finish();

private:
    QString m_folder;
    QString m_mark; // empty when it could not be set
    bool m_leftBefore = false;
    bool m_finished = false;
};

} // namespace generate
