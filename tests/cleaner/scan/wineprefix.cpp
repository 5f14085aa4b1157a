/*
 * Builds Wine prefixes for the scanner tests. One fresh prefix is shared across test processes in
 * the build's cache folder and stamped with the wine version that made it. Tests that change files
 * get private copies of it. fresh() holds a shared file lock on the cache, remakes the prefix
 * under an exclusive lock when the stamp does not match, and hands the lock to the returned
 * object. copyOfFresh() copies that prefix into a temporary folder with its own home and its own
 * wineserver, which the destructor stops. Every command runs with an environment that points wine
 * at the prefix and keeps windows and installers away.
 */
#include "wineprefix.h"

#include "tests/support/testfiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#ifndef WINE_CACHE_DIR
#error "WINE_CACHE_DIR names the build folder that holds the shared fresh prefix"
#endif

namespace {

// Gives empty text if wine does not answer within 30 s. The result is the stamp, so a different
// wine version makes the shared prefix be rebuilt.
QString wineVersion()
{
    QProcess process;
    process.start(QStringLiteral("wine"), {QStringLiteral("--version")});
    process.waitForFinished(30000);
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

} // namespace

// Held shared by every test process that reads or copies the fresh prefix, for as long as it
// does, and exclusively by the one that (re)makes it: a prefix is never wiped under a reader.
class TestWinePrefix::CacheLock
{
public:
    // O_CREAT lets the first process make the lock file. If open fails, m_fd is -1 and both lock
    // calls do nothing.
    explicit CacheLock(const QString &path)
        : m_fd(open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644))
    {
    }
    ~CacheLock()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    void shared() { lock(LOCK_SH); }
    void exclusive() { lock(LOCK_EX); }

private:
    // flock is retried only when a signal interrupts it. Any other error returns with no lock
    // held. Moving between shared and exclusive with flock is not atomic, which is why fresh()
    // checks the stamp again after exclusive().
    void lock(int operation)
    {
        if (m_fd >= 0)
            while (flock(m_fd, operation) != 0 && errno == EINTR) {
            }
    }
    int m_fd;
};

