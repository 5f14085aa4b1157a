#include "platform/fileio/replacement.h"

#include "platform/fileio/unnamedfiles.h"

#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace fileio::detail {

QString failure(const QString &what, const QString &path, int error)
{
    return QStringLiteral("%1 \"%2\": %3").arg(what, path, QString::fromLocal8Bit(std::strerror(error)));
}

bool report(const QString &text, QString *error)
{
    if (error)
        *error = text;
    return false;
}

bool writeAll(int fd, const char *data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

void syncFolder(int folder)
{
    if (::fsync(folder) == 0 || errno != EBADF)
        return;
    // A folder opened only to be walked (no read permission) is synced through a second open.
    const Descriptor readable(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (readable.get() >= 0)
        ::fsync(readable.get());
}

namespace {

// A short name of its own, so a file name near the length limit still gets a partner.
QByteArray partnerName(const char *suffix)
{
    return ".~" + QByteArray::number(QRandomGenerator::global()->generate(), 36) + suffix;
}

} // namespace

Replacement::~Replacement()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_temp.isEmpty())
        ::unlinkat(m_place.folder, m_temp.constData(), 0);
}

bool Replacement::open()
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = partnerName(".tmp");
        // 0666 lets the umask decide for a new file, as an ordinary create would.
        m_fd = ::openat(m_place.folder, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (m_fd >= 0) {
            m_temp = name;
            return true;
        }
        if (errno != EEXIST)
            break;
    }
    return fail(QStringLiteral("Cannot create a temporary file beside"));
}

bool Replacement::write(const char *data, qsizetype size)
{
    return writeAll(m_fd, data, size) || fail(QStringLiteral("Cannot write"));
}

bool Replacement::finish(Sync sync)
{
    struct stat old
    {
    };
    if (::fstatat(m_place.folder, m_place.name.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode)) {
        if (::fchown(m_fd, old.st_uid, old.st_gid) != 0) {
            // Only the owner may give a file away; a file we may not give stays ours.
        }
        if (::fchmod(m_fd, old.st_mode & 07777) != 0)
            return fail(QStringLiteral("Cannot set the mode of"));
    }
    if (sync == Sync::EachFile && ::fsync(m_fd) != 0)
        return fail(QStringLiteral("Cannot flush"));
    if (::fstat(m_fd, &m_finished) != 0)
        return fail(QStringLiteral("Cannot read"));
    // A deferred file starts on its way to the disk now, while the rest is made, so that the
    // closing sync of the whole set has less to wait for. Only a hint: the sync still decides.
    // Starting costs about as much as the sync of 64 KiB, so a small file (a page, a thumbnail)
    // is left to the closing sync.
    constexpr off_t EarlyWriteBack = 32 * 1024;
    if (sync == Sync::Deferred && m_finished.st_size >= EarlyWriteBack)
        ::sync_file_range(m_fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    const int closed = ::close(m_fd);
    m_fd = -1;
    if (closed != 0)
        return fail(QStringLiteral("Cannot close"));
    return true;
}

bool Replacement::rename()
{
    if (::renameat(m_place.folder, m_temp.constData(), m_place.folder, m_place.name.constData()) != 0)
        return fail(QStringLiteral("Cannot replace"));
    m_temp.clear();
    return true;
}

bool Replacement::renameNoReplace(bool *existed)
{
    *existed = false;
    const int folder = m_place.folder;
    int result = ::renameat2(folder, m_temp.constData(), folder, m_place.name.constData(), RENAME_NOREPLACE);
    if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
        // A file system that cannot rename that way: a second name, which fails the same way.
        result = ::linkat(folder, m_temp.constData(), folder, m_place.name.constData(), 0);
        if (result == 0)
            ::unlinkat(folder, m_temp.constData(), 0);
    }
    if (result != 0) {
        *existed = errno == EEXIST;
        return fail(QStringLiteral("Cannot create"));
    }
    m_temp.clear();
    return true;
}

bool Replacement::commit(Sync sync)
{
    if (!finish(sync) || !rename())
        return false;
    if (sync == Sync::EachFile)
        syncFolder(m_place.folder);
    return true;
}

QByteArray Replacement::release()
{
    return std::exchange(m_temp, QByteArray());
}

bool Replacement::fail(const QString &what)
{
    m_error = failure(what, m_place.shown, errno);
    return false;
}

namespace {

// Every byte of from into the open replacement, a piece at a time.
bool pour(int from, const QString &fromShown, Replacement &file, QString *error)
{
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (;;) {
        const ssize_t n = ::read(from, chunk.data(), size_t(chunk.size()));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return report(failure(QStringLiteral("Cannot read"), fromShown, errno), error);
        }
        if (n == 0)
            return true;
        if (!file.write(chunk.constData(), n))
            return report(file.error(), error);
    }
}

} // namespace

