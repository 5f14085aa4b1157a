#include "wineprefix.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#ifndef WINE_CACHE_DIR
#error "WINE_CACHE_DIR names the build folder that holds the shared fresh prefix"
#endif

namespace {

QString wineVersion()
{
    QProcess process;
    process.start(QStringLiteral("wine"), {QStringLiteral("--version")});
    process.waitForFinished(30000);
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

class FileLock
{
public:
    explicit FileLock(const QString &path)
        : m_fd(open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644))
    {
        if (m_fd >= 0)
            flock(m_fd, LOCK_EX);
    }
    ~FileLock()
    {
        if (m_fd >= 0)
            close(m_fd);
    }

private:
    int m_fd;
};

// The link itself, with its text as written (dosdevices/c: -> ../drive_c).
bool copyLink(const QString &source, const QString &target)
{
    char text[4096];
    const ssize_t size = readlink(QFile::encodeName(source).constData(), text, sizeof text - 1);
    if (size < 0)
        return false;
    text[size] = '\0';
    return symlink(text, QFile::encodeName(target).constData()) == 0;
}

// Wine rewrites the hives (and may rewrite other files) in place, so the copy gets files of
// its own; only the big folders of system DLLs, which nothing here changes, are hard links.
bool copyPrefix(const QString &from, const QString &to)
{
    static const QStringList linkedFolders{QStringLiteral("drive_c/windows/system32"),
                                           QStringLiteral("drive_c/windows/syswow64"),
                                           QStringLiteral("drive_c/windows/winsxs")};
    if (!QDir().mkpath(to))
        return false;
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString relative = QDir(from).relativeFilePath(source);
        const QString target = to + QLatin1Char('/') + relative;
        const QFileInfo info = it.fileInfo();
        bool ok = true;
        if (info.isSymLink())
            ok = copyLink(source, target);
        else if (info.isDir())
            ok = QDir().mkpath(target);
        else if (std::any_of(linkedFolders.begin(), linkedFolders.end(),
                             [&](const QString &folder) { return relative.startsWith(folder + QLatin1Char('/')); }))
            ok = link(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) == 0;
        else if (info.isFile())
            ok = QFile::copy(source, target);
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

bool TestWinePrefix::wineAvailable()
{
    return !QStandardPaths::findExecutable(QStringLiteral("wine")).isEmpty()
           && !QStandardPaths::findExecutable(QStringLiteral("wineboot")).isEmpty()
           && !QStandardPaths::findExecutable(QStringLiteral("wineserver")).isEmpty();
}

TestWinePrefix::TestWinePrefix(const QString &home, bool ownsServer) : m_home(home), m_ownsServer(ownsServer) {}

TestWinePrefix::~TestWinePrefix()
{
    if (m_ownsServer)
        run(QStringLiteral("wineserver"), {QStringLiteral("-k")}, 30000);
}

std::shared_ptr<TestWinePrefix> TestWinePrefix::fresh(QString *error)
{
    const QString cache = QStringLiteral(WINE_CACHE_DIR);
    QDir().mkpath(cache);
    FileLock lock(cache + QStringLiteral("/lock"));
    const QString stampPath = cache + QStringLiteral("/stamp");
    const QString home = cache + QStringLiteral("/home");
    const QString version = wineVersion();
    QFile stamp(stampPath);
    if (stamp.open(QIODevice::ReadOnly) && QString::fromUtf8(stamp.readAll()) == version)
        return std::shared_ptr<TestWinePrefix>(new TestWinePrefix(home, false));
    stamp.close();

    QDir(home).removeRecursively();
    QDir().mkpath(home);
    std::shared_ptr<TestWinePrefix> prefix(new TestWinePrefix(home, false));
    const bool made = prefix->run(QStringLiteral("wineboot"), {QStringLiteral("-i")}, 300000) && prefix->settle()
                      && QFileInfo::exists(prefix->path() + QStringLiteral("/system.reg"));
    if (!made) {
        prefix->run(QStringLiteral("wineserver"), {QStringLiteral("-k")}, 30000);
        *error = prefix->error().isEmpty() ? QStringLiteral("wineboot made no prefix") : prefix->error();
        return nullptr;
    }
    if (stamp.open(QIODevice::WriteOnly))
        stamp.write(version.toUtf8());
    return prefix;
}

std::unique_ptr<TestWinePrefix> TestWinePrefix::copyOfFresh(QString *error)
{
    const std::shared_ptr<TestWinePrefix> original = fresh(error);
    if (!original)
        return nullptr;
    auto temporary = std::make_unique<QTemporaryDir>();
    std::unique_ptr<TestWinePrefix> copy(new TestWinePrefix(temporary->path(), true));
    copy->m_temporary = std::move(temporary);
    if (!copyPrefix(original->path(), copy->path())) {
        *error = QStringLiteral("cannot copy the fresh prefix");
        return nullptr;
    }
    return copy;
}

QProcessEnvironment TestWinePrefix::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("WINEPREFIX"), path());
    env.insert(QStringLiteral("WINEDEBUG"), QStringLiteral("-all"));
    env.insert(QStringLiteral("HOME"), m_home);
    // No Mono or Gecko installer dialogs while the prefix is made.
    env.insert(QStringLiteral("WINEDLLOVERRIDES"), QStringLiteral("mscoree,mshtml="));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return env;
}

bool TestWinePrefix::run(const QString &program, const QStringList &arguments, int timeoutMs)
{
    QProcess process;
    process.setProcessEnvironment(environment());
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        m_error = program + QStringLiteral(" did not finish");
        return false;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        m_error = program + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')) + QStringLiteral(" failed: ")
                  + QString::fromLocal8Bit(process.readAll());
        return false;
    }
    return true;
}

bool TestWinePrefix::wine(const QStringList &arguments)
{
    return run(QStringLiteral("wine"), arguments, 120000);
}

bool TestWinePrefix::settle()
{
    return run(QStringLiteral("wineserver"), {QStringLiteral("-w")}, 120000);
}

bool TestWinePrefix::regAdd(const QString &key, const QString &name, const QString &data, const QString &type,
                            const QStringList &options)
{
    QStringList arguments{QStringLiteral("reg"), QStringLiteral("add"), key};
    if (name.isEmpty())
        arguments << QStringLiteral("/ve");
    else
        arguments << QStringLiteral("/v") << name;
    arguments << QStringLiteral("/t") << type << QStringLiteral("/d") << data << QStringLiteral("/f") << options;
    return wine(arguments);
}

bool TestWinePrefix::regAddEmptyKey(const QString &key)
{
    return wine({QStringLiteral("reg"), QStringLiteral("add"), key, QStringLiteral("/f")})
           && wine({QStringLiteral("reg"), QStringLiteral("delete"), key, QStringLiteral("/va"), QStringLiteral("/f")});
}

bool TestWinePrefix::writeFile(const QString &driveCPath, const QByteArray &bytes)
{
    const QString path = driveC() + QLatin1Char('/') + driveCPath;
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool TestWinePrefix::removeFile(const QString &driveCPath)
{
    return QFile::remove(driveC() + QLatin1Char('/') + driveCPath);
}
