/*
 * Runs a repair over the ticked problem rows. run() checks that the registry may be written and
 * still holds the read the scan saw, then gathers work items, reading each broken shortcut's file
 * through a DriveWalk over the drive roots. It then writes the backup file, the archive of
 * shortcut bytes, the registry changes with their save and last the shortcut deletions, in that
 * order. The backup's stage goes from Started to RegistrySaved or Finished, so a stopped run
 * leaves a backup that tells how far it got. RepairReport collects the counts, failures and the
 * stage of any stop, and message() turns them into text.
 */
#include "cleaner/app/repairjob.h"

#include "cleaner/app/backuparchive.h"
#include "cleaner/app/backupfile.h"
#include "cleaner/app/backupnames.h"
#include "cleaner/app/jobreport.h"
#include "cleaner/app/leftovers.h"
#include "cleaner/scan/drivewalk.h"
#include "cleaner/scan/errorlog.h"
#include "platform/fileio/atomicfile.h"
#include "platform/shelllink/shelllink.h"
#include "platform/ui/datetexts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

using namespace app::jobreport;
using namespace scan;

namespace app {

namespace {

// Names the repair in error-log entries.
const QString repairLabel = QStringLiteral("cmdRepairCorruptFiles_Click of frmMain");

bool containsLineBreak(const QString &text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

// Shortcut records are named by their Windows path alone; registry records as root name, key path,
// " - " and value name.
QString describe(const ProblemRecord &r)
{
    if (r.isBrokenShortcut())
        return r.FullKeyPath;
    return r.MainKeyName + QLatin1Char('\\') + r.FullKeyPath + QStringLiteral(" - ") + r.KeyName;
}

} // namespace

// run() skips such rows and counts them as not fixed.
bool hasLineBreak(const ProblemRecord &r)
{
    return containsLineBreak(r.MainKey) || containsLineBreak(r.KeyName) || containsLineBreak(r.KeyValue)
           || containsLineBreak(r.Section) || containsLineBreak(r.FullKeyPath) || containsLineBreak(r.MainKeyName);
}

// A stop gives its cause, an empty line and the reason. Only a run without a stop reports the
// counts and the rows left alone or not fixed.
QString RepairReport::message() const
{
    QString text;
    switch (stoppedAt) {
    case Stop::Refused: return QStringLiteral("Nothing was repaired.") + crlf() + crlf() + reason;
    case Stop::Backup:
        return QStringLiteral("The backup file could not be written, so nothing was repaired.") + crlf() + crlf()
               + reason;
    case Stop::Archive:
        text = QStringLiteral("The shortcut files could not be archived, so nothing was repaired.");
        if (!backupPath.isEmpty())
            text += QStringLiteral(" The backup file %1 could not be removed; it is listed as unfinished.")
                        .arg(QDir::toNativeSeparators(backupPath));
        return text + crlf() + crlf() + reason;
    case Stop::Registry:
        // Saved::None: no file was replaced, so there is nothing to undo.
        if (!savedInPart)
            return QStringLiteral("The registry could not be saved, so nothing was repaired: no registry file "
                                  "and no shortcut file was changed.")
                   + crlf() + crlf() + reason;
        // Files are deleted only after a full save, so a partial save stops with every shortcut
        // file still in place.
        text = QStringLiteral("The registry could be saved only in part, so no shortcut file was deleted.");
        if (!backupPath.isEmpty())
            text += QStringLiteral(" Restore the backup file %1 to undo the part that was saved.")
                        .arg(QDir::toNativeSeparators(backupPath));
        return text + crlf() + crlf() + reason;
    case Stop::None: break;
    }
    text = QStringLiteral("Windows Registry has been cleaned.") + crlf() + crlf() + QStringLiteral("Problems found: ")
           + QString::number(found) + crlf() + QStringLiteral("Problems fixed: ") + QString::number(fixed);
    if (!validNow.isEmpty()) {
        text += crlf() + QStringLiteral("Problems left as they are: ") + QString::number(validNow.size())
                + QStringLiteral(" (the files they name are there again since the scan):");
        text += failureLines(validNow);
    }
    if (!leftOut.isEmpty()) {
        text += crlf() + QStringLiteral("Shortcut files left as they are: ") + QString::number(leftOut.size())
                + QStringLiteral(" (the scan would not reach them so now):");
        text += failureLines(leftOut);
    }
    // notFixed counts skipped line-break rows and failed items alike; failures holds a line for
    // each.
    if (notFixed > 0) {
        text += crlf() + QStringLiteral("Problems not fixed: ") + QString::number(notFixed) + crlf();
        text += failureLines(failures);
    }
    // backupUnfinished holds the error from replacing the backup with its Finished stage.
    if (!backupUnfinished.isEmpty())
        text += crlf() + crlf()
                + QStringLiteral("The backup file %1 could not be marked as finished, so the restore lists it as "
                                 "one whose shortcut files may not all be gone; it restores all the same. ")
                      .arg(QDir::toNativeSeparators(backupPath))
                + backupUnfinished;
    return text;
}

struct RepairJob::WorkItem
{
    // The row's position in the list given to run(), as written in the backup.
    int row = 0; // 1-based
    ProblemRecord record;
    // Unset for shortcut records and for a MainKey text rootHandle() rejects; changeRegistry()
    // reports the latter as failures.
    std::optional<qint32> root;
    // Shortcut records: the file as the scan reaches it, read once. What is archived is what was
    // read, and what is deleted is that very file, reached the same way again.
    QString hostPath;
    QByteArray bytes;
    fileio::EntryFacts facts;
    // False when the file was on no drive or missing when it was reached; nothing is then archived
    // or deleted for it.
    bool fileExists = false;
    // Set by changeRegistry() or deleteFiles(); such items count as not fixed.
    bool failed = false;
};

struct RepairJob::Work
{
    explicit Work(const QStringList &driveRoots) : walk(driveRoots) {}

