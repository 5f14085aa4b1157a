#include "cleaner/app/restorejob.h"

#include "cleaner/app/backuparchive.h"
#include "cleaner/app/backupnames.h"
#include "cleaner/app/jobreport.h"
#include "platform/ui/datetexts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMap>

#include <algorithm>

using namespace app::jobreport;
using namespace scan;
using namespace ui;

namespace app {

namespace {

const QString valueNotSet = QStringLiteral("(value not set)");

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
    return !recorded.isEmpty() && !current.isEmpty() && prefixIdentity(recorded) != current;
}

} // namespace

namespace backuplist {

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
    const QFileInfoList files =
        QDir(backupFolder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    for (const QFileInfo &file : files) {
        if (!backupnames::isBackupFileName(file.fileName()))
            continue;
        const backupfile::Info info = backupfile::readInfo(file.absoluteFilePath());
        if (madeForOtherPrefix(info.prefix, current)) {
            ++elsewhere[info.prefix];
            continue;
        }
        BackupListing row;
        row.fileName = file.fileName();
        row.path = file.absoluteFilePath();
        row.prefixRecorded = !info.prefix.isEmpty();
        const QDateTime time = parseTime(info.time);
        if (time.isValid()) {
            row.shownTime = shownTime(time);
            row.sortKey = time.toString(QStringLiteral("yyyyMMddHHmmss"));
        }
        rows.append(row);
    }
    std::stable_sort(rows.begin(), rows.end(), [](const BackupListing &a, const BackupListing &b) {
        return a.sortKey != b.sortKey ? a.sortKey < b.sortKey : a.fileName < b.fileName;
    });
    if (others) {
        others->clear();
        for (auto it = elsewhere.cbegin(); it != elsewhere.cend(); ++it)
            others->append({it.key(), it.value()});
    }
    return rows;
}

QString otherPrefixesText(const QList<OtherPrefix> &others)
{
    constexpr qsizetype namedAtMost = 5;
    int backups = 0;
    QStringList named;
    for (const OtherPrefix &other : others) {
        backups += other.backups;
        if (named.size() < namedAtMost)
            named.append(
                QStringLiteral("%1 (%2)").arg(QDir::toNativeSeparators(other.prefix), QString::number(other.backups)));
    }
    if (backups == 0)
        return QString();
    if (others.size() > namedAtMost)
        named.append(QStringLiteral("and %1 more prefixes").arg(others.size() - namedAtMost));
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
    if (refused)
        return QStringLiteral("Nothing was restored.") + crlf() + crlf() + reason;
    if (!reason.isEmpty() && savedInPart)
        return QStringLiteral("The registry could be saved only in part, so no shortcut file was restored.") + crlf()
               + crlf() + reason;
    if (!reason.isEmpty())
        return QStringLiteral("The registry could not be saved, so nothing was restored: no registry file and "
                              "no shortcut file was changed.")
               + crlf() + crlf() + reason;
    if (succeeded())
        return QStringLiteral("Restore completed successfully.");
    QString text = (failures.isEmpty() && entriesRefused.isEmpty() ? QStringLiteral("Restore completed.")
                                                                   : QStringLiteral("Restore completed with errors."))
                   + crlf() + crlf() + QStringLiteral("Values restored: ") + QString::number(valuesRestored) + crlf()
                   + QStringLiteral("Files restored: ") + QString::number(filesRestored);
    bool afterLines = false;
    const auto group = [&](const QString &label, const QStringList &lines) {
        if (lines.isEmpty())
            return;
        text += crlf() + (afterLines ? crlf() : QString()) + label + QString::number(lines.size()) + crlf()
                + failureLines(lines);
        afterLines = true;
    };
    group(QStringLiteral("Not restored: "), failures);
    group(QStringLiteral("Left alone, a file of that name is there now: "), leftAlone);
    group(QStringLiteral("Refused: "), entriesRefused);
    return text;
}

RestoreReport RestoreJob::changedWhileRestoring(const QStringList &files)
{
    RestoreReport report;
    report.refused = true;
    report.reason = registryChangedText(files, QStringLiteral("while the restore was writing it"),
                                        QStringLiteral("by another program"))
                    + QStringLiteral(" Nothing was saved; restore the backup again.");
    return report;
}

RestoreJob::RestoreJob(RegistryChanges &registry, const PrefixPaths &paths) : m_registry(registry), m_paths(paths) {}

bool RestoreJob::restoreRow(const ProblemRecord &row, const std::optional<OriginalValue> &original)
{
    const std::optional<qint32> root = rootHandle(row.MainKey);
    if (!root)
        return false;
    const QString name = row.KeyName == defaultValueName ? QString() : row.KeyName;
    if (original) {
        if (!original->existed)
            return m_registry.deleteValue(*root, row.FullKeyPath, name);
        return m_registry.setValue(*root, row.FullKeyPath, name, original->type, original->data, true);
    }
    if (name.isEmpty() && row.KeyValue == valueNotSet)
        return m_registry.deleteValue(*root, row.FullKeyPath, QString());
    return m_registry.setValue(*root, row.FullKeyPath, name, 1 /* REG_SZ */, regSzBytes(row.KeyValue), true);
}

RestoreReport RestoreJob::run(const backupfile::Contents &backup, const QString &archivePath)
{
    RestoreReport report;
    const QString current = m_paths.prefixFolder();
    if (madeForOtherPrefix(backup.prefix, current)) {
        report.refused = true;
        report.reason = QStringLiteral("This backup was made for the Wine prefix %1, not for the prefix in use (%2). "
                                       "Restoring it here would write another prefix's values and shortcut files "
                                       "into this one.")
                            .arg(backup.prefix, current);
        return report;
    }
    QString refusal = m_registry.writeRefusal();
    if (refusal.isEmpty() && !m_registry.readAfresh(&refusal) && refusal.isEmpty())
        refusal = QStringLiteral("The registry files could not be read.");
    if (!refusal.isEmpty()) {
        report.refused = true;
        report.reason = refusal;
        return report;
    }
    const RegistryRead read = m_registry.currentRead();
    QStringList shortcuts;
    for (qsizetype i = 0; i < backup.records.size(); ++i) {
        const ProblemRecord &row = backup.records[i];
        if (row.isBrokenShortcut()) {
            if (rowStarted)
                rowStarted(QStringLiteral("Restoring: ") + row.FullKeyPath);
            shortcuts.append(row.FullKeyPath);
            continue; // the file comes back with the archive
        }
        if (rowStarted)
            rowStarted(QStringLiteral("Restoring: ") + row.MainKeyName + QLatin1Char('-') + row.FullKeyPath
                       + QStringLiteral(" - ") + row.KeyName + QStringLiteral(" - ") + row.KeyValue);
        const std::optional<OriginalValue> original = i < backup.originals.size() ? backup.originals[i] : std::nullopt;
        if (restoreRow(row, original))
            ++report.valuesRestored;
        else
            report.failures.append(row.MainKeyName + QLatin1Char('\\') + row.FullKeyPath + QStringLiteral(" - ")
                                   + row.KeyName + QStringLiteral(": could not be written"));
    }
    const QStringList changed = m_registry.changedSince(read);
    if (report.valuesRestored > 0 && !changed.isEmpty()) {
        m_registry.discardChanges();
        return changedWhileRestoring(changed);
    }
    QString error;
    const RegistryChanges::Saved saved = report.valuesRestored > 0 ? m_registry.save(&error)
                                                                   : RegistryChanges::Saved::All;
    if (saved == RegistryChanges::Saved::None) {
        const QStringList late = m_registry.changedSince(read);
        if (!late.isEmpty()) {
            m_registry.discardChanges();
            return changedWhileRestoring(late);
        }
    }
    if (saved != RegistryChanges::Saved::All) {
        m_registry.discardChanges();
        report.reason = error.isEmpty() ? QStringLiteral("The registry files could not be written.") : error;
        report.savedInPart = saved == RegistryChanges::Saved::InPart;
        report.valuesRestored = 0;
        return report;
    }
    if (QFileInfo(archivePath).isFile()) {
        const backuparchive::ExtractResult extracted = backuparchive::extract(archivePath, m_paths, shortcuts);
        report.filesRestored = extracted.restored;
        report.failures += extracted.failures;
        report.leftAlone = extracted.leftAlone;
        report.entriesRefused = extracted.refused;
    }
    return report;
}

} // namespace app
