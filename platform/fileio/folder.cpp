/*
 * Works on files through an open folder descriptor instead of through paths. A Folder owns one
 * descriptor and the path it shows in messages. Every operation on a name splits the name into
 * components, opens all but the last beneath the folder without following links (locate,
 * openBeneath), and then acts on the last component with the *at system calls. Reads refuse
 * anything but a regular file and cap its size; writes hand a Place to the shared replacement
 * helpers. Failures are passed to report as text naming the path and the errno reason.
 */
#include "platform/fileio/folder.h"

#include "platform/fileio/replacement.h"

#include <QFile>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>

namespace fileio {

using detail::Descriptor;
using detail::failure;
using detail::Place;
using detail::report;

namespace {

// Opens a folder to work beneath. A folder we may search but not list is opened as a path
// only: files can still be made, renamed and removed in it.
int openFolderAt(int base, const char *name, int extra)
{
    // A listable descriptor is tried first; O_PATH is used only when reading the folder is denied.
    int fd = ::openat(base, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | extra);
    if (fd < 0 && errno == EACCES)
        fd = ::openat(base, name, O_PATH | O_DIRECTORY | O_CLOEXEC | extra);
    return fd;
}

// The components of a relative name; false for an empty, absolute or escaping one.
bool splitName(const QString &name, QByteArrayList *parts)
{
    // An absolute name is refused. Empty and "." components are dropped, so "a//./b" gives {a, b},
    // and a ".." anywhere refuses the whole name.
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')))
        return false;
    const QByteArrayList all = QFile::encodeName(name).split('/');
    parts->clear();
    for (const QByteArray &part : all) {
        if (part.isEmpty() || part == ".")
            continue;
        // A NUL byte would cut the name short at the system call, so such a name is refused.
        if (part == ".." || part.contains('\0'))
            return false;
        parts->append(part);
    }
    // A name made only of "." and "/" parts, such as "./", leaves no component and is refused.
    return !parts->isEmpty();
}

// A folder beneath base, walked one component at a time without following any link.
int walkBeneath(int base, const QByteArrayList &parts)
{
    // The walk starts from a duplicate, so closing the steps along the way never closes the
    // caller's base.
    Descriptor current(::fcntl(base, F_DUPFD_CLOEXEC, 0));
    for (const QByteArray &part : parts) {
        if (current.get() < 0)
            return -1;
        // O_NOFOLLOW together with O_DIRECTORY makes a link component fail with ELOOP, so the walk
        // never leaves through a link.
        Descriptor next(openFolderAt(current.get(), part.constData(), O_NOFOLLOW));
        if (next.get() < 0)
            return -1;
        // reset closes the previous step's descriptor as the walk moves down.
        current.reset(next.release());
    }
    return current.release();
}

// A folder beneath base: openat2 keeps the whole walk beneath and refuses every link in one
// call; a kernel or sandbox without it gets the same rule one component at a time.
int openBeneath(int base, const QByteArrayList &parts)
{
    // No components means the folder itself, as a new descriptor the caller owns.
    if (parts.isEmpty())
        return ::fcntl(base, F_DUPFD_CLOEXEC, 0);
    const QByteArray joined = parts.join('/');
    for (int attempt = 0; attempt < 4; ++attempt) {
        // As in openFolderAt: a readable open first, then O_PATH only after EACCES.
        for (const int mode : {O_RDONLY, O_PATH}) {
            open_how how{};
            how.flags = quint64(mode | O_DIRECTORY | O_CLOEXEC);
            how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
            const long fd = ::syscall(SYS_openat2, base, joined.constData(), &how, sizeof how);
            if (fd >= 0)
                return int(fd);
            // Any error but EACCES ends the two tries, and the errno tests below decide what
            // happens next.
            if (errno != EACCES)
                break;
        }
        // EAGAIN retries the call up to four times; if it is still racing, the component walk
        // takes over.
        if (errno == EAGAIN)
            continue; // a rename raced the walk: walk again
        // A kernel without openat2 gives ENOSYS, a sandbox that blocks it gives EPERM, and unknown
        // flags or size give EINVAL or E2BIG; in each case the walk applies the same rule.
        if (errno == ENOSYS || errno == EPERM || errno == EINVAL || errno == E2BIG)
            return walkBeneath(base, parts);
        // Other errors, such as ENOENT, a link (ELOOP) or an escape (EXDEV), are final.
        return -1;
    }
    return walkBeneath(base, parts);
}

// Where a name beneath a folder lands: its own folder, opened beneath, and its last component.
struct Beneath
{
    // Owns the descriptor of the intermediate folder; place.folder may borrow it, so a Beneath
    // must outlive every use of its place.
    Descriptor parent;
    Place place;
};

bool locate(int folder, const QString &shownPath, const QString &name, Beneath *where, QString *error)
{
    QByteArrayList parts;
    if (!splitName(name, &parts))
        return report(QStringLiteral("\"%1\" is not a name inside \"%2\"").arg(name, shownPath), error);
    // The last component is never opened here; each caller acts on it with its own call and flags.
    const QByteArray last = parts.takeLast();
    if (!parts.isEmpty()) {
        where->parent.reset(openBeneath(folder, parts));
        if (where->parent.get() < 0) {
            // A link on the way gives ELOOP from the walk and ELOOP or EXDEV from openat2, so both
            // are reported as ELOOP and the message does not depend on which path ran.
            const int why = errno == ELOOP || errno == EXDEV ? ELOOP : errno;
            return report(failure(QStringLiteral("Cannot open the folder of"), shownPath + name, why), error);
        }
    }
    where->place.folder = parts.isEmpty() ? folder : where->parent.get();
    where->place.name = last;
    where->place.shown = shownPath + name;
    return true;
}

EntryFacts factsOf(const struct stat &st)
{
    EntryFacts facts;
    // Entries of any other type keep the kind EntryFacts starts with.
    if (S_ISREG(st.st_mode))
        facts.kind = EntryFacts::Kind::File;
    else if (S_ISDIR(st.st_mode))
        facts.kind = EntryFacts::Kind::Folder;
    else if (S_ISLNK(st.st_mode))
        facts.kind = EntryFacts::Kind::Link;
    facts.size = qint64(st.st_size);
    facts.modified = qint64(st.st_mtim.tv_sec);
    // Seconds and nanoseconds combined into a single count of nanoseconds, for comparisons finer
    // than whole seconds.
    facts.modifiedNanoseconds = qint64(st.st_mtim.tv_sec) * 1000000000 + qint64(st.st_mtim.tv_nsec);
    facts.device = quint64(st.st_dev);
    facts.inode = quint64(st.st_ino);
    // Permission bits plus setuid, setgid and sticky; the type bits are dropped.
    facts.mode = quint32(st.st_mode & 07777);
    return facts;
}

// What a file that is not a regular one is, in words.
QString kindText(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISFIFO(mode))
        return QStringLiteral("a FIFO");
    if (S_ISCHR(mode))
        return QStringLiteral("a character device");
    if (S_ISBLK(mode))
        return QStringLiteral("a block device");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    return QStringLiteral("no file");
}

// Reads an open descriptor whole on readFile's terms.
bool readOpened(int fd, const QString &shown, qint64 limit, QByteArray *data, QString *error,
                struct stat *status = nullptr)
{
    struct stat st
    {
    };
    // The descriptor is examined, not the name, so the checks apply to what was actually opened.
    if (::fstat(fd, &st) != 0)
        return report(failure(QStringLiteral("Cannot read"), shown, errno), error);
    if (!S_ISREG(st.st_mode))
        return report(
            QStringLiteral("Cannot read \"%1\": it is not a regular file but %2").arg(shown, kindText(st.st_mode)),
            error);
    // The limit is checked against the size at open time; a file that grows after that is read
    // only up to that size.
    if (st.st_size > limit)
        return report(QStringLiteral("Cannot read \"%1\": it is larger than %2 bytes").arg(shown).arg(limit), error);
    QByteArray bytes(qsizetype(st.st_size), Qt::Uninitialized);
    qsizetype got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
        // An interrupted read is simply retried.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return report(failure(QStringLiteral("Cannot read"), shown, errno), error);
        if (n == 0)
            break; // cut short meanwhile: what is there
        got += n;
    }
    // Keeps only the bytes actually read when the file shrank while it was being read.
    bytes.truncate(got);
    *data = bytes;
    if (status)
        *status = st;
    return true;
}

