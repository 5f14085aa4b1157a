#include "platform/fileio/atomicfile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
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
    explicit Replacement(const QString &path) : m_path(path), m_target(QFile::encodeName(targetOf(path))) {}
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

    bool commit()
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
        if (::fsync(m_fd) != 0)
            return fail(QStringLiteral("Cannot flush"));
        const int closed = ::close(m_fd);
        m_fd = -1;
        if (closed != 0)
            return fail(QStringLiteral("Cannot close"));
        if (::rename(m_temp.constData(), m_target.constData()) != 0)
            return fail(QStringLiteral("Cannot replace"));
        m_temp.clear();
        syncFolder(folderOf(m_target));
        return true;
    }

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

} // namespace

bool replaceFile(const QString &path, const QByteArray &data, QString *error)
{
    Replacement file(path);
    if (file.open() && file.write(data.constData(), data.size()) && file.commit())
        return true;
    return report(file.error(), error);
}

bool copyFileOver(const QString &from, const QString &to, QString *error)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return report(QStringLiteral("Cannot open \"%1\": %2").arg(from, in.errorString()), error);
    Replacement file(to);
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
    return file.commit() || report(file.error(), error);
}

} // namespace fileio
