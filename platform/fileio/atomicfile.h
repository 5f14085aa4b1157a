#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace fileio {

// What a symbolic link at the path itself means to a replacement.
enum class LastLink {
    Follow, // the file it names is replaced and the link stays a link
    Refuse, // nothing is written; a link that appears meanwhile is replaced, never written through
};

// When the bytes of a replacement are made safe on disk.
enum class Sync {
    EachFile, // the new file before it is renamed over the old one, and its folder after
    // None here: the new file is renamed into place unsynced, and the caller syncs the whole set
    // once with syncFileSystem. Until then a crash may leave the new file empty or cut short
    // under its final name, so only output that can be made again is written so.
    Deferred,
};

// Replaces the file at path with data so that a crash or a full disk leaves either the old file
// or the new one whole, never a part: the bytes go to a temporary file in the same folder, which
// is synced, renamed over the old file, and the folder synced (with Sync::Deferred, see there). An existing file keeps its mode
// (and its owner where that may be set); a new file gets 0666 less the umask. A symbolic link is
// followed, so the link stays a link and a dangling one gets the file it names, unless link is
// LastLink::Refuse.
// On failure the old file is unchanged, no temporary file is left, and error (when given) names
// the file and the reason.
bool replaceFile(const QString &path, const QByteArray &data, QString *error, LastLink link = LastLink::Follow,
                 Sync sync = Sync::EachFile);

// Creates a new file at path with data, written whole as replaceFile writes, but never in the
// place of anything already there: a file, a folder or a link (even a dangling one) at path
// leaves it untouched and the call fails with existed (when given) set. The new file gets 0666
// less the umask. Where the file system allows, the bytes are written into a file without a name
// that gets its name only when whole, so a crash on the way leaves nothing behind.
bool createFile(const QString &path, const QByteArray &data, QString *error, bool *existed = nullptr);

struct NewContent
{
    QString path;
    QByteArray data;
};

// Replaces a set of files as one: every new file is written and synced first, then each is
// renamed over its old file in order while the old ones are kept aside; when a rename fails,
// the files already replaced get their old content back, so the set ends all old or all new.
// leftReplaced names any file that could not be put back (then the set is mixed; the error
// says why the set failed).
bool replaceFiles(const QList<NewContent> &files, QString *error, QStringList *leftReplaced = nullptr);

// Copies the file from over the file to in the same way, a piece at a time.
bool copyFileOver(const QString &from, const QString &to, QString *error, Sync sync = Sync::EachFile);

// Flushes everything written so far to the file system that holds path (a file or a folder) to
// its disk: the one sync of a set written with Sync::Deferred.
bool syncFileSystem(const QString &path, QString *error);

} // namespace fileio