int openToRead(int folder, const char *name, int extra)
{
    // Without blocking, so a FIFO or a device in the file's place is refused, not waited on.
    return ::openat(folder, name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | extra);
}

} // namespace

Folder::~Folder()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// The source is left with -1, so its destructor closes nothing.
Folder::Folder(Folder &&other) noexcept : m_fd(std::exchange(other.m_fd, -1)), m_path(std::move(other.m_path)) {}

Folder &Folder::operator=(Folder &&other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_path = std::move(other.m_path);
    }
    return *this;
}

Folder Folder::open(const QString &path, QString *error)
{
    // An empty path is refused as ENOENT instead of being passed to openat.
    const int fd = path.isEmpty() ? -1 : openFolderAt(AT_FDCWD, QFile::encodeName(path).constData(), 0);
    if (fd < 0)
        report(failure(QStringLiteral("Cannot open the folder"), path, path.isEmpty() ? ENOENT : errno), error);
    // A Folder is returned even on failure, with descriptor -1 but the path kept, so messages from
    // later calls on it can name the folder.
    return Folder(fd, path);
}

Folder Folder::duplicate(QString *error) const
{
    const int fd = m_fd < 0 ? -1 : ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        report(failure(QStringLiteral("Cannot open the folder"), m_path, m_fd < 0 ? EBADF : errno), error);
    return Folder(fd, m_path);
}