    DriveWalk walk; // the folders as the scan reaches them
    // Emplaced once the backup folder exists, and kept until the Work goes out of scope at the end
    // of run().
    std::optional<BackupFolderInUse> backupFolderInUse;
    QList<WorkItem> items;
    QList<backuparchive::ArchivedFile> archived;
    QList<BackupEntry> backup; // as written, to be written again once the registry is saved
    RegistryRead read;         // the read every value is taken from and changed in
    // Rows handled so far, passed to rowDone: the registry rows first, then the shortcut rows.
    int done = 0;
};

RepairJob::RepairJob(RegistryChanges &registry, const PrefixPaths &paths) : m_registry(registry), m_paths(paths) {}

// The hook is optional; without it the steps pass unannounced.
void RepairJob::step(RepairStep s) const
{
    if (beforeStep)
        beforeStep(s);
}

RepairReport RepairJob::run(const QList<ProblemRecord> &rows)
{
    RepairReport report;
    report.found = int(rows.size());
    // A refusal stops before anything is read or written; found still counts every row.
    const QString refusal = m_registry.writeRefusal();
    if (!refusal.isEmpty()) {
        report.stoppedAt = RepairReport::Stop::Refused;
        report.reason = refusal;
        return report;
    }

    Work work(m_paths.driveRoots());
    // scannedRead, when set, is the read the scan's results came from; otherwise the read held now
    // is used.
    work.read = scannedRead.value_or(m_registry.currentRead());
    if (!stillTheRead(work.read, report))
        return report;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const ProblemRecord &record = rows[i];
        // Unticked rows are neither fixed nor failed, though found includes them.
        if (!record.ticked)
            continue;
        if (hasLineBreak(record)) {
            WriteErrorLog(repairLabel, 0, QStringLiteral("Skipped a record with a line break: ") + describe(record));
            report.failures.append(describe(record) + QStringLiteral(": skipped, its text holds a line break"));
            ++report.notFixed;
            continue;
        }
        // stillBroken, when set, checks each row again; a row that is valid again goes to validNow
        // and counts neither as fixed nor as failed.
        if (stillBroken && !stillBroken(record)) {
            report.validNow.append(describe(record));
            continue;
        }
        WorkItem item;
        item.row = int(i) + 1;
        item.record = record;
        if (record.isBrokenShortcut()) {
            QString why;
            // Only a shortcut the walk refuses to reach is left out; one that is missing or on no
            // drive still becomes an item with fileExists false.
            if (!reachShortcut(work.walk, item, &why)) {
                report.leftOut.append(record.FullKeyPath + QStringLiteral(": ") + why);
                continue;
            }
        } else {
            item.root = rootHandle(record.MainKey);
        }
        work.items.append(item);
    }