OldFile::~OldFile()
{
    if (!m_kept.isEmpty())
        ::unlinkat(m_place.folder, m_kept.constData(), 0);
}

bool OldFile::keep(QString *error)
{
    const int folder = m_place.folder;
    struct stat st
    {
    };
    if (::fstatat(folder, m_place.name.constData(), &st, 0) != 0) {
        if (errno == ENOENT)
            return true; // nothing there: putting back means removing the new file
        return report(failure(QStringLiteral("Cannot read"), m_place.shown, errno), error);
    }
    m_existed = true;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = partnerName(".old");
        if (::linkat(folder, m_place.name.constData(), folder, name.constData(), 0) == 0) {
            m_kept = name;
            return true;
        }
        if (errno != EEXIST)
            break;
    }
    // No second name for the same file here: a copy of its bytes will do.
    const QString what = QStringLiteral("Cannot keep a copy of");
    const Descriptor in(::openat(folder, m_place.name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (in.get() < 0)
        return report(failure(what, m_place.shown, errno), error);
    Replacement copy(m_place);
    QString why;
    if (!(copy.open() && pour(in.get(), m_place.shown, copy, &why) && copy.finish()))
        return report(QStringLiteral("%1 \"%2\": %3").arg(what, m_place.shown, why.isEmpty() ? copy.error() : why),
                      error);
    m_kept = copy.release();
    return true;
}

bool OldFile::putBack()
{
    const int folder = m_place.folder;
    if (!m_existed)
        return ::unlinkat(folder, m_place.name.constData(), 0) == 0 || errno == ENOENT;
    if (::renameat(folder, m_kept.constData(), folder, m_place.name.constData()) != 0)
        return false;
    m_kept.clear();
    return true;
}

bool replaceAt(const Place &place, const QByteArray &data, Sync sync, QString *error, struct stat *written)
{
    Replacement file(place);
    if (file.open() && file.write(data.constData(), data.size()) && file.commit(sync)) {
        if (written)
            *written = file.finished();
        return true;
    }
    return report(file.error(), error);
}

namespace {

enum class Unnamed { Made, Failed, Unsupported };

// The new file is written without a name (O_TMPFILE) and given one only when it is whole, so a
// crash or kill on the way leaves nothing in the folder that could pass for the user's file.
// linkat never replaces what is at the name, nor follows a link there.
Unnamed createUnnamed(const Place &place, const QByteArray &data, QString *error, bool *existed)
{
    if (!unnamedFilesAllowed())
        return Unnamed::Unsupported;
    Descriptor fd(::openat(place.folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    if (fd.get() < 0)
        return Unnamed::Unsupported; // the named road says why when it fails as well
    const auto fail = [&](const QString &what) {
        report(failure(what, place.shown, errno), error);
        return Unnamed::Failed;
    };
    if (!writeAll(fd.get(), data.constData(), data.size()))
        return fail(QStringLiteral("Cannot write"));
    if (::fsync(fd.get()) != 0)
        return fail(QStringLiteral("Cannot flush"));
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd.get());
    if (::linkat(AT_FDCWD, self.constData(), place.folder, place.name.constData(), AT_SYMLINK_FOLLOW) != 0) {
        if (errno == ENOENT && ::access("/proc/self/fd", F_OK) != 0)
            return Unnamed::Unsupported; // no /proc to name the file by
        *existed = errno == EEXIST;
        return fail(QStringLiteral("Cannot create"));
    }
    fd.reset(-1);
    syncFolder(place.folder);
    return Unnamed::Made;
}

} // namespace

bool createAt(const Place &place, const QByteArray &data, QString *error, bool *existed)
{
    bool there = false;
    switch (createUnnamed(place, data, error, &there)) {
    case Unnamed::Made:
        if (existed)
            *existed = false;
        return true;
    case Unnamed::Failed:
        if (existed)
            *existed = there;
        return false;
    case Unnamed::Unsupported: break; // a file system without unnamed files: a named temporary one
    }
    Replacement file(place);
    const bool made = file.open() && file.write(data.constData(), data.size()) && file.finish()
                      && file.renameNoReplace(&there);
    if (existed)
        *existed = there;
    if (!made)
        return report(file.error(), error);
    syncFolder(place.folder);
    return true;
}

bool copyAt(int from, const QString &fromShown, const Place &place, Sync sync, QString *error, struct stat *written)
{
    Replacement file(place);
    if (!file.open())
        return report(file.error(), error);
    if (!pour(from, fromShown, file, error) || !(file.commit(sync) || report(file.error(), error)))
        return false;
    if (written)
        *written = file.finished();
    return true;
}

} // namespace fileio::detail