QString Folder::shownPath(const QString &name) const
{
    // Example: "/" + "a" gives "/a", "/tmp" + "a" gives "/tmp/a", and an empty path gives the name
    // alone.
    if (m_path.endsWith(QLatin1Char('/')) || m_path.isEmpty())
        return m_path + name;
    return m_path + QLatin1Char('/') + name;
}

FolderIdentity Folder::identity() const
{
    struct stat st
    {
    };
    // A closed Folder, or one fstat fails on, gives a default identity.
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0)
        return {};
    return {quint64(st.st_dev), quint64(st.st_ino)};
}

bool Folder::isAt(const QString &path) const
{
    const FolderIdentity mine = identity();
    // Compares the descriptor's device and inode with the identity of what path names now, and
    // only when the descriptor's own identity is valid.
    return mine.valid() && folderIdentity(path) == mine;
}

QString Folder::realPath() const
{
    if (m_fd < 0)
        return QString();
    // The /proc link gives the kernel's current path for the descriptor, even after the folder has
    // been moved.
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_fd);
    QByteArray target(4096, Qt::Uninitialized);
    const ssize_t n = ::readlink(self.constData(), target.data(), size_t(target.size()));
    // A result that fills the whole buffer is treated as too long rather than accepted cut short.
    if (n <= 0 || n >= target.size() || target.at(0) != '/')
        return QString(); // no /proc, or a folder that was removed (" (deleted)" follows no path)
    target.truncate(n);
    if (target.endsWith(" (deleted)"))
        return QString();
    return QFile::decodeName(target);
}

Folder Folder::folderThroughLink(const QString &name, QString *error) const
{
    Beneath where;
    if (!locate(m_fd, shownPath({}), name, &where, error))
        return {};
    // The folders on the way are opened without following links, but the last name is opened
    // without O_NOFOLLOW, so a link there is followed.
    const int fd = openFolderAt(where.place.folder, where.place.name.constData(), 0);
    if (fd < 0)
        report(failure(QStringLiteral("Cannot open the folder"), where.place.shown, errno), error);
    return Folder(fd, where.place.shown);
}

Folder Folder::folder(const QString &name, QString *error) const
{
    QByteArrayList parts;
    if (!splitName(name, &parts)) {
        report(QStringLiteral("\"%1\" is not a name inside \"%2\"").arg(name, m_path), error);
        return {};
    }
    // Unlike folderThroughLink, no link is followed anywhere in the name, the last component
    // included.
    const int fd = openBeneath(m_fd, parts);
    if (fd < 0)
        report(failure(QStringLiteral("Cannot open the folder"), shownPath(name), errno), error);
    return Folder(fd, shownPath(name));
}

