#include "platform/fileio/atomicfile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <memory>
#include <utility>
#include <vector>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fileio {

namespace {

QString reason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString failure(const QString &what, const QString &path, int error)
{
    return QStringLiteral("%1 \"%2\": %3").arg(what, path, reason(error));
}

// The file that really gets replaced: the end of a chain of symbolic links.
QString targetOf(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isSymLink())
        return path;
    const QString target = info.canonicalFilePath();
    if (!target.isEmpty())
        return target;
    return info.symLinkTarget(); // dangling link: create the file it names
}

QByteArray folderOf(const QByteArray &file)
{
    return QFile::encodeName(QFileInfo(QFile::decodeName(file)).absolutePath());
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

void syncFolder(const QByteArray &folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd); // the rename is done; a failed folder sync cannot be undone, only hoped for
        ::close(fd);
    }
}

// The new content on its way: a temporary file beside the target, removed unless committed.
class Replacement
{
public:
    Replacement(const QString &path, LastLink link)
        : m_path(path), m_target(QFile::encodeName(link == LastLink::Follow ? targetOf(path) : path))
    {
    }
    ~Replacement()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_temp.isEmpty())
            ::unlink(m_temp.constData());
    }
    Replacement(const Replacement &) = delete;
    Replacement &operator=(const Replacement &) = delete;

    bool open()
    {
        const QByteArray folder = folderOf(m_target);
        for (int attempt = 0; attempt < 100; ++attempt) {
            // A short name of its own, so a file name near the length limit still gets a partner.
            const QByteArray name = folder + "/.~" + QByteArray::number(QRandomGenerator::global()->generate(), 36)
                                    + ".tmp";
            // 0666 lets the umask decide for a new file, as an ordinary create would.
            m_fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (m_fd >= 0) {
                m_temp = name;
                return true;
            }
            if (errno != EEXIST)
                break;
        }
        return fail(QStringLiteral("Cannot create a temporary file beside"));
    }

    bool write(const char *data, qsizetype size)
    {
        return writeAll(m_fd, data, size) || fail(QStringLiteral("Cannot write"));
    }

    // The new content complete (on disk unless deferred), still under its temporary name.
    bool finish(Sync sync = Sync::EachFile)
    {
        struct stat old
        {
        };
        if (::stat(m_target.constData(), &old) == 0) {
            if (::fchown(m_fd, old.st_uid, old.st_gid) != 0) {
                // Only the owner may give a file away; a file we may not give stays ours.
            }
            if (::fchmod(m_fd, old.st_mode & 07777) != 0)
                return fail(QStringLiteral("Cannot set the mode of"));
        }
        if (sync == Sync::EachFile && ::fsync(m_fd) != 0)
            return fail(QStringLiteral("Cannot flush"));
        const int closed = ::close(m_fd);
        m_fd = -1;
        if (closed != 0)
            return fail(QStringLiteral("Cannot close"));
        return true;
    }

    // rename() never follows a link at its last component: with LastLink::Refuse a link put
    // there after the check is replaced, never written through.
    bool rename()
    {
        if (::rename(m_temp.constData(), m_target.constData()) != 0)
            return fail(QStringLiteral("Cannot replace"));
        m_temp.clear();
        return true;
    }

    // Gives the finished file its name only when nothing is there by that name (not even a
    // dangling link); existed tells that case from other failures.
    bool renameNoReplace(bool *existed)
    {
        *existed = false;
        int result = ::renameat2(AT_FDCWD, m_temp.constData(), AT_FDCWD, m_target.constData(), RENAME_NOREPLACE);
        if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
            // A file system that cannot rename that way: a second name, which fails the same way.
            result = ::link(m_temp.constData(), m_target.constData());
            if (result == 0)
                ::unlink(m_temp.constData());
        }
        if (result != 0) {
            *existed = errno == EEXIST;
            return fail(QStringLiteral("Cannot create"));
        }
        m_temp.clear();
        return true;
    }

    bool commit(Sync sync)
    {
        if (!finish(sync) || !rename())
            return false;
        if (sync == Sync::EachFile)
            syncFolder(folderOf(m_target));
        return true;
    }

    const QByteArray &target() const { return m_target; }
    // The finished temporary file is the caller's from here on.
    QByteArray release() { return std::exchange(m_temp, QByteArray()); }

    const QString &error() const { return m_error; }

