#pragma once

#include "cleaner/scan/problemrecord.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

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
    // Shortcut records: whether the file went into the archive (it was there at the repair).
    std::optional<bool> archived;
};

// The backup file of one repair, an INI text:
//   [Backup Info]  Time=<general date and time>, Prefix=<the Wine prefix's folder>
//                  (PrefixEncoded=<its UTF-8 percent-encoded> instead when it holds a line
//                  break, which a line of the file cannot), Finished=False until the repair has
//                  done all it does, True then; RegistrySaved=False until the registry holds
//                  the repair, True from the moment it does (see Stage)
//   [Restore: <row>] MainKey, KeyName, KeyValue, Section, FullKeyPath, MainKeyName,
//                    for registry records OriginalExists, OriginalType, OriginalData
//                    (hex of the value's bytes), for shortcut records Archived=True|False.
// The extra keys are ignored by readers that do not know them; a file without Finished (made
// before it was written) counts as finished, and one without RegistrySaved tells nothing of
// how far its unfinished repair came.
namespace backupfile {

inline constexpr char InfoSection[] = "Backup Info";
inline constexpr char TimeKey[] = "Time";
inline constexpr char PrefixKey[] = "Prefix";
inline constexpr char PrefixEncodedKey[] = "PrefixEncoded";
inline constexpr char FinishedKey[] = "Finished";
inline constexpr char RegistrySavedKey[] = "RegistrySaved";
inline constexpr char RestorePrefix[] = "Restore: ";

// How far the repair of a backup came, as the backup says it.
enum class Stage {
    Started,       // nothing of the repair is in the registry yet
    RegistrySaved, // the registry holds the repair; its shortcut files may not all be deleted
    Finished,      // all is done
};

// The text of the file. prefix: the folder of the prefix the repair changed
// (PrefixPaths::prefixFolder()).
QByteArray toBytes(const QString &timeText, const QString &prefix, const QList<BackupEntry> &entries, Stage stage);

// Writes the whole file at once (temporary file, fsync, rename), so it is complete or absent.
// False with the reason in error when it cannot be written.
bool write(const QString &path, const QString &timeText, const QString &prefix, const QList<BackupEntry> &entries,
           Stage stage, QString *error);

struct Contents
{
    QString time;
    QString prefix;       // empty in backups made before the prefix was recorded
    bool finished = true; // false: the repair stopped (or was stopped) before it was done
    // For an unfinished one: whether the registry holds its repair; nothing when the backup does
    // not say (made before it was recorded).
    std::optional<bool> registrySaved;
    // Loaded rows in file order; originals[i] and archived[i] belong to records[i].
    QList<scan::ProblemRecord> records;
    QList<std::optional<OriginalValue>> originals;
    QList<std::optional<bool>> archived;

    // The Windows paths of the shortcut files the archive should hold: every shortcut record,
    // except those a newer backup says were not archived (gone before the repair).
    QStringList expectedInArchive() const;
};

// Reads every section whose name holds "Restore:" (any case) in file order; "MainKey" starts
// a row, the other keys fill the current row, which carries over to the next section.
// A missing or unreadable file reads as empty.
Contents read(const QString &path);

// "Time", the prefix and "Finished" of section "Backup Info"; time and prefix empty when missing.
struct Info
{
    QString time;
    QString prefix;
    bool finished = true;
    std::optional<bool> registrySaved;
};
Info readInfo(const QString &path);

} // namespace backupfile

} // namespace app
