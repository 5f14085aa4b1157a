#pragma once

#include "platform/fileio/atomicfile.h"
#include "platform/fileio/folderidentity.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

#include <sys/stat.h>

namespace fileio {

// What a name beneath a folder is, as seen without following a link at the name itself.
struct EntryFacts
{
    enum class Kind { File, Folder, Link, Other };
    Kind kind = Kind::Other;
    qint64 size = 0;
    qint64 modified = 0;            // seconds since the epoch
    qint64 modifiedNanoseconds = 0; // the same time to the nanosecond, as the file system keeps it
    quint64 device = 0;
    quint64 inode = 0;
    quint32 mode = 0; // the permission bits (07777)
};

// A folder opened once. Every file made, replaced, read, renamed or removed through it lands in
// that very folder, or in a folder beneath it, whatever its path names later: a rename of the
// folder, another folder put in its place or a link to somewhere else cannot redirect a write.
//
// Names are relative: one name ("web.jpg") or several joined by "/" ("thumbs/web.jpg"). A name
// never leads out of the folder: an absolute name, "..", or a symbolic link anywhere on the way
// is refused (openat2 with RESOLVE_BENEATH where the kernel has it, one component at a time
// otherwise). A link at the last component is never followed: it is replaced or removed as a
// link, and never read or written through.
//
// Errors are texts that name the file by the folder's path and the name, with the system's
// reason; no call throws.
class Folder
{
public:
    Folder() = default;
    ~Folder();
    Folder(Folder &&other) noexcept;
    Folder &operator=(Folder &&other) noexcept;
    Folder(const Folder &) = delete;
    Folder &operator=(const Folder &) = delete;

    // Opens the folder at path (links on the way followed: the path is the caller's choice).
    // From here on the folder is this one, whatever path comes to name.
    static Folder open(const QString &path, QString *error);
    // A second handle on the same folder (for another thread, or to keep past this one).
    Folder duplicate(QString *error) const;

    bool isOpen() const { return m_fd >= 0; }
    // The descriptor, for the openat family; it stays the Folder's.
    int descriptor() const { return m_fd; }
    // The path the folder was opened by, for messages: it may no longer name this folder.
    const QString &path() const { return m_path; }
    // The path of a name beneath, for messages.
    QString shownPath(const QString &name) const;
    FolderIdentity identity() const;
    // Whether path names this very folder now (a link at path followed).
    bool isAt(const QString &path) const;
    // The path of the folder now as the kernel knows it, whatever it was opened by (links
    // resolved, renames since followed); empty when it cannot be told (no /proc).
    QString realPath() const;

    // A folder beneath, opened; never through a link.
    Folder folder(const QString &name, QString *error) const;
    // A folder beneath whose last component may be a symbolic link, followed wherever it leads
    // (never a link before it): for a caller that judges by realPath() where it led before using
    // it, so a link changed after that judgement cannot redirect what is done through it.
    Folder folderThroughLink(const QString &name, QString *error) const;
    // Makes a folder beneath (mode 0777 less the umask); an existing folder, not a link to one,
    // counts as made when existed is given and is set.
    bool makeFolder(const QString &name, QString *error, bool *existed = nullptr) const;

    // The name's kind and facts, or nothing when it is not there (or cannot be reached beneath).
    std::optional<EntryFacts> facts(const QString &name) const;
    // The names in the folder (not "." nor ".."), at most limit of them; false when it cannot
    // be read or holds more.
    bool names(QStringList *names, QString *error, qsizetype limit = 1000000) const;

    // Writes data to name whole, as fileio::replaceFile does: into a temporary file beside it,
    // renamed over the old file. An old regular file's mode is kept. A link at name is
    // replaced, not written through. written, when given, gets the facts of the file written,
    // taken before it got its name, so no file put there later passes for it.
    bool replaceFile(const QString &name, const QByteArray &data, QString *error, Sync sync = Sync::EachFile,
                     EntryFacts *written = nullptr) const;
    // Makes name with data, never in the place of anything there (a dangling link included);
    // existed tells that case.
    bool createFile(const QString &name, const QByteArray &data, QString *error, bool *existed = nullptr) const;
    // Copies the file at from (a path outside, opened once) over name, a piece at a time;
    // written as for replaceFile.
    bool copyFileIn(const QString &from, const QString &name, QString *error, Sync sync = Sync::EachFile,
                    EntryFacts *written = nullptr) const;

    // Reads name whole: only a regular file (a link, a folder, a device or a FIFO is refused
    // without blocking), of at most limit bytes, and never more than its size.
    bool readFile(const QString &name, qint64 limit, QByteArray *data, QString *error) const;
    // Opens name to read, on the same terms: a descriptor the caller closes, or -1.
    int openFile(const QString &name, QString *error) const;

    // Removes the file or link at name (a link itself, never what it names); a name already
    // gone counts as removed when gone is given and is set.
    bool remove(const QString &name, QString *error, bool *gone = nullptr) const;
    // Removes the empty folder at name.
    bool removeFolder(const QString &name, QString *error) const;
    // Renames from to to, both beneath; replace false never takes the place of anything at to.
    bool rename(const QString &from, const QString &to, QString *error, bool replace = true) const;

    // Makes the folder's own entries safe on disk.
    bool sync(QString *error) const;
    // Flushes the whole file system the folder is on: the one sync of a set written deferred.
    bool syncFileSystem(QString *error) const;

private:
    Folder(int fd, QString path) : m_fd(fd), m_path(std::move(path)) {}

    int m_fd = -1;
    QString m_path;
};

// Reads the file at path whole on Folder::readFile's terms (a link at path is followed): only a
// regular file, opened without blocking, of at most limit bytes. status (when given) gets the
// status of the very file read, so a file put in its place afterwards can be told apart.
bool readRegularFile(const QString &path, qint64 limit, QByteArray *data, QString *error,
                     struct stat *status = nullptr);

} // namespace fileio
