#pragma once

#include "cleaner/app/backupfile.h"
#include "cleaner/app/prefixpaths.h"
#include "cleaner/app/registrychanges.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace app {

// One backup file of the Backup folder as the restore dialog lists it.
struct BackupListing
{
    QString fileName;           // "Backup Name"
    QString shownTime;          // "Date & Time": "Dec 11, 2005 at 05:03:10 PM"; empty when Time is unreadable
    QString path;               // "Backup Path"
    QString sortKey;            // "DT": yyyyMMddhhmmss, empty when Time is unreadable
    bool prefixRecorded = true; // false for a backup older than the prefix record
    // Why the backup is not whole (its repair never finished, its shortcut archive is missing);
    // empty when it is.
    QString incomplete;
};

namespace backuplist {

// Backups left out of a listing because they were made for another prefix (or for this one
// under its old path, before it was moved).
struct OtherPrefix
{
    QString prefix; // as the backups record it
    int backups = 0;
};

// The backup files of the folder (names holding "SaltruneBK" and ".bkp", any case, hidden
// ones too) made for the prefix, oldest first; files whose Time cannot be read come first.
// Backups of other prefixes are left out and counted in others (per prefix, in the order of
// their paths). Backups that record no prefix (made before it was recorded) are listed all the
// same, marked, since they may well be this prefix's. An empty prefix lists every backup.
QList<BackupListing> list(const QString &backupFolder, const QString &prefix, QList<OtherPrefix> *others = nullptr);

// The sentence that tells what a listing left out; empty when nothing was.
QString otherPrefixesText(const QList<OtherPrefix> &others);

// "mmm dd, yyyy at hh:nn:ss AMPM".
QString shownTime(const QDateTime &time);

// Deletes the backup file and its archive; false when the backup file stays.
bool remove(const QString &backupPath);

} // namespace backuplist

struct RestoreReport
{
    bool refused = false;
    QString reason;           // why nothing was restored (refusal, failed save)
    bool savedInPart = false; // the failed save left some hive files with the restored values
    int valuesRestored = 0;   // written
    int valuesAlready = 0;    // holding the backup's data already, so not written
    int filesRestored = 0;
    QStringList failures;       // values and files not restored
    QStringList leftAlone;      // shortcut files that exist now, not replaced
    QStringList entriesRefused; // archive entries the backup's records do not name as deleted shortcuts
    QStringList valuesKept;     // values written again after the repair, left as they are now
    QStringList valuesReplaced; // values written again after the repair, replaced on the user's yes

    bool succeeded() const
    {
        return !refused && reason.isEmpty() && failures.isEmpty() && leftAlone.isEmpty() && entriesRefused.isEmpty()
               && valuesKept.isEmpty();
    }
    QString message() const;
};

// A value changed after the repair left it (deleted, or the unnamed one emptied): written again
// since, or removed since with its key or, for the unnamed one, alone.
struct NewerValue
{
    enum class Change {
        Rewritten,  // it holds other data (or another type) now
        Removed,    // the unnamed value the repair emptied is gone
        KeyRemoved, // its key is gone (an uninstaller removed it, or it was renamed)
    };
    QString value;        // "HKEY_LOCAL_MACHINE\<key> - <name>"
    QString nowData;      // its data now, as text; "(value not set)" when it is gone
    QString backupData;   // what the restore would put there; "(value not set)" when it would delete it
    bool deletes = false; // the backup says the value was not there before the repair
    Change change = Change::Rewritten;
};

// Writes the values of a loaded backup back and unpacks its archive, without a window.
class RestoreJob
{
public:
    RestoreJob(RegistryChanges &registry, const PrefixPaths &paths);

    // Called before each row with the status text "Restoring: ...".
    std::function<void(const QString &)> rowStarted;
    // Asked for each value changed after the repair (written again, or removed with or without
    // its key); true puts the backup's data there, making the key again if need be. Without it
    // (or on false) the value stays as it is and the report names it. Asked once per value, even
    // when the backup records it twice (through two views of the classes).
    std::function<bool(const NewerValue &)> replaceNewer;

    // Every row, ticked or not. originals[i] (when present) is the value row i had before the
    // repair: it comes back with its own type and bytes, or goes when it did not exist. A value
    // that holds them already is counted apart and not written.
    // Rows without it come back as the old backups did: "(value not set)" for "(Default)"
    // deletes the unnamed value, any other text is written as REG_SZ. A backup made for
    // another prefix is refused. The values go onto the hive files as they are on disk now,
    // and nothing is saved when one of them changes while the restore works. A value written
    // again since the repair is replaced only on replaceNewer's yes. Of the archive only the
    // shortcut files the rows name come back, and only where no file is now; those the
    // archive should hold but does not (or a missing archive) are named as not restored.
    RestoreReport run(const backupfile::Contents &backup, const QString &archivePath);

private:
    enum class Row { Restored, Already, Kept, Failed };
    Row restoreRow(const scan::ProblemRecord &row, const std::optional<OriginalValue> &original, RestoreReport &report);
    void restoreShortcuts(const backupfile::Contents &backup, const QString &archivePath, RestoreReport &report);
    static RestoreReport changedWhileRestoring(const QStringList &files);

    RegistryChanges &m_registry;
    const PrefixPaths &m_paths;
    QHash<QString, bool> m_answers; // by the value's place: whether to put the backup's data there
};

} // namespace app
