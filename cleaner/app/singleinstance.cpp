#include "cleaner/app/singleinstance.h"

#include "cleaner/app/prefixpaths.h"
#include "platform/fileio/folderidentity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace app {

namespace {

QString userRuntimeFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(runtime).exists())
        return runtime;
    return QDir::tempPath();
}

// The file at path is still the one open at fd: a holder that removed it on its way out
// leaves our lock on a file nobody else can find, so the lock must be taken anew.
bool isStillThere(int fd, const QByteArray &path)
{
    const fileio::FileIdentity open = fileio::openIdentity(fd);
    return open.valid() && open == fileio::entryIdentity(path);
}

} // namespace

SingleInstance::SingleInstance(const QString &prefixDir, const QString &runtimeFolder)
{
    const QString prefix = prefixIdentity(prefixDir);
    const QFileInfo folder(prefix);
    if (folder.isDir() && folder.isWritable()) {
        m_path = prefix + QStringLiteral("/.saltrune.lock");
    } else {
        m_path = (runtimeFolder.isEmpty() ? userRuntimeFolder() : runtimeFolder) + QStringLiteral("/saltrune-")
                 + QString::number(::getuid()) + QLatin1Char('-') + prefixKey(prefix) + QStringLiteral(".lock");
    }
}

SingleInstance::~SingleInstance()
{
    if (m_fd < 0)
        return;
    // Removed while still held, so no one locks the file on its way out and loses it to a third.
    ::unlink(QFile::encodeName(m_path).constData());
    ::close(m_fd);
}

bool SingleInstance::tryLock()
{
    if (m_fd >= 0)
        return true;
    const QByteArray path = QFile::encodeName(m_path);
    for (int attempt = 0; attempt < 10; ++attempt) {
        // O_NOFOLLOW: a link planted at the name is not a lock file.
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0)
            return false;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return false; // held by a live instance (EWOULDBLOCK), or no lock to be had
        }
        if (!isStillThere(fd, path)) {
            ::close(fd);
            continue;
        }
        // Who holds it, for a person looking; the lock itself is what counts.
        const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
        if (::ftruncate(fd, 0) == 0 && ::write(fd, pid.constData(), size_t(pid.size())) < 0) {
            // the text is a courtesy; the lock holds without it
        }
        m_fd = fd;
        return true;
    }
    return false;
}

} // namespace app
