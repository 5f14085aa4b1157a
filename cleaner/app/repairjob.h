#pragma once

#include "cleaner/app/backupfile.h"
#include "cleaner/app/prefixpaths.h"
#include "cleaner/app/registrychanges.h"
#include "cleaner/scan/problemrecord.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace scan {
class DriveWalk;
}

namespace app {

// The steps of a repair, in the order that loses nothing: each runs only when the one
// before it succeeded.
enum class RepairStep {
    Backup,   // the backup file written whole and flushed
    Archive,  // the shortcut files archived and the archive closed without error
    Registry, // the values deleted in memory
    Save,     // the hives saved in one go
    Files,    // only then the archived shortcut files deleted
};

struct RepairReport
{
    enum class Stop { None, Refused, Backup, Archive, Registry };

    Stop stoppedAt = Stop::None;
    QString reason;   // why it stopped
    int found = 0;    // every row of the problem list
    int fixed = 0;    // ticked rows repaired
    int notFixed = 0; // ticked rows skipped or failed
    QStringList failures;
    QStringList validNow; // ticked rows left alone: what they name is there again since the scan
    // Ticked shortcut rows left alone: the file can no longer be reached as the scan reached it
    // (a link put in place of a folder on the way, say); each with why.
    QStringList leftOut;
    QString backupPath;       // empty when no backup was written
    QString archivePath;      // empty when no archive was written
    bool savedInPart = false; // Stop::Registry: some hive files hold the repair's changes
    // Why the backup of a repair that was made still says it did not finish; empty when it does not.
    QString backupUnfinished;

    // The text the user is shown.
    QString message() const;
};

// The repair of the ticked rows of the problem list, without a window.
class RepairJob
{
public:
    RepairJob(RegistryChanges &registry, const PrefixPaths &paths);

    // The read of the registry the scan walked. The repair changes only that read: it refuses
    // when a hive file changed since (the scan's results may no longer be true), and so does
    // it when one changes while it works. Without it, the read the repair starts from.
    std::optional<RegistryRead> scannedRead;
    bool takeBackup = true;
    QString backupFolder; // made when missing
    QDateTime now = QDateTime::currentDateTime();

    // Asked of each ticked row before anything is written: false when the problem is gone since
    // the scan (the file it names came back), and the row is left alone. Unset: every row stands.
    std::function<bool(const scan::ProblemRecord &)> stillBroken;
    // Called after each ticked row is repaired, with the number done so far.
    std::function<void(int)> rowDone;
    // Called before each step starts (tests use it to make a step fail).
    std::function<void(RepairStep)> beforeStep;

    RepairReport run(const QList<scan::ProblemRecord> &rows);

private:
    struct Work;
    struct WorkItem;

    bool writeBackup(Work &work, RepairReport &report);
    bool writeArchive(Work &work, RepairReport &report);
    bool changeRegistry(Work &work, RepairReport &report);
    static bool hasFilesToDelete(const Work &work);
    QByteArray backupBytes(const Work &work, backupfile::Stage stage) const;
    void markBackup(Work &work, RepairReport &report, backupfile::Stage stage);
    // False, with the refusal in report, when the registry no longer holds the read.
    bool stillTheRead(const RegistryRead &read, RepairReport &report) const;
    // Reads the shortcut file of a row through the folders the scan would walk to it; false, with
    // why, when the way or the file is no longer the scan's.
    bool reachShortcut(const scan::DriveWalk &walk, WorkItem &item, QString *why) const;
    // Deletes the file that was read, reached the same way again; false, with why, when the
    // way or the file changed since.
    static bool deleteShortcut(const scan::DriveWalk &walk, const WorkItem &item, QString *why);
    void deleteFiles(Work &work, RepairReport &report);
    void dropBackup(RepairReport &report);
    void step(RepairStep s) const;

    RegistryChanges &m_registry;
    const PrefixPaths &m_paths;
};

// A line break in any text of a record would start a forged line in the backup file.
bool hasLineBreak(const scan::ProblemRecord &record);

} // namespace app