private:
    bool fail(const QString &what)
    {
        m_error = failure(what, m_path, errno);
        return false;
    }

    QString m_path;
    QByteArray m_target;
    QByteArray m_temp;
    int m_fd = -1;
    QString m_error;
};

bool report(const QString &text, QString *error)
{
    if (error)
        *error = text;
    return false;
}

bool isLink(const QString &path)
{
    struct stat st
    {
    };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

QByteArray partnerName(const QByteArray &target, const char *suffix)
{
    return folderOf(target) + "/.~" + QByteArray::number(QRandomGenerator::global()->generate(), 36) + suffix;
}

// The file a replacement is about to take the place of, kept under a name of its own until
// every file of the set is replaced, so a failure later in the set can put it back.
class OldFile
{
public:
    explicit OldFile(QByteArray target) : m_target(std::move(target)) {}
    ~OldFile()
    {
        if (!m_kept.isEmpty())
            ::unlink(m_kept.constData());
    }
    OldFile(const OldFile &) = delete;
    OldFile &operator=(const OldFile &) = delete;

    bool keep(QString *error)
    {
        struct stat st
        {
        };
        if (::stat(m_target.constData(), &st) != 0) {
            if (errno == ENOENT)
                return true; // nothing there: putting back means removing the new file
            return report(failure(QStringLiteral("Cannot read"), QFile::decodeName(m_target), errno), error);
        }
        m_existed = true;
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QByteArray name = partnerName(m_target, ".old");
            if (::link(m_target.constData(), name.constData()) == 0) {
                m_kept = name;
                return true;
            }
            if (errno != EEXIST)
                break;
        }
        // No second name for the same file here: a copy of its bytes will do.
        Replacement copy(QFile::decodeName(m_target), LastLink::Refuse);
        QFile in(QFile::decodeName(m_target));
        if (!in.open(QIODevice::ReadOnly) || !copy.open())
            return report(failure(QStringLiteral("Cannot keep a copy of"), QFile::decodeName(m_target), errno), error);
        const QByteArray bytes = in.readAll();
        if (in.error() != QFile::NoError || !copy.write(bytes.constData(), bytes.size()) || !copy.finish())
            return report(failure(QStringLiteral("Cannot keep a copy of"), QFile::decodeName(m_target), errno), error);
        m_kept = copy.release();
        return true;
    }

    bool putBack()
    {
        if (!m_existed)
            return ::unlink(m_target.constData()) == 0 || errno == ENOENT;
        if (::rename(m_kept.constData(), m_target.constData()) != 0)
            return false;
        m_kept.clear();
        return true;
    }

private:
    QByteArray m_target;
    QByteArray m_kept;
    bool m_existed = false;
};

} // namespace

bool replaceFile(const QString &path, const QByteArray &data, QString *error, LastLink link, Sync sync)
{
    if (link == LastLink::Refuse && isLink(path))
        return report(QStringLiteral("\"%1\" is a symbolic link; it is not replaced").arg(path), error);
    Replacement file(path, link);
    if (file.open() && file.write(data.constData(), data.size()) && file.commit(sync))
        return true;
    return report(file.error(), error);
}