    // Without takeBackup, backupPath stays empty, so the later stage marks and dropBackup() do
    // nothing.
    if (takeBackup && !writeBackup(work, report))
        return report;
    if (takeBackup && !writeArchive(work, report))
        return report;
    // The registry is changed and saved before any file is deleted; a failed save returns here
    // with every shortcut file in place.
    if (!changeRegistry(work, report))
        return report;
    deleteFiles(work, report);
    // Only here when files were to be deleted; otherwise the save in changeRegistry() already
    // wrote the backup as Finished.
    if (hasFilesToDelete(work))
        markBackup(work, report, backupfile::Stage::Finished);
    for (const WorkItem &item : std::as_const(work.items))
        item.failed ? ++report.notFixed : ++report.fixed;
    return report;
}

bool RepairJob::writeBackup(Work &work, RepairReport &report)
{
    step(RepairStep::Backup);
    QList<BackupEntry> entries;
    for (const WorkItem &item : std::as_const(work.items)) {
        // Registry rows get the value they hold now, and shortcut rows whether their file was
        // read.
        BackupEntry entry{item.row, item.record, std::nullopt, std::nullopt};
        if (item.root) {
            // defaultValueName marks the unnamed value, which the registry addresses by an empty
            // name.
            const QString name = item.record.KeyName == defaultValueName ? QString() : item.record.KeyName;
            entry.original = m_registry.value(*item.root, item.record.FullKeyPath, name);
        }
        if (item.record.isBrokenShortcut())
            entry.archived = item.fileExists;
        entries.append(entry);
    }
    QString error;
    // When the folder neither exists nor can be made, path stays empty and the error below is
    // given.
    const bool folder = QDir(backupFolder).exists() || QDir().mkpath(backupFolder);
    if (folder)
        work.backupFolderInUse.emplace(backupFolder);
    const QString path = folder ? backupnames::freeBackupPath(backupFolder, now.time()) : QString();
    if (path.isEmpty()) {
        error = QStringLiteral("The folder %1 cannot be made.").arg(QDir::toNativeSeparators(backupFolder));
    } else if (backupfile::write(path, ui::dateTimeText(now), m_paths.prefixFolder(), entries,
                                 backupfile::Stage::Started, &error)) {
        // Marked as started until the registry is saved: a repair stopped before then (killed,
        // or the archive not closed) leaves a backup that says nothing of it reached the registry.
        report.backupPath = path;
        work.backup = entries;
        return true;
    }
    report.stoppedAt = RepairReport::Stop::Backup;
    report.reason = error;
    return false;
}

bool RepairJob::writeArchive(Work &work, RepairReport &report)
{
    step(RepairStep::Archive);
    // A file reached through several records (the same path twice, or hard links) is archived
    // once, keyed by device and inode.
    QSet<std::pair<quint64, quint64>> seen;
    for (const WorkItem &item : std::as_const(work.items)) {
        if (!item.record.isBrokenShortcut() || !item.fileExists || seen.contains({item.facts.device, item.facts.inode}))
            continue;
        seen.insert({item.facts.device, item.facts.inode});
        work.archived.append({item.record.FullKeyPath, item.bytes});
    }
    // Without shortcut files, archivePath stays empty and the backup alone records the repair.
    if (work.archived.isEmpty())
        return true; // no archive without entries
    const QString path = backupnames::archivePathFor(report.backupPath);
    QString error;
    if (backuparchive::write(path, work.archived, &error)) {
        report.archivePath = path;
        return true;
    }
    report.stoppedAt = RepairReport::Stop::Archive;
    report.reason = error;
    dropBackup(report); // nothing was repaired, and a backup without its shortcut files is no backup
    return false;
}

bool RepairJob::hasFilesToDelete(const Work &work)
{
    return std::any_of(work.items.cbegin(), work.items.cend(),
                       [](const WorkItem &item) { return item.record.isBrokenShortcut() && item.fileExists; });
}

// Rebuilds the backup from the entries written in writeBackup(), with the same date text and
// prefix folder, so only the stage differs.
QByteArray RepairJob::backupBytes(const Work &work, backupfile::Stage stage) const
{
    return backupfile::toBytes(ui::dateTimeText(now), m_paths.prefixFolder(), work.backup, stage);
}

void RepairJob::markBackup(Work &work, RepairReport &report, backupfile::Stage stage)
{
    if (report.backupPath.isEmpty())
        return;
    QString error;
    // A failure here is noted in the report but does not undo the repair.
    if (!fileio::replaceFile(report.backupPath, backupBytes(work, stage), &error))
        report.backupUnfinished = error;
}

bool RepairJob::changeRegistry(Work &work, RepairReport &report)
{
    step(RepairStep::Registry);
    bool changed = false;
    for (WorkItem &item : work.items) {
        // Shortcut records are left for deleteFiles(), after the save.
        if (item.record.isBrokenShortcut())
            continue;
        const ProblemRecord &r = item.record;
        bool ok = false;
        // An unknown root fails without touching the registry.
        if (!item.root) {
            report.failures.append(describe(r) + QStringLiteral(": unknown registry root ") + r.MainKey);
        } else if (r.KeyName == defaultValueName) {
            // An empty text with its terminating NUL: readers that expect one get no stray bytes.
            ok = m_registry.setValue(*item.root, r.FullKeyPath, QString(), 1 /* REG_SZ */, QByteArray(2, '\0'), false);
        } else {
            ok = m_registry.deleteValue(*item.root, r.FullKeyPath, r.KeyName);
        }
        if (!ok && item.root)
            report.failures.append(describe(r) + QStringLiteral(": the registry refused the change"));
        item.failed = !ok;
        // With no successful change and no backup to mark, the save below is skipped.
        changed = changed || ok;
        if (rowDone)
            rowDone(++work.done);
    }
    step(RepairStep::Save);
    // A hive read again on the way (another program wrote it) holds values neither the scan
    // nor the backup saw.
    if (!stillTheRead(work.read, report)) {
        m_registry.discardChanges();
        dropBackup(report);
        return false;
    }
    // The backup says the registry holds the repair from the moment it does: it is replaced in the
    // same set as the hive files, ahead of them, so a kill on the way never leaves a backup that
    // says nothing reached the registry when something did.
    QList<fileio::NewContent> mark;
    if (!report.backupPath.isEmpty())
        mark.append({report.backupPath, backupBytes(work, hasFilesToDelete(work) ? backupfile::Stage::RegistrySaved
                                                                                 : backupfile::Stage::Finished)});
    QString error;
    // Nothing changed and no backup: Saved::All without writing anything.
    const RegistryChanges::Saved saved = changed || !mark.isEmpty() ? m_registry.saveWith(mark, &error)
                                                                    : RegistryChanges::Saved::All;
    if (saved == RegistryChanges::Saved::All)
        return true;
    // A save that replaced nothing because a hive changed on disk is reported as a changed
    // registry, not as a save failure.
    if (saved == RegistryChanges::Saved::None && !stillTheRead(work.read, report)) {
        m_registry.discardChanges(); // a file written just before the save: said as such
        dropBackup(report);
        return false;
    }
    // Every failed path discards the changes so memory matches the files again.
    m_registry.discardChanges();
    report.stoppedAt = RepairReport::Stop::Registry;
    report.reason = error;
    report.savedInPart = saved == RegistryChanges::Saved::InPart;
    if (report.savedInPart)
        markBackup(work, report, backupfile::Stage::RegistrySaved); // it may have been put back
    else
        dropBackup(report);
    return false;
}

bool RepairJob::stillTheRead(const RegistryRead &read, RepairReport &report) const
{
    // A non-empty list names the changed hive files, and the reason asks for a new scan.
    const QStringList changed = m_registry.changedSince(read);
    if (changed.isEmpty())
        return true;
    report.stoppedAt = RepairReport::Stop::Refused;
    report.reason = registryChangedText(changed, QStringLiteral("since the scan"), QStringLiteral("after the scan"))
                    + QStringLiteral(" Scan again, then repair the problems it finds.");
    return false;
}

void RepairJob::dropBackup(RepairReport &report)
{
    // Nothing was changed, so there is nothing to give back; left in place, this backup would
    // stand in the list beside the one of the repair that really happens.
    for (QString *path : {&report.archivePath, &report.backupPath}) {
        if (!path->isEmpty() && QFile::remove(*path))
            path->clear();
    }
}

bool RepairJob::reachShortcut(const DriveWalk &walk, WorkItem &item, QString *why) const
{
    const QString host = m_paths.hostPath(item.record.FullKeyPath);
    if (host.isEmpty())
        return true; // on no drive now: nothing there to delete
    DriveWalk::Step step = walk.parentOf(host, false);
    // A missing folder on the way means no file: the item is kept with fileExists false.
    if (step.outcome == DriveWalk::Step::Outcome::Missing)
        return true;
    if (step.outcome == DriveWalk::Step::Outcome::Refused) {
        *why = step.why;
        return false;
    }
    const std::optional<fileio::EntryFacts> facts = step.folder.facts(step.name);
    // The entry is gone: the same as a missing file.
    if (!facts)
        return true;
    // Only a regular file is taken; a symbolic link or anything else is left out with a reason.
    if (facts->kind != fileio::EntryFacts::Kind::File) {
        *why = QStringLiteral("%1 is %2 now, not the shortcut file the scan found")
                   .arg(step.folder.shownPath(step.name), facts->kind == fileio::EntryFacts::Kind::Link
                                                              ? QStringLiteral("a symbolic link")
                                                              : QStringLiteral("no file"));
        return false;
    }
    // The opened file's device and inode must match the facts just looked up, so a file swapped in
    // between the two looks is not read.
    const int fd = step.folder.openFile(step.name, why);
    if (fd < 0)
        return false;
    struct stat st
    {
    };
    const bool same = ::fstat(fd, &st) == 0 && quint64(st.st_ino) == facts->inode
                      && quint64(st.st_dev) == facts->device;
    ::close(fd);
    // Reads at most MaxFileSize bytes. No reason after a failure means the identity check failed,
    // and that is said as a change while reading.
    if (!same || !step.folder.readFile(step.name, shelllink::ShellLink::MaxFileSize, &item.bytes, why)) {
        if (why->isEmpty())
            *why = QStringLiteral("%1 changed while it was read").arg(step.folder.shownPath(step.name));
        return false;
    }
    // The shown path is kept so deleteShortcut() walks to this same folder again.
    item.hostPath = step.folder.shownPath(step.name);
    item.facts = *facts;
    item.fileExists = true;
    return true;
}

bool RepairJob::deleteShortcut(const DriveWalk &walk, const WorkItem &item, QString *why)
{
    const DriveWalk::Step step = walk.parentOf(item.hostPath, false);
    if (step.outcome == DriveWalk::Step::Outcome::Missing)
        return true; // gone meanwhile
    if (step.outcome == DriveWalk::Step::Outcome::Refused) {
        *why = QStringLiteral("left as it is, ") + step.why;
        return false;
    }
    const std::optional<fileio::EntryFacts> now = step.folder.facts(step.name);
    if (!now)
        return true;
    // Deleted only while it is still the regular file that was read and archived, with the same
    // device and inode.
    if (now->kind != fileio::EntryFacts::Kind::File || now->device != item.facts.device
        || now->inode != item.facts.inode) {
        *why = QStringLiteral("left as it is, another file took its place since it was read");
        return false;
    }
    bool gone = false;
    if (step.folder.remove(step.name, why, &gone))
        return true;
    *why = QStringLiteral("the file could not be deleted: ") + *why;
    return false;
}

void RepairJob::deleteFiles(Work &work, RepairReport &report)
{
    step(RepairStep::Files);
    for (WorkItem &item : work.items) {
        if (!item.record.isBrokenShortcut())
            continue;
        // Only the file that was read (and, with a backup, went into the closed archive) is
        // deleted, from the folder it was read in.
        QString why;
        // Items without a file count as fixed; a refused deletion marks the row failed with its
        // reason.
        if (item.fileExists && !deleteShortcut(work.walk, item, &why)) {
            item.failed = true;
            report.failures.append(item.record.FullKeyPath + QStringLiteral(": ") + why);
        }
        if (rowDone)
            rowDone(++work.done);
    }
}

} // namespace app
