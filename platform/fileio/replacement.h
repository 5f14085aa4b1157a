#pragma once

// The library's own machinery for writing a file whole beside its name in an open folder; the
// path functions of atomicfile.h and the Folder class both write through it.

#include "platform/fileio/atomicfile.h"

#include <QByteArray>
#include <QString>

#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace fileio::detail {

QString failure(const QString &what, const QString &path, int error);
bool report(const QString &text, QString *error);
bool writeAll(int fd, const char *data, qsizetype size);
// The folder's entries made safe on disk, as far as that can be done: a rename already made
// cannot be undone when the sync fails, only hoped for.
void syncFolder(int folder);

// A descriptor closed when it goes out of scope.
class Descriptor
{
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }
    void reset(int fd)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

// One name in an open folder: where a write lands, and how messages name it.
struct Place
{
    int folder = -1; // an open folder, kept open by the caller
    QByteArray name; // one path component, never "." nor ".."
    QString shown;   // the file's path for messages
};

// The new content on its way: a temporary file beside the name, removed unless committed.
class Replacement
{
public:
    explicit Replacement(Place place) : m_place(std::move(place)) {}
    ~Replacement();
    Replacement(const Replacement &) = delete;
    Replacement &operator=(const Replacement &) = delete;

    bool open();
    bool write(const char *data, qsizetype size);
    // The new content complete (on disk unless deferred), still under its temporary name; an old
    // regular file's mode (and owner where it may be set) carried over.
    bool finish(Sync sync = Sync::EachFile);
    // The new file as finish() left it: what the name holds once the rename is made.
    const struct stat &finished() const { return m_finished; }
    // renameat never follows a link at its last component: a link at the name is replaced,
    // never written through.
    bool rename();
    // Gives the finished file its name only when nothing is there by that name (not even a
    // dangling link); existed tells that case from other failures.
    bool renameNoReplace(bool *existed);
    bool commit(Sync sync);

    const Place &place() const { return m_place; }
    // The finished temporary file is the caller's from here on.
    QByteArray release();
    const QString &error() const { return m_error; }

private:
    bool fail(const QString &what);

    Place m_place;
    QByteArray m_temp;
    int m_fd = -1;
    QString m_error;
    struct stat m_finished
    {
    };
};

// The file a replacement is about to take the place of, kept under a name of its own until
// every file of a set is replaced, so a failure later in the set can put it back.
class OldFile
{
public:
    explicit OldFile(Place place) : m_place(std::move(place)) {}
    ~OldFile();
    OldFile(const OldFile &) = delete;
    OldFile &operator=(const OldFile &) = delete;

    bool keep(QString *error);
    bool putBack();

private:
    Place m_place;
    QByteArray m_kept;
    bool m_existed = false;
};

// written, when given, gets the new file as it was made.
bool replaceAt(const Place &place, const QByteArray &data, Sync sync, QString *error, struct stat *written = nullptr);
bool createAt(const Place &place, const QByteArray &data, QString *error, bool *existed);
// Copies from (read on the caller's terms, already open) over the place, a piece at a time.
bool copyAt(int from, const QString &fromShown, const Place &place, Sync sync, QString *error,
            struct stat *written = nullptr);

} // namespace fileio::detail