namespace {

enum class Unnamed { Made, Failed, Unsupported };

// The new file is written without a name (O_TMPFILE) and given one only when it is whole, so a
// crash or kill on the way leaves nothing in the folder that could pass for the user's file.
// linkat never replaces what is at the name, nor follows a link there.
Unnamed createUnnamed(const QString &path, const QByteArray &data, QString *error, bool *existed)
{
    const QByteArray target = QFile::encodeName(path);
    const QByteArray folder = folderOf(target);
    const int fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0)
        return Unnamed::Unsupported; // the named road says why when it fails as well
    const auto fail = [&](const QString &what) {
        const int why = errno;
        ::close(fd);
        errno = why;
        report(failure(what, path, why), error);
        return Unnamed::Failed;
    };
    if (!writeAll(fd, data.constData(), data.size()))
        return fail(QStringLiteral("Cannot write"));
    if (::fsync(fd) != 0)
        return fail(QStringLiteral("Cannot flush"));
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, target.constData(), AT_SYMLINK_FOLLOW) != 0) {
        if (errno == ENOENT && ::access("/proc/self/fd", F_OK) != 0) {
            ::close(fd);
            return Unnamed::Unsupported; // no /proc to name the file by
        }
        *existed = errno == EEXIST;
        return fail(QStringLiteral("Cannot create"));
    }
    ::close(fd);
    syncFolder(folder);
    return Unnamed::Made;
}

} // namespace

bool createFile(const QString &path, const QByteArray &data, QString *error, bool *existed)
{
    bool there = false;
    switch (createUnnamed(path, data, error, &there)) {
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
    Replacement file(path, LastLink::Refuse);
    const bool made = file.open() && file.write(data.constData(), data.size()) && file.finish()
                      && file.renameNoReplace(&there);
    if (existed)
        *existed = there;
    if (!made)
        return report(file.error(), error);
    syncFolder(folderOf(file.target()));
    return true;
}

bool replaceFiles(const QList<NewContent> &files, QString *error, QStringList *leftReplaced)
{
    std::vector<std::unique_ptr<Replacement>> parts;
    for (const NewContent &file : files) {
        auto part = std::make_unique<Replacement>(file.path, LastLink::Follow);
        if (!part->open() || !part->write(file.data.constData(), file.data.size()) || !part->finish())
            return report(part->error(), error);
        parts.push_back(std::move(part));
    }
    // The last file needs no way back: once it is replaced the set is complete.
    std::vector<std::unique_ptr<OldFile>> olds;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        olds.push_back(std::make_unique<OldFile>(parts[i]->target()));
        if (!olds.back()->keep(error))
            return false;
    }
    for (size_t i = 0; i < parts.size(); ++i) {
        if (parts[i]->rename())
            continue;
        for (size_t j = 0; j < i; ++j) {
            if (!olds[j]->putBack() && leftReplaced)
                leftReplaced->append(files[qsizetype(j)].path);
        }
        for (size_t j = 0; j < i; ++j)
            syncFolder(folderOf(parts[j]->target()));
        return report(parts[i]->error(), error);
    }
    olds.clear();
    for (const auto &part : parts)
        syncFolder(folderOf(part->target()));
    return true;
}

bool copyFileOver(const QString &from, const QString &to, QString *error, Sync sync)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return report(QStringLiteral("Cannot open \"%1\": %2").arg(from, in.errorString()), error);
    Replacement file(to, LastLink::Follow);
    if (!file.open())
        return report(file.error(), error);
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(chunk.data(), chunk.size());
        if (n < 0)
            return report(QStringLiteral("Cannot read \"%1\": %2").arg(from, in.errorString()), error);
        if (n == 0)
            break;
        if (!file.write(chunk.constData(), n))
            return report(file.error(), error);
    }
    return file.commit(sync) || report(file.error(), error);
}

bool syncFileSystem(const QString &path, QString *error)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return report(failure(QStringLiteral("Cannot open"), path, errno), error);
    const bool synced = ::syncfs(fd) == 0;
    const int why = errno;
    ::close(fd);
    return synced || report(failure(QStringLiteral("Cannot flush the disk of"), path, why), error);
}

} // namespace fileio
