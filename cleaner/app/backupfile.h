#pragma once

#include "cleaner/scan/problemrecord.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace app {

// A registry value as it was before the repair touched it, so the restore can put back
// its type and bytes exactly instead of a text.
struct OriginalValue
{
    bool existed = false;
    quint32 type = 0; // registry value type number
    QByteArray data;  // the value's bytes as the registry keeps them

    bool operator==(const OriginalValue &other) const = default;
};

// One repaired record of a backup file: its section "Restore: <row>".
struct BackupEntry
{
    int row = 0; // 1-based row of the problem list
    scan::ProblemRecord record;
    std::optional<OriginalValue> original; // registry records of backups that carry it
};

// The backup file of one repair, an INI text:
//   [Backup Info]  Time=<general date and time>, Prefix=<the Wine prefix's folder>
//   [Restore: <row>] MainKey, KeyName, KeyValue, Section, FullKeyPath, MainKeyName,
//                    and for registry records OriginalExists, OriginalType, OriginalData
//                    (hex of the value's bytes).
// The extra keys are ignored by readers that do not know them.
namespace backupfile {

inline constexpr char InfoSection[] = "Backup Info";
inline constexpr char TimeKey[] = "Time";
inline constexpr char PrefixKey[] = "Prefix";
inline constexpr char RestorePrefix[] = "Restore: ";

// Writes the whole file at once (temporary file, fsync, rename), so it is complete or absent.
// False with the reason in error when it cannot be written.
// prefix: the folder of the prefix the repair changed (PrefixPaths::prefixFolder()).
bool write(const QString &path, const QString &timeText, const QString &prefix, const QList<BackupEntry> &entries,
           QString *error);

struct Contents
{
    QString time;
    QString prefix; // empty in backups made before the prefix was recorded
    // Loaded rows in file order; original[i] belongs to records[i].
    QList<scan::ProblemRecord> records;
    QList<std::optional<OriginalValue>> originals;
};

// Reads every section whose name holds "Restore:" (any case) in file order; "MainKey" starts
// a row, the other keys fill the current row, which carries over to the next section.
// A missing or unreadable file reads as empty.
Contents read(const QString &path);

// "Time" and "Prefix" of section "Backup Info"; each empty when missing.
struct Info
{
    QString time;
    QString prefix;
};
Info readInfo(const QString &path);

} // namespace backupfile

} // namespace app
