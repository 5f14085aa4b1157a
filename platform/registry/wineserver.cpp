#include "platform/registry/wineserver.h"

#include "platform/fileio/folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace registry {

namespace {

// The socket folder's name: the prefix folder's device and inode in hex, the device
// split in two when it does not fit in 32 bits.
QString serverDirName(const struct stat &st)
{
    const auto dev = quint64(st.st_dev);
    const auto ino = quint64(st.st_ino);
    if (dev >> 32)
        return QStringLiteral("server-%1%2-%3")
            .arg(dev >> 32, 0, 16)
            .arg(dev & 0xFFFFFFFFu, 8, 16, QLatin1Char('0'))
            .arg(ino, 0, 16);
    return QStringLiteral("server-%1-%2").arg(dev, 0, 16).arg(ino, 0, 16);
}

QStringList serverDirCandidates(const QString &prefixDir, const QString &name)
{
    QStringList roots;
    const QString uid = QString::number(::getuid());
    QStringList temps{QStringLiteral("/tmp")};
    const QString tmpdir = qEnvironmentVariable("TMPDIR");
    if (!tmpdir.isEmpty() && tmpdir != temps.first())
        temps << tmpdir;
    for (const QString &tmp : temps)
        roots << tmp + QStringLiteral("/.wine-") + uid;
    // Some builds put the server in a random folder and name it in <prefix>/wineserver.
    // A name of a folder is short; anything else in its place (a FIFO, a device) is not read.
    constexpr qint64 kLongestPointer = 4096;
    QByteArray pointer;
    if (fileio::readRegularFile(prefixDir + QStringLiteral("/wineserver"), kLongestPointer, &pointer, nullptr)) {
        const QString named = QString::fromLocal8Bit(pointer).trimmed();
        if (!named.isEmpty() && !named.contains(QLatin1Char('/')) && named != QStringLiteral("..")
            && named != QStringLiteral("."))
            for (const QString &tmp : temps)
                roots << tmp + QLatin1Char('/') + named;
    }
    QStringList dirs;
    for (const QString &root : roots)
        dirs << root + QLatin1Char('/') + name;
    return dirs;
}

// The server holds a write lock on <dir>/lock for as long as it runs.
qint64 lockHolder(const QString &serverDir)
{
    const QByteArray lockPath = QFile::encodeName(serverDir + QStringLiteral("/lock"));
    const int fd = ::open(lockPath.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        const int ro = ::open(lockPath.constData(), O_RDONLY | O_CLOEXEC);
        if (ro < 0)
            return 0;
        ::close(ro);
        return -1; // there, but we may not test it: count it as held
    }
    struct flock lock
    {
    };
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    qint64 holder = 0;
    if (::fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK)
        holder = lock.l_pid > 0 ? lock.l_pid : -1;
    ::close(fd);
    return holder;
}

// A wineserver process whose working folder is the socket folder of this prefix.
qint64 serverProcess(const QString &name, QString *dir)
{
    const QDir proc(QStringLiteral("/proc"));
    const QStringList pids = proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &pid : pids) {
        bool numeric = false;
        const qint64 id = pid.toLongLong(&numeric);
        if (!numeric)
            continue;
        const QString base = QStringLiteral("/proc/") + pid;
        const QString cwd = QFile::symLinkTarget(base + QStringLiteral("/cwd"));
        if (cwd.isEmpty() || QFileInfo(cwd).fileName() != name)
            continue;
        QFile comm(base + QStringLiteral("/comm"));
        if (!comm.open(QIODevice::ReadOnly))
            continue;
        if (!comm.readAll().startsWith("wineserver"))
            continue;
        *dir = cwd;
        return id;
    }
    return 0;
}

} // namespace

WineServerStatus wineServerStatus(const QString &prefixDir)
{
    WineServerStatus status;
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(prefixDir).constData(), &st) != 0)
        return status;
    const QString name = serverDirName(st);
    for (const QString &dir : serverDirCandidates(prefixDir, name)) {
        if (const qint64 holder = lockHolder(dir)) {
            status.running = true;
            status.pid = holder > 0 ? holder : 0;
            status.serverDir = dir;
            return status;
        }
    }
    QString dir;
    if (const qint64 pid = serverProcess(name, &dir)) {
        status.running = true;
        status.pid = pid;
        status.serverDir = dir;
    }
    return status;
}

QString wineServerRunningMessage(const QString &prefixDir, const WineServerStatus &status)
{
    const QString who = status.pid > 0 ? QStringLiteral(" (wineserver, process %1)").arg(status.pid)
                                       : QStringLiteral(" (its wineserver)");
    return QStringLiteral("Wine is running on the prefix \"%1\"%2. While it runs, the registry files in that "
                          "folder are out of date and Wine overwrites them when it stops, so no change is "
                          "written to them. Close the Windows programs of this prefix (or run \"wineserver "
                          "-k\" with WINEPREFIX set to it) and try again.")
        .arg(prefixDir, who);
}

} // namespace registry
