/*
 * Lists the backups of a folder for the prefix in use, builds the restore report's text, and runs
 * a restore. RestoreJob::run refuses a backup made for another prefix or a registry it cannot
 * write or read afresh. It then writes each value row back in memory, asking replaceNewer about
 * values changed after the repair and keeping each answer in m_answers for the rest of the run.
 * The hives are saved in one go only when nothing changed them meanwhile. Shortcut files are
 * unpacked from the archive only after a whole save, so files never come back while the registry
 * lacks their values.
 */
#include "cleaner/app/restorejob.h"

#include "cleaner/app/backuparchive.h"
#include "cleaner/app/backupnames.h"
#include "cleaner/app/jobreport.h"
#include "platform/registry/regvalue.h"
#include "platform/ui/datetexts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMap>
#include <QSet>

#include <algorithm>

using namespace app::jobreport;
using namespace registry;
using namespace scan;

namespace app {

namespace {

// Shown for a value that is absent; in old backups, this text on the unnamed value also means the
// value is to be deleted.
const QString valueNotSet = QStringLiteral("(value not set)");

// Builds the value as UTF-16 little-endian, low byte first, with a two-byte terminator. For
// example, "A" gives the four bytes 41 00 00 00, which matches the reserved size of (1+1)*2.
QByteArray regSzBytes(const QString &text)
{
    QByteArray bytes;
    bytes.reserve((text.size() + 1) * 2);
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    bytes.append(2, '\0'); // stored with its terminating NUL, as the text write always did
    return bytes;
}

// Reads a backup's Time text in a fixed US English locale as date and time first, then as a date
// alone at midnight; invalid when neither reads.
QDateTime parseTime(const QString &text)
{
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QString general = QString::fromLatin1(ui::shortDateFormat) + QLatin1Char(' ')
                            + QString::fromLatin1(ui::longTimeFormat);
    QDateTime time = us.toDateTime(text.trimmed(), general);
    if (!time.isValid()) {
        const QDate date = us.toDate(text.trimmed(), QString::fromLatin1(ui::shortDateFormat));
        if (date.isValid())
            time = QDateTime(date, QTime(0, 0));
    }
    return time;
}

// A backup that records a prefix other than the one in use (current: as prefixIdentity() gives
// it). One that records none, or a use without a prefix, tells nothing either way.
bool madeForOtherPrefix(const QString &recorded, const QString &current)
{
    // An empty recorded or current prefix returns false, so a backup without the record is never
    // hidden or refused for it.
    return !recorded.isEmpty() && !current.isEmpty() && prefixIdentity(recorded) != current;
}

// Why a backup cannot give back all its repair undid; empty when it can.
QString incompleteness(const backupfile::Contents &backup, const QString &archivePath)
{
    // Unfinished backups are told apart by registrySaved: unset is an older backup without that
    // record, false means no hive was saved, and true means the hives were saved. A finished
    // backup is incomplete only when it expects archived files and the archive file is absent.
    if (!backup.finished && !backup.registrySaved)
        return QStringLiteral("its repair did not finish"); // an older backup tells no more
    if (!backup.finished && !*backup.registrySaved)
        return QStringLiteral("nothing of its repair reached the registry");
    if (!backup.finished)
        return QStringLiteral("the registry holds its repair, but its shortcut files may not all be gone");
    if (!backup.expectedInArchive().isEmpty() && !QFileInfo(archivePath).isFile())
        return QStringLiteral("its shortcut archive is missing");
    return QString();
}

} // namespace

namespace backuplist {

// The fixed US locale keeps month names and AM/PM in English whatever the user's locale; 17:03:10
// on 11 Dec 2005 gives "Dec 11, 2005 at 05:03:10 PM".
QString shownTime(const QDateTime &time)
{
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    return us.toString(time, QStringLiteral("MMM dd, yyyy 'at' hh:mm:ss AP"));
}

QList<BackupListing> list(const QString &backupFolder, const QString &prefix, QList<OtherPrefix> *others)
{
    const QString current = prefixIdentity(prefix);
    QList<BackupListing> rows;
    QMap<QString, int> elsewhere;
    // Hidden and System are included so hidden backup files are found; NoSort because the rows are
    // sorted below anyway.
    const QFileInfoList files =
        QDir(backupFolder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    for (const QFileInfo &file : files) {
        if (!backupnames::isBackupFileName(file.fileName()))
            continue;
        const backupfile::Contents info = backupfile::read(file.absoluteFilePath());
        // Counted per recorded prefix text in a QMap, whose ordered keys give others in path
        // order.
        if (madeForOtherPrefix(info.prefix, current)) {
            ++elsewhere[info.prefix];
            continue;
        }
        BackupListing row;
        row.fileName = file.fileName();
        row.path = file.absoluteFilePath();
        row.prefixRecorded = !info.prefix.isEmpty();
        row.incomplete = incompleteness(info, backupnames::archivePathFor(row.path));
        // An unreadable time leaves shownTime and sortKey empty, and an empty key sorts before
        // every real one.
        const QDateTime time = parseTime(info.time);
        if (time.isValid()) {
            row.shownTime = shownTime(time);
            // Every field has a fixed width, so comparing these strings orders the backups by
            // time.
            row.sortKey = time.toString(QStringLiteral("yyyyMMddHHmmss"));
        }
        rows.append(row);
    }
    // Backups made in the same second are ordered by file name, so the listing does not depend on
    // the directory order.
    std::stable_sort(rows.begin(), rows.end(), [](const BackupListing &a, const BackupListing &b) {
        return a.sortKey != b.sortKey ? a.sortKey < b.sortKey : a.fileName < b.fileName;
    });
    if (others) {
        // Cleared even when nothing was left out, so a reused list never keeps an older count.
        others->clear();
        for (auto it = elsewhere.cbegin(); it != elsewhere.cend(); ++it)
            others->append({it.key(), it.value()});
    }
    return rows;
}

QString otherPrefixesText(const QList<OtherPrefix> &others)
{
    // Only the first five prefixes are named, each with its count; the rest are summed into one
    // line. With seven prefixes, five lines are followed by "and 2 more prefixes".
    constexpr qsizetype namedAtMost = 5;
    int backups = 0;
    QStringList named;
    for (const OtherPrefix &other : others) {
        // Summed over every prefix, named or not, so the total in the sentence covers the ones
        // only counted.
        backups += other.backups;
        if (named.size() < namedAtMost)
            named.append(
                QStringLiteral("%1 (%2)").arg(QDir::toNativeSeparators(other.prefix), QString::number(other.backups)));
    }
    // Entries whose counts are all zero give no text at all.
    if (backups == 0)
        return QString();
    if (others.size() > namedAtMost)
        named.append(others.size() - namedAtMost == 1
                         ? QStringLiteral("and 1 more prefix")
                         : QStringLiteral("and %1 more prefixes").arg(others.size() - namedAtMost));
    // One prefix a line: a long path wraps at its own slashes, never in the middle of another.
    const QString list = named.join(QLatin1Char('\n'));
    if (backups == 1)
        return QStringLiteral("1 backup made for another Wine prefix (or for this one before it was moved) is not "
                              "shown:\n%1")
            .arg(list);
    return QStringLiteral("%1 backups made for other Wine prefixes (or for this one before it was moved) are not "
                          "shown:\n%2")
        .arg(QString::number(backups), list);
}

bool remove(const QString &backupPath)
{
    // A backup file that is already gone counts as removed; only a failed deletion of an existing
    // file returns false.
    if (QFileInfo(backupPath).isFile() && !QFile::remove(backupPath))
        return false;
    const QString archive = backupnames::archivePathFor(backupPath);
    if (QFileInfo(archive).isFile())
        QFile::remove(archive);
    return true;
}

} // namespace backuplist

QString RestoreReport::message() const
{
    // Checked in order: a refusal, then a failed save split by savedInPart, then a clean success
    // with nothing to list, and then the detailed text.
    if (refused)
        return QStringLiteral("Nothing was restored.") + crlf() + crlf() + reason;
    if (!reason.isEmpty() && savedInPart)
        return QStringLiteral("The registry could be saved only in part, so no shortcut file was restored.") + crlf()
               + crlf() + reason;
    if (!reason.isEmpty())
        return QStringLiteral("The registry could not be saved, so nothing was restored: no registry file and "
                              "no shortcut file was changed.")
               + crlf() + crlf() + reason;
    if (succeeded() && valuesReplaced.isEmpty() && valuesAlready == 0)
        return QStringLiteral("Restore completed successfully.");
    QString text = QStringLiteral("Restore completed with errors.");
    // succeeded() can hold here only because valuesReplaced or valuesAlready is non-empty, so
    // those lists are still shown under the success line.
    if (succeeded())
        text = QStringLiteral("Restore completed successfully."); // with the values replaced on a yes
    else if (failures.isEmpty() && entriesRefused.isEmpty())
        text = QStringLiteral("Restore completed.");
    text += crlf() + crlf() + QStringLiteral("Values restored: ") + QString::number(valuesRestored) + crlf();
    if (valuesAlready > 0)
        text += QStringLiteral("Values that held the backup's data already: ") + QString::number(valuesAlready)
                + crlf();
    text += QStringLiteral("Files restored: ") + QString::number(filesRestored);
    bool afterLines = false;
    // Each non-empty list adds its label with its count and its lines; every group after the first
    // is set off by a blank line.
    const auto group = [&](const QString &label, const QStringList &lines) {
        if (lines.isEmpty())
            return;
        text += crlf() + (afterLines ? crlf() : QString()) + label + QString::number(lines.size()) + crlf()
                + failureLines(lines);
        afterLines = true;
    };
    group(QStringLiteral("Not restored: "), failures);
    group(QStringLiteral("Left alone, changed after the repair: "), valuesKept);
    group(QStringLiteral("Put back on your yes, changed after the repair: "), valuesReplaced);
    group(QStringLiteral("Left alone, a file of that name is there now: "), leftAlone);
    group(QStringLiteral("Refused: "), entriesRefused);
    return text;
}

RestoreReport RestoreJob::changedWhileRestoring(const QStringList &files)
{
    // A fresh report is built, so the counts gathered before the change are dropped along with the
    // unsaved values.
    RestoreReport report;
    report.refused = true;
    report.reason = registryChangedText(files, QStringLiteral("while the restore was writing it"),
                                        QStringLiteral("by another program"))
                    + QStringLiteral(" Nothing was saved; restore the backup again.");
    return report;
}

RestoreJob::RestoreJob(RegistryChanges &registry, const PrefixPaths &paths) : m_registry(registry), m_paths(paths) {}

namespace {

QString describeValue(const ProblemRecord &row)
{
    // Root name, backslash, key path, then " - " and the value name; used both in report lines and
    // in the question to the user.
    return row.MainKeyName + QLatin1Char('\\') + row.FullKeyPath + QStringLiteral(" - ") + row.KeyName;
}

// What the repair left at a value it deleted, or at an unnamed value it emptied, in a key that
// is still there. A key gone since, or an unnamed value gone since, was changed after it.
bool asTheRepairLeftIt(const OriginalValue &now, bool unnamed)
{
    // The repair deleted a named value, so it is as the repair left it only while it is absent.
    if (!unnamed)
        return !now.existed;
    // The repair emptied the unnamed value, so it matches only when it still exists as a string
    // type whose text is empty.
    const bool text = now.existed && (now.type == REG_SZ || now.type == REG_EXPAND_SZ);
    return text && RegValue(QString(), now.type, now.data).toText().isEmpty();
}

QString shownData(const OriginalValue &value)
{
    if (!value.existed)
        return valueNotSet;
    const RegValue v(QString(), value.type, value.data);
    if (v.isText())
        return v.toText();
    // Only REG_DWORD is shown as a decimal; every other non-text type falls through to hex, at
    // most 32 bytes, with " ..." when longer.
    if (const std::optional<quint32> number = v.toDWord(); number && value.type == REG_DWORD)
        return QString::number(*number);
    constexpr qsizetype shownBytes = 32;
    QString hex = QString::fromLatin1(value.data.left(shownBytes).toHex(' '));
    if (value.data.size() > shownBytes)
        hex += QStringLiteral(" ...");
    return hex;
}

QString keptText(const NewerValue &newer)
{
    switch (newer.change) {
    case NewerValue::Change::Rewritten: return QStringLiteral(": kept as it is now, \"%1\"").arg(newer.nowData);
    case NewerValue::Change::Removed: return QStringLiteral(": left removed, as it is now");
    case NewerValue::Change::KeyRemoved: return QStringLiteral(": its key is left removed, as it is now");
    }
    return QString();
}

QString replacedText(const NewerValue &newer)
{
    switch (newer.change) {
    case NewerValue::Change::Rewritten: return QStringLiteral(": was \"%1\"").arg(newer.nowData);
    case NewerValue::Change::Removed: return QStringLiteral(": was removed");
    case NewerValue::Change::KeyRemoved: return QStringLiteral(": its key was removed, and is made again");
    }
    return QString();
}

} // namespace

RestoreJob::Row RestoreJob::restoreRow(const ProblemRecord &row, const std::optional<OriginalValue> &original,
                                       RestoreReport &report)
{
    const std::optional<qint32> root = rootHandle(row.MainKey);
    // A root the registry layer cannot map makes the row fail, and nothing is written.
    if (!root)
        return Row::Failed;
    // The row's defaultValueName stands for the unnamed value, which the registry calls take as an
    // empty name.
    const QString name = row.KeyName == defaultValueName ? QString() : row.KeyName;
    // Without an original, a not-set unnamed row keeps wanted as built by default; the delete
    // branch below takes that as a value to remove.
    OriginalValue wanted;
    if (original)
        wanted = *original;
    else if (!(name.isEmpty() && row.KeyValue == valueNotSet))
        wanted = {true, REG_SZ, regSzBytes(row.KeyValue)}; // the old backups' text road

    const OriginalValue now = m_registry.value(*root, row.FullKeyPath, name);
    if (now == wanted)
        return Row::Already; // the same type and the same bytes: nothing to write
    const bool keyThere = m_registry.keyExists(*root, row.FullKeyPath);
    // A missing key, or a value other than the repair left it, means someone changed it
    // afterwards, so the backup may not simply overwrite it.
    if (!keyThere || !asTheRepairLeftIt(now, name.isEmpty())) {
        // Changed after the repair (a reinstall wrote it again, an uninstaller removed it or its
        // key): newer than the backup, so only the user may undo it. One value reached through
        // two paths (two views of the classes) is asked about once, and the answer holds for both.
        NewerValue newer{describeValue(row), shownData(now), shownData(wanted), !wanted.existed,
                         !keyThere     ? NewerValue::Change::KeyRemoved
                         : now.existed ? NewerValue::Change::Rewritten
                                       : NewerValue::Change::Removed};
        // The key's place plus the upper-cased name, so the same value reached through two key
        // paths, or named in another case, shares one answer.
        const QString place = m_registry.keyPlace(*root, row.FullKeyPath) + QLatin1Char('\n') + name.toUpper();
        const auto answered = m_answers.constFind(place);
        // An earlier answer is reused; otherwise replaceNewer is asked, and when it is unset the
        // answer is no.
        const bool yes = answered != m_answers.cend() ? *answered : replaceNewer && replaceNewer(newer);
        // Only the first asking adds a line to the report, so a value recorded twice is named
        // once, while each of its rows still keeps or writes.
        const bool first = answered == m_answers.cend();
        m_answers.insert(place, yes);
        if (!yes) {
            if (first)
                report.valuesKept.append(describeValue(row) + keptText(newer));
            return Row::Kept;
        }
        if (first)
            report.valuesReplaced.append(describeValue(row) + replacedText(newer));
    }
    // The backup says the value did not exist before the repair, so restoring it means deleting
    // it.
    if (!wanted.existed)
        return m_registry.deleteValue(*root, row.FullKeyPath, name) ? Row::Restored : Row::Failed;
    return m_registry.setValue(*root, row.FullKeyPath, name, wanted.type, wanted.data, true) ? Row::Restored
                                                                                             : Row::Failed;
}

void RestoreJob::restoreShortcuts(const backupfile::Contents &backup, const QString &archivePath, RestoreReport &report)
{
    QStringList shortcuts;
    // Only shortcut rows of the backup are passed to extract, so the archive can put back no file
    // the records do not name.
    for (const ProblemRecord &row : backup.records)
        if (row.isBrokenShortcut())
            shortcuts.append(row.FullKeyPath);
    const bool archiveThere = QFileInfo(archivePath).isFile();
    QSet<QString> inArchive;
    if (archiveThere) {
        const backuparchive::ExtractResult extracted = backuparchive::extract(archivePath, m_paths, shortcuts);
        // These fields are set from extract here, not added to, except failures, which keeps any
        // line already in it.
        report.filesRestored = extracted.restored;
        report.failures += extracted.failures;
        report.leftAlone = extracted.leftAlone;
        report.entriesRefused = extracted.refused;
        for (const QString &entry : backuparchive::entryNames(archivePath))
            inArchive.insert(entry.toCaseFolded());
    }
    // A backup whose archive was never closed (a repair stopped between the two files) or was
    // deleted since: the shortcut files it should give back are named, not passed over.
    QSet<QString> named;
    // Every expected file neither in the archive nor already named is reported once, which also
    // covers an archive that is missing altogether.
    for (const QString &path : backup.expectedInArchive()) {
        const QString entry = backuparchive::entryName(path).toCaseFolded();
        if (inArchive.contains(entry) || named.contains(entry))
            continue;
        named.insert(entry);
        report.failures.append(path
                               + (archiveThere
                                      ? QStringLiteral(": not restored, the backup's shortcut archive does not hold it")
                                      : QStringLiteral(": not restored, the backup's shortcut archive %1 is missing")
                                            .arg(QDir::toNativeSeparators(archivePath))));
    }
}

RestoreReport RestoreJob::run(const backupfile::Contents &backup, const QString &archivePath)
{
    RestoreReport report;
    const QString current = m_paths.prefixFolder();
    // Checked first, before the registry is touched, so a backup of another prefix writes nothing.
    if (madeForOtherPrefix(backup.prefix, current)) {
        report.refused = true;
        report.reason = QStringLiteral("This backup was made for the Wine prefix %1, not for the prefix in use (%2). "
                                       "Restoring it here would write another prefix's values and shortcut files "
                                       "into this one.")
                            .arg(backup.prefix, current);
        return report;
    }
    QString refusal = m_registry.writeRefusal();
    // A failed fresh read that gives no reason still gets a reason, so a refusal is never empty.
    if (refusal.isEmpty() && !m_registry.readAfresh(&refusal) && refusal.isEmpty())
        refusal = QStringLiteral("The registry files could not be read.");
    if (!refusal.isEmpty()) {
        report.refused = true;
        report.reason = refusal;
        return report;
    }
    // Taken before any write, so changes made on disk during the restore can be found by comparing
    // with it.
    const RegistryRead read = m_registry.currentRead();
    // Cleared so a new run asks again rather than reusing a previous restore's answers.
    m_answers.clear();
    for (qsizetype i = 0; i < backup.records.size(); ++i) {
        const ProblemRecord &row = backup.records[i];
        if (row.isBrokenShortcut()) {
            if (rowStarted)
                rowStarted(QStringLiteral("Restoring: ") + row.FullKeyPath);
            // Shortcut rows only report progress here; their files are unpacked after the save
            // succeeds.
            continue; // the file comes back with the archive
        }
        if (rowStarted)
            rowStarted(QStringLiteral("Restoring: ") + row.MainKeyName + QLatin1Char('-') + row.FullKeyPath
                       + QStringLiteral(" - ") + row.KeyName + QStringLiteral(" - ") + row.KeyValue);
        // originals is matched to records by index; a shorter list leaves the later rows to the
        // old text road.
        const std::optional<OriginalValue> original = i < backup.originals.size() ? backup.originals[i] : std::nullopt;
        switch (restoreRow(row, original, report)) {
        case Row::Restored: ++report.valuesRestored; break;
        case Row::Already: ++report.valuesAlready; break;
        case Row::Kept: break;
        case Row::Failed: report.failures.append(describeValue(row) + QStringLiteral(": could not be written")); break;
        }
    }
    const QStringList changed = m_registry.changedSince(read);
    // Only checked when something was written, since with no written value there is nothing to
    // lose by saving.
    if (report.valuesRestored > 0 && !changed.isEmpty()) {
        m_registry.discardChanges();
        return changedWhileRestoring(changed);
    }
    QString error;
    // With no value written, nothing is saved, and the run goes on as if the whole save succeeded.
    const RegistryChanges::Saved saved = report.valuesRestored > 0 ? m_registry.save(&error)
                                                                   : RegistryChanges::Saved::All;
    if (saved == RegistryChanges::Saved::None) {
        // When no hive was saved, a change made on disk meanwhile is reported as such rather than
        // as a write failure.
        const QStringList late = m_registry.changedSince(read);
        if (!late.isEmpty()) {
            m_registry.discardChanges();
            return changedWhileRestoring(late);
        }
    }
    if (saved != RegistryChanges::Saved::All) {
        // A partial or failed save drops the in-memory changes and zeroes the count, and returns
        // before any shortcut file is restored.
        m_registry.discardChanges();
        report.reason = error.isEmpty() ? QStringLiteral("The registry files could not be written.") : error;
        report.savedInPart = saved == RegistryChanges::Saved::InPart;
        report.valuesRestored = 0;
        return report;
    }
    // Reached only after a whole save, or when no value needed writing.
    restoreShortcuts(backup, archivePath, report);
    return report;
}

} // namespace app