bool Folder::makeFolder(const QString &name, QString *error, bool *existed) const
{
    if (existed)
        *existed = false;
    Beneath where;
    if (!locate(m_fd, shownPath({}), name, &where, error))
        return false;
    // New folders get 0777, reduced by the process umask.
    if (::mkdirat(where.place.folder, where.place.name.constData(), 0777) == 0)
        return true;
    const int made = errno;
    struct stat st
    {
    };
    // EEXIST counts as success only when the caller passes existed and the entry, not followed, is
    // a folder; a file or link of that name still fails.
    if (made == EEXIST && existed
        && ::fstatat(where.place.folder, where.place.name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0
        && S_ISDIR(st.st_mode)) {
        *existed = true;
        return true;
    }
    return report(failure(QStringLiteral("Cannot create the folder"), where.place.shown, made), error);
}

std::optional<EntryFacts> Folder::facts(const QString &name) const
{
    struct stat st
    {
    };
    // An empty name gives the facts of this folder itself.
    if (name.isEmpty())
        return m_fd >= 0 && ::fstat(m_fd, &st) == 0 ? std::optional(factsOf(st)) : std::nullopt;
    Beneath where;
    // AT_SYMLINK_NOFOLLOW means a link is reported as a Link, not as what it points to.
    if (!locate(m_fd, shownPath({}), name, &where, nullptr)
        || ::fstatat(where.place.folder, where.place.name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return factsOf(st);
}

bool Folder::names(QStringList *names, QString *error, qsizetype limit) const
{
    names->clear();
    // "." is reopened readable because m_fd may be an O_PATH descriptor, which cannot be listed;
    // fdopendir takes over this new descriptor, and closedir closes it.
    const int fd = m_fd < 0 ? -1 : ::openat(m_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *dir = fd < 0 ? nullptr : ::fdopendir(fd);
    if (!dir) {
        const int reason = m_fd < 0 ? EBADF : errno;
        // fdopendir failed, so the descriptor was not taken over and is closed here.
        if (fd >= 0)
            ::close(fd);
        return report(failure(QStringLiteral("Cannot list the folder"), m_path, reason), error);
    }
    // readdir returns null both at the end and on an error; only errno, cleared first, tells them
    // apart.
    errno = 0;
    bool whole = true;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        // Example: with limit 2 and three entries, two names are kept, then report gives false and
        // the listing stops.
        if (names->size() >= limit) {
            whole = report(
                QStringLiteral("Cannot list the folder \"%1\": it holds more than %2 entries").arg(m_path).arg(limit),
                error);
            break;
        }
        names->append(QFile::decodeName(name));
    }
    // errno is saved before closedir, which could change it.
    const int reason = errno;
    ::closedir(dir);
    // A readdir error is reported only when the listing did not already stop at the limit.
    if (whole && reason != 0)
        return report(failure(QStringLiteral("Cannot list the folder"), m_path, reason), error);
    return whole;
}

bool Folder::replaceFile(const QString &name, const QByteArray &data, QString *error, Sync sync,
                         EntryFacts *written) const
{
    Beneath where;
    struct stat st
    {
    };
    // The stat filled in by replaceAt describes the new file, which is what written receives.
    if (!locate(m_fd, shownPath({}), name, &where, error) || !detail::replaceAt(where.place, data, sync, error, &st))
        return false;
    if (written)
        *written = factsOf(st);
    return true;
}

bool Folder::createFile(const QString &name, const QByteArray &data, QString *error, bool *existed) const
{
    if (existed)
        *existed = false;
    Beneath where;
    return locate(m_fd, shownPath({}), name, &where, error) && detail::createAt(where.place, data, error, existed);
}

bool Folder::copyFileIn(const QString &from, const QString &name, QString *error, Sync sync, EntryFacts *written) const
{
    Beneath where;
    if (!locate(m_fd, shownPath({}), name, &where, error))
        return false;
    const Descriptor in(::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0)
        return report(failure(QStringLiteral("Cannot open"), from, errno), error);
    struct stat st
    {
    };
    if (!detail::copyAt(in.get(), from, where.place, sync, error, &st))
        return false;
    if (written)
        *written = factsOf(st);
    return true;
}

int Folder::openFile(const QString &name, QString *error) const
{
    Beneath where;
    if (!locate(m_fd, shownPath({}), name, &where, error))
        return -1;
    // O_NOFOLLOW makes a link as the last name fail with ELOOP, which gets its own message.
    Descriptor fd(openToRead(where.place.folder, where.place.name.constData(), O_NOFOLLOW));
    if (fd.get() < 0) {
        if (errno == ELOOP)
            report(QStringLiteral("Cannot read \"%1\": it is a symbolic link").arg(where.place.shown), error);
        else
            report(failure(QStringLiteral("Cannot open"), where.place.shown, errno), error);
        return -1;
    }
    struct stat st
    {
    };
    // The type is checked on the opened descriptor; a FIFO or device opened without blocking is
    // refused here.
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        report(QStringLiteral("Cannot read \"%1\": it is not a regular file").arg(where.place.shown), error);
        return -1;
    }
    // The caller now owns the descriptor and must close it.
    return fd.release();
}

bool Folder::readFile(const QString &name, qint64 limit, QByteArray *data, QString *error) const
{
    // The Descriptor closes the file after the read; readOpened checks the type again and applies
    // the size limit.
    const Descriptor fd(openFile(name, error));
    return fd.get() >= 0 && readOpened(fd.get(), shownPath(name), limit, data, error);
}

bool Folder::remove(const QString &name, QString *error, bool *gone) const
{
    if (gone)
        *gone = false;
    Beneath where;
    if (!locate(m_fd, shownPath({}), name, &where, error))
        return false;
    // Flags 0 remove files and links, never folders.
    if (::unlinkat(where.place.folder, where.place.name.constData(), 0) == 0)
        return true;
    // A missing name counts as success only when the caller asked through gone.
    if (errno == ENOENT && gone) {
        *gone = true;
        return true;
    }
    return report(failure(QStringLiteral("Cannot delete"), where.place.shown, errno), error);
}

bool Folder::removeFolder(const QString &name, QString *error) const
{
    Beneath where;
    if (!locate(m_fd, shownPath({}), name, &where, error))
        return false;
    // AT_REMOVEDIR removes only an empty folder.
    return ::unlinkat(where.place.folder, where.place.name.constData(), AT_REMOVEDIR) == 0
           || report(failure(QStringLiteral("Cannot delete the folder"), where.place.shown, errno), error);
}

bool Folder::rename(const QString &from, const QString &to, QString *error, bool replace) const
{
    Beneath source;
    Beneath target;
    if (!locate(m_fd, shownPath({}), from, &source, error) || !locate(m_fd, shownPath({}), to, &target, error))
        return false;
    const Place &a = source.place;
    const Place &b = target.place;
    // Without replace, RENAME_NOREPLACE makes the rename fail when the target name is taken.
    int result = ::renameat2(a.folder, a.name.constData(), b.folder, b.name.constData(),
                             replace ? 0 : RENAME_NOREPLACE);
    // When RENAME_NOREPLACE is not supported, a hard link plus unlink stands in; linkat fails with
    // EEXIST for a taken name, but it does not work on folders.
    if (result != 0 && !replace && (errno == EINVAL || errno == ENOSYS)) {
        // No such rename here: a second name, which fails the same way when the name is taken.
        result = ::linkat(a.folder, a.name.constData(), b.folder, b.name.constData(), 0);
        if (result == 0)
            ::unlinkat(a.folder, a.name.constData(), 0);
    }
    return result == 0 || report(failure(QStringLiteral("Cannot rename"), a.shown, errno), error);
}

bool Folder::sync(QString *error) const
{
    int reason = EBADF;
    if (m_fd >= 0) {
        // fsync is run on a readable reopen of "." because m_fd may be an O_PATH descriptor; if
        // the reopen fails, m_fd itself is tried.
        const Descriptor readable(::openat(m_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (::fsync(readable.get() >= 0 ? readable.get() : m_fd) == 0)
            return true;
        reason = errno;
    }
    return report(failure(QStringLiteral("Cannot flush"), m_path, reason), error);
}

bool Folder::syncFileSystem(QString *error) const
{
    const Descriptor fd(m_fd < 0 ? -1 : ::openat(m_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0 || ::syncfs(fd.get()) != 0)
        return report(
            failure(QStringLiteral("Cannot flush the disk of"), m_path, fd.get() < 0 && m_fd < 0 ? EBADF : errno),
            error);
    return true;
}

bool readRegularFile(const QString &path, qint64 limit, QByteArray *data, QString *error, struct stat *status)
{
    // Opened relative to the current directory and without O_NOFOLLOW, so a link at path is
    // followed.
    const Descriptor fd(openToRead(AT_FDCWD, QFile::encodeName(path).constData(), 0));
    if (fd.get() < 0)
        return report(failure(QStringLiteral("Cannot open"), path, errno), error);
    return readOpened(fd.get(), path, limit, data, error, status);
}

} // namespace fileio