namespace {

// The link itself, with its text as written (dosdevices/c: -> ../drive_c), except that a link
// into fromHome leads to the same place in toHome.
bool copyLink(const QString &source, const QString &target, const QString &fromHome, const QString &toHome)
{
    // readlink does not add a terminator, so only size bytes are used, at most 4095. Example: with
    // fromHome "/c/home", "/c/home/Desktop" becomes toHome + "/Desktop". "/c/home2" is left alone
    // because the match needs the "/".
    char text[4096];
    const ssize_t size = readlink(QFile::encodeName(source).constData(), text, sizeof text - 1);
    if (size < 0)
        return false;
    QString destination = QFile::decodeName(QByteArray(text, size));
    if (destination == fromHome || destination.startsWith(fromHome + QLatin1Char('/')))
        destination = toHome + destination.mid(fromHome.size());
    return symlink(QFile::encodeName(destination).constData(), QFile::encodeName(target).constData()) == 0;
}

// Wine rewrites the hives (and may rewrite other files) in place, so the copy gets files of
// its own; only the big folders of system DLLs, which nothing here changes, are hard links.
// The user folders (Desktop, Documents...) link to the home the prefix was made in; in the copy
// they link to the copy's own home, or Wine on the copy would write into the shared one.
bool copyPrefix(const QString &from, const QString &fromHome, const QString &to, const QString &toHome)
{
    static const QStringList linkedFolders{QStringLiteral("drive_c/windows/system32"),
                                           QStringLiteral("drive_c/windows/syswow64"),
                                           QStringLiteral("drive_c/windows/winsxs")};
    if (!QDir().mkpath(to))
        return false;
    // The iterator does not descend through symlinked folders. Those are copied as links by
    // copyLink.
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString relative = QDir(from).relativeFilePath(source);
        const QString target = to + QLatin1Char('/') + relative;
        const QFileInfo info = it.fileInfo();
        bool ok = true;
        // The symlink test comes first because isDir and isFile follow links. Otherwise a linked
        // folder would become a real one and a linked file would be copied.
        if (info.isSymLink())
            ok = copyLink(source, target, fromHome, toHome);
        else if (info.isDir())
            ok = QDir().mkpath(target);
        else if (std::any_of(linkedFolders.begin(), linkedFolders.end(),
                             [&](const QString &folder) { return relative.startsWith(folder + QLatin1Char('/')); }))
            ok = link(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) == 0;
        else if (info.isFile())
            ok = QFile::copy(source, target);
        // The first failure stops the copy and leaves a partial tree behind.
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

// All three are needed: wine runs programs, wineboot makes the prefix, and wineserver is waited on
// and stopped.
bool TestWinePrefix::wineAvailable()
{
    return !QStandardPaths::findExecutable(QStringLiteral("wine")).isEmpty()
           && !QStandardPaths::findExecutable(QStringLiteral("wineboot")).isEmpty()
           && !QStandardPaths::findExecutable(QStringLiteral("wineserver")).isEmpty();
}

TestWinePrefix::TestWinePrefix(const QString &home, bool ownsServer) : m_home(home), m_ownsServer(ownsServer) {}

// The session is killed before the server is stopped. The shared prefix (m_ownsServer false) keeps
// its server running for other users.
TestWinePrefix::~TestWinePrefix()
{
    if (m_session) {
        m_session->kill();
        m_session->waitForFinished(30000);
    }
    if (m_ownsServer)
        run(QStringLiteral("wineserver"), {QStringLiteral("-k")}, 30000);
}

namespace {

// A missing or unreadable stamp counts as a mismatch, which makes fresh() remake the prefix.
bool stampMatches(const QString &stampPath, const QString &version)
{
    QFile stamp(stampPath);
    return stamp.open(QIODevice::ReadOnly) && QString::fromUtf8(stamp.readAll()) == version;
}

} // namespace

std::shared_ptr<TestWinePrefix> TestWinePrefix::fresh(QString *error)
{
    const QString cache = QStringLiteral(WINE_CACHE_DIR);
    // The version is read before any lock, so a slow wine does not hold up other processes.
    QDir().mkpath(cache);
    auto lock = std::make_shared<CacheLock>(cache + QStringLiteral("/lock"));
    const QString stampPath = cache + QStringLiteral("/stamp");
    const QString home = cache + QStringLiteral("/home");
    const QString version = wineVersion();
    if (version.isEmpty()) {
        *error = QStringLiteral("wine --version gave no answer");
        return nullptr;
    }
    lock->shared();
    if (!stampMatches(stampPath, version)) {
        // Another process may have made it between the two locks.
        lock->exclusive();
        if (!stampMatches(stampPath, version) && !make(home, stampPath, version, error))
            return nullptr;
        // Goes back to shared before returning, so other processes may read the prefix alongside
        // this one.
        lock->shared();
    }
    std::shared_ptr<TestWinePrefix> prefix(new TestWinePrefix(home, false));
    // The lock lives as long as the returned object. Every holder must keep it until it is done
    // reading or copying.
    prefix->m_cacheLock = std::move(lock);
    return prefix;
}

// Runs only under the exclusive lock. The stamp is removed first and written last, so a run that
// dies partway leaves no stamp and the next fresh() starts over.
bool TestWinePrefix::make(const QString &home, const QString &stampPath, const QString &version, QString *error)
{
    QFile::remove(stampPath);
    QDir(home).removeRecursively();
    QDir().mkpath(home);
    TestWinePrefix prefix(home, false);
    // wineboot -i gets five minutes. settle() waits for the server to stop, and system.reg must
    // then exist as proof that the hives were written.
    const bool made = prefix.run(QStringLiteral("wineboot"), {QStringLiteral("-i")}, 300000) && prefix.settle()
                      && QFileInfo::exists(prefix.path() + QStringLiteral("/system.reg"));
    if (!made) {
        // A failed boot may leave a server running in this home. It is stopped here because this
        // object does not own it.
        prefix.run(QStringLiteral("wineserver"), {QStringLiteral("-k")}, 30000);
        *error = prefix.error().isEmpty() ? QStringLiteral("wineboot made no prefix") : prefix.error();
        return false;
    }
    QFile stamp(stampPath);
    return stamp.open(QIODevice::WriteOnly) && stamp.write(version.toUtf8()) == version.toUtf8().size();
}

std::unique_ptr<TestWinePrefix> TestWinePrefix::copyOfFresh(QString *error)
{
    // original keeps the shared lock only until this function returns, which is long enough to
    // copy.
    const std::shared_ptr<TestWinePrefix> original = fresh(error);
    if (!original)
        return nullptr;
    auto temporary = std::make_unique<QTemporaryDir>();
    // The copy owns its server, so its destructor runs wineserver -k. QTemporaryDir removes the
    // folder when the copy is destroyed.
    std::unique_ptr<TestWinePrefix> copy(new TestWinePrefix(temporary->path(), true));
    copy->m_temporary = std::move(temporary);
    if (!copyPrefix(original->path(), original->home(), copy->path(), copy->home())) {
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
    // Wine puts the user folders under HOME, so each prefix's links point into its own home.
    env.insert(QStringLiteral("HOME"), m_home);
    // No Mono or Gecko installer dialogs while the prefix is made, and no menu or desktop
    // entries: winemenubuilder runs on after the program that saved a shortcut has ended and
    // writes outside the prefix.
    env.insert(QStringLiteral("WINEDLLOVERRIDES"), QStringLiteral("mscoree,mshtml=;winemenubuilder.exe=d"));
    // With no display variables, Wine cannot open windows during tests.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return env;
}

bool TestWinePrefix::run(const QString &program, const QStringList &arguments, int timeoutMs)
{
    QProcess process;
    process.setProcessEnvironment(environment());
    // Merged channels put both wine's output and its errors into the message a failure reports.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // On timeout the process is killed and reaped before returning, so no child outlives the call.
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

// Each wait for output may take up to two minutes. Reading goes on until a '>' has arrived
// anywhere in the output.
bool TestWinePrefix::beginSession()
{
    m_session = std::make_unique<QProcess>();
    m_session->setProcessEnvironment(environment());
    m_session->setProcessChannelMode(QProcess::MergedChannels);
    m_session->start(QStringLiteral("wine"), {QStringLiteral("cmd")});
    // cmd's prompt shows that it runs, and so that the session has begun.
    QByteArray output;
    while (!output.contains('>')) {
        if (!m_session->waitForReadyRead(120000)) {
            m_error = QStringLiteral("wine cmd did not start: ") + QString::fromLocal8Bit(output);
            return false;
        }
        output += m_session->readAll();
    }
    return true;
}

bool TestWinePrefix::settle()
{
    if (m_session) {
        // Closing stdin ends cmd. wineserver -w then blocks until the server has exited.
        m_session->closeWriteChannel();
        const bool ended = m_session->waitForFinished(120000);
        m_session.reset();
        if (!ended) {
            m_error = QStringLiteral("wine cmd did not end");
            return false;
        }
    }
    return run(QStringLiteral("wineserver"), {QStringLiteral("-w")}, 120000);
}

// An empty name writes the key's default value (/ve). /f overwrites without asking, and options
// are passed through as they are, such as /reg:32.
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

// Adding the key and then deleting all its values (/va) leaves a key that exists with no values.
bool TestWinePrefix::regAddEmptyKey(const QString &key)
{
    return wine({QStringLiteral("reg"), QStringLiteral("add"), key, QStringLiteral("/f")})
           && wine({QStringLiteral("reg"), QStringLiteral("delete"), key, QStringLiteral("/va"), QStringLiteral("/f")});
}

// Paths are relative to drive_c and use forward slashes, such as "windows/Fonts/x.ttf".
bool TestWinePrefix::writeFile(const QString &driveCPath, const QByteArray &bytes)
{
    return testsupport::writeBytes(driveC() + QLatin1Char('/') + driveCPath, bytes);
}

bool TestWinePrefix::removeFile(const QString &driveCPath)
{
    return QFile::remove(driveC() + QLatin1Char('/') + driveCPath);
}
