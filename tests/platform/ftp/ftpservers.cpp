/*
 * Starts FTP peers for tests on loopback ports and shuts them down again: external daemons run
 * through QProcess (proftpd as a server or as a forward proxy, and a Python pyftpdlib script),
 * plus a scripted server that runs inside the test process. Daemon launches a program from the
 * root folder. It then either polls the chosen port until a connection succeeds, or reads the
 * child's output for a "ready <port>" line. Its destructor sends SIGTERM and falls back to a kill.
 * ScriptedServer accepts connections on a background thread and hands each one, in turn, to a
 * ScriptedSession that runs the test's script. Every session appends command lines to the server's
 * shared list under the server's mutex, and one Waker is passed to every blocking call.
 */
#include "ftpservers.h"

#include "platform/ftp/ftperror.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <chrono>
#include <stdexcept>

#include <arpa/inet.h>
#include <crypt.h>
#include <netinet/in.h>
#include <signal.h>
#include <unistd.h>

namespace ftptest {

namespace {

// Used as both uid and gid for the nobody account when running as root: it owns the proftpd home,
// the proxy tables folder and the virtual user's passwd line.
constexpr int NobodyId = 65534;

ftp::SocketAddress loopback(int port)
{
    ftp::SocketAddress a;
    auto &in = reinterpret_cast<sockaddr_in &>(a.storage);
    in.sin_family = AF_INET;
    in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    in.sin_port = htons(std::uint16_t(port));
    a.length = sizeof(sockaddr_in);
    return a;
}

// Throws rather than returning false so a fixture constructor fails at once; the permissions are
// applied after the write and their result is not checked.
void writeFile(const QString &path, const QByteArray &text, QFile::Permissions permissions)
{
    if (!testsupport::writeBytes(path, text))
        throw std::runtime_error("cannot write " + path.toStdString());
    QFile::setPermissions(path, permissions);
}

bool isRoot()
{
    // The effective uid decides both the User/Group lines of the proftpd configuration and whether
    // folders are handed to nobody.
    return ::geteuid() == 0;
}

QByteArray passwordHash(const QString &password)
{
    crypt_data data{};
    // crypt_r keeps its result inside data, so the pointer is only valid while data lives; it is
    // copied into a QByteArray before returning. A null result, or one starting with '*', marks
    // failure.
    const char *hash = ::crypt_r(password.toUtf8().constData(), "$6$ftptestsalt$", &data);
    if (!hash || hash[0] == '*')
        throw std::runtime_error("crypt failed");
    return QByteArray(hash);
}

// The settings every proftpd of the tests shares.
QByteArray commonConfiguration(const QString &work, const QString &name, int port)
{
    // As root proftpd switches to nobody/nogroup; otherwise the current user from $USER is used,
    // with a group of the same name.
    QByteArray user = "nobody", group = "nogroup";
    if (!isRoot()) {
        user = qgetenv("USER");
        group = user;
    }
    // The single-argument arg calls fill %1 and %2, then the three-argument arg fills %3, %4 and
    // %5 in one pass. %5 appears three times, so the pid, scoreboard and system log files all land
    // in the work folder.
    return QStringLiteral("ServerType standalone\n"
                          "ServerName \"%1\"\n"
                          "Port %2\n"
                          "DefaultAddress 127.0.0.1\n"
                          "SocketBindTight on\n"
                          "UseIPv6 off\n"
                          "User %3\n"
                          "Group %4\n"
                          "PidFile %5/proftpd.pid\n"
                          "ScoreboardFile %5/proftpd.scoreboard\n"
                          "DelayTable none\n"
                          "WtmpLog off\n"
                          "UseReverseDNS off\n"
                          "SystemLog %5/system.log\n"
                          "TransferLog none\n"
                          "MaxInstances 30\n")
        .arg(name)
        .arg(port)
        .arg(QString::fromUtf8(user), QString::fromUtf8(group), work)
        .toUtf8();
}

} // namespace

// Binds port 0 on loopback and reads back the kernel's choice; the socket is released when s goes
// out of scope at return.
int FreePort()
{
    ftp::Socket s = ftp::Socket::listenOn(loopback(0));
    return s.localAddress().port();
}

// Daemon

Daemon::~Daemon()
{
    // A Daemon whose launch never ran has no process, so destruction does nothing.
    if (!m_process)
        return;
    // SIGTERM first lets the daemon shut down on its own; QProcess::kill is used only if that
    // takes more than 5 seconds, and the second wait bounds teardown at about 10 seconds.
    if (m_process->state() != QProcess::NotRunning) {
        ::kill(pid_t(m_process->processId()), SIGTERM);
        if (!m_process->waitForFinished(5000)) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
    }
}

QString Daemon::output() const
{
    QString text;
    // m_output holds what startOnItsOwnPort already took from the channel, so it goes first,
    // followed by whatever is still unread; reading drains the channel, so a later call no longer
    // shows that part.
    if (m_process)
        text = QString::fromUtf8(m_output + m_process->readAllStandardOutput());
    // For proftpd the log file given to start is where most messages go, so it is appended after
    // the process output.
    if (!m_logFile.isEmpty()) {
        QFile log(m_logFile);
        if (log.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(log.readAll());
    }
    return text;
}

void Daemon::launch(const QString &program, const QStringList &arguments)
{
    // Assigning m_process destroys any earlier QProcess. MergedChannels makes stderr readable
    // through readAllStandardOutput, which output and startOnItsOwnPort use.
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    // Not the test's own folder: forms under test change it, and a folder
    // removed under a daemon breaks pyftpdlib's CWD.
    m_process->setWorkingDirectory(QStringLiteral("/"));
    m_process->start(program, arguments);
    // This only confirms the program started; whether it accepts connections is checked by the
    // callers.
    if (!m_process->waitForStarted(10000))
        throw std::runtime_error(program.toStdString() + " did not start");
}

void Daemon::start(const QString &program, const QStringList &arguments, int port, const QString &logFile)
{
    m_port = port;
    m_logFile = logFile;
    launch(program, arguments);
    // Polls for up to 20 seconds. Each try connects with a 1 second timeout and a Waker that is
    // never woken; a failure (FtpError) sleeps 50 ms before the next try. The probe connection is
    // discarded as soon as it succeeds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    ftp::Waker never;
    while (std::chrono::steady_clock::now() < deadline) {
        // A daemon that has already exited, for example because of a bad configuration, ends the
        // wait early so the error carries its output instead of waiting out the 20 seconds.
        if (m_process->state() == QProcess::NotRunning)
            break;
        try {
            ftp::Socket::connectTo(loopback(port), 1000, never);
            return;
        } catch (const ftp::FtpError &) {
            QThread::msleep(50);
        }
    }
    // Reached on exit or timeout; output() gathers both the process output and the log file for
    // the message.
    throw std::runtime_error(program.toStdString() + " is not listening: " + output().toStdString());
}

void Daemon::startOnItsOwnPort(const QString &program, const QStringList &arguments)
{
    launch(program, arguments);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // MultilineOption lets ^ and $ match at each line, so "ready 40123" is found among other
    // lines; the whole accumulated m_output is matched each round, so a line split across two
    // reads still matches once it is complete.
    static const QRegularExpression ready(QStringLiteral("^ready (\\d+)$"), QRegularExpression::MultilineOption);
    while (std::chrono::steady_clock::now() < deadline && m_process->state() != QProcess::NotRunning) {
        // Waits at most 200 ms per round, so the deadline and the process state are checked again
        // often.
        m_process->waitForReadyRead(200);
        m_output += m_process->readAllStandardOutput();
        const QRegularExpressionMatch match = ready.match(QString::fromUtf8(m_output));
        if (match.hasMatch()) {
            m_port = match.captured(1).toInt();
            return;
        }
    }
    // Takes what arrived after the last read so the exception shows the child's final output too.
    m_output += m_process->readAllStandardOutput();
    throw std::runtime_error(program.toStdString() + " is not listening: " + m_output.toStdString());
}

void Daemon::startProftpd(const QString &confFile, const QByteArray &conf, int port, const QString &logFile)
{
    // Overwrites any earlier configuration at confFile with mode 0644 before starting the proftpd
    // found on PATH.
    writeFile(confFile, conf, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    start(QStringLiteral("proftpd"), {QStringLiteral("-n"), QStringLiteral("-c"), confFile}, port, logFile);
}

// Proftpd

Proftpd::Proftpd(const QString &workFolder, const QString &home, const Account &account, int storeKilobytesPerSecond)
{
    // The port is chosen before the configuration is built, since its Port line needs the number.
    const int port = FreePort();
    // As root the sessions run as nobody, who must reach the home folder.
    QFile::setPermissions(workFolder, QFile::permissions(workFolder) | QFile::ExeOther | QFile::ExeGroup);
    // These ids go into the passwd line, so the virtual user maps to nobody as root and to the
    // running user otherwise.
    const uid_t uid = isRoot() ? NobodyId : ::geteuid();
    const gid_t gid = isRoot() ? NobodyId : ::getegid();
    if (isRoot() && ::chown(home.toLocal8Bit().constData(), uid, gid) != 0)
        throw std::runtime_error("cannot hand the home folder to nobody");
    // Owner-only read/write for the passwd and group files, which hold the password hash.
    const QFile::Permissions secret = QFile::ReadOwner | QFile::WriteOwner;
    // Seven colon fields: user, hash, uid, gid, an empty comment, home and /bin/false as shell,
    // which RequireValidShell off below accepts.
    writeFile(workFolder + QStringLiteral("/passwd"),
              account.user.toUtf8() + ':' + passwordHash(account.password) + ':' + QByteArray::number(uid) + ':'
                  + QByteArray::number(gid) + "::" + home.toUtf8() + ":/bin/false\n",
              secret);
    // A single group carrying the account's gid, so AuthGroupFile can resolve the user's group.
    writeFile(workFolder + QStringLiteral("/group"), "ftptest:x:" + QByteArray::number(gid) + ":\n", secret);
    QByteArray conf = commonConfiguration(workFolder, QStringLiteral("proftpd test"), port);
    // AuthOrder limits logins to these two files; Umask 022 gives uploaded files mode 0644.
    conf += QStringLiteral("AuthOrder mod_auth_file.c\n"
                           "AuthUserFile %1/passwd\n"
                           "AuthGroupFile %1/group\n"
                           "RequireValidShell off\n"
                           "AllowOverwrite on\n"
                           "Umask 022\n")
                .arg(workFolder)
                .toUtf8();
    // Zero or a negative value leaves uploads unthrottled; otherwise the number goes straight into
    // a TransferRate STOR line.
    if (storeKilobytesPerSecond > 0)
        conf += "TransferRate STOR " + QByteArray::number(storeKilobytesPerSecond) + "\n";
    startProftpd(workFolder + QStringLiteral("/proftpd.conf"), conf, port, workFolder + QStringLiteral("/system.log"));
}

ProftpdForwardProxy::ProftpdForwardProxy(const QString &workFolder)
{
    const int port = FreePort();
    // mod_proxy keeps its tables in this folder; as root it is handed to nobody, like the proftpd
    // home.
    const QString tables = workFolder + QStringLiteral("/tables");
    QDir().mkpath(tables);
    if (isRoot() && ::chown(tables.toLocal8Bit().constData(), NobodyId, NobodyId) != 0)
        throw std::runtime_error("cannot hand the proxy tables to nobody");
    QByteArray conf = commonConfiguration(workFolder, QStringLiteral("proftpd proxy"), port);
    // mod_proxy needs mod_tls loaded before it.
    conf += QStringLiteral("LoadModule mod_tls.c\n"
                           "LoadModule mod_proxy.c\n"
                           "<Class loopback>\n"
                           "  From 127.0.0.1\n"
                           "  ProxyForwardEnabled on\n"
                           "</Class>\n"
                           "ProxyEngine on\n"
                           "ProxyLog %1/proxy.log\n"
                           "ProxyTables %2\n"
                           "ProxyRole forward\n"
                           "ProxyForwardMethod user@host\n")
                .arg(workFolder, tables)
                .toUtf8();
    // The proxy's own log is passed as the log file, so output() shows the proxy's messages when
    // startup fails.
    startProftpd(workFolder + QStringLiteral("/proxy.conf"), conf, port, workFolder + QStringLiteral("/proxy.log"));
}

// Port 0 makes the script bind a port itself and print it in the "ready <port>" line that
// startOnItsOwnPort waits for; the user, password, permissions and read limit are all passed as
// command-line arguments.
Pyftpdlib::Pyftpdlib(const QString &home, const Account &account, const PyftpdlibOptions &options)
{
    // Debian's interpreter, which has Debian's pyftpdlib.
    startOnItsOwnPort(QStringLiteral("/usr/bin/python3"),
                      {QStringLiteral(FTP_TEST_DIR "/pyftpd.py"), QStringLiteral("--port"), QStringLiteral("0"),
                       QStringLiteral("--home"), home, QStringLiteral("--user"), account.user,
                       QStringLiteral("--password"), account.password, QStringLiteral("--perm"), options.perm,
                       QStringLiteral("--read-limit"), QString::number(options.readLimit)});
}

// Scripted server

ScriptedSession::ScriptedSession(ftp::Socket socket, const ftp::Waker &stop, QStringList &received, std::mutex &lock)
    : m_socket(std::move(socket)), m_stop(stop), m_received(received), m_lock(lock)
{
}

QString ScriptedSession::command()
{
    try {
        for (;;) {
            // Splits only at CR LF, so a lone LF does not end a command. Bytes after the line stay
            // in m_buffer for the next call: "USER a\r\nPASS" gives "USER a" and keeps "PASS".
            const qsizetype end = m_buffer.indexOf("\r\n");
            if (end >= 0) {
                const QString line = QString::fromUtf8(m_buffer.left(end));
                m_buffer.remove(0, end + 2);
                // Recording happens under the server's mutex because received() copies the list
                // from the test thread.
                std::lock_guard guard(m_lock);
                m_received << line;
                return line;
            }
            char buffer[4096];
            const std::size_t n = m_socket.receive(buffer, sizeof buffer, 10000, m_stop);
            // Zero bytes means the client closed; any half line left in m_buffer is dropped.
            if (n == 0)
                return {};
            m_buffer.append(buffer, qsizetype(n));
        }
    } catch (const ftp::FtpError &) {
        return {};
    }
}

void ScriptedSession::reply(const QString &line)
{
    try {
        // Send errors are ignored, so reply never throws out of a script.
        m_socket.sendAll((line + QStringLiteral("\r\n")).toUtf8(), 10000, m_stop);
    } catch (const ftp::FtpError &) {
    }
}

QString ScriptedSession::openPassivePort()
{
    m_dataListener = ftp::Socket::listenOn(loopback(0));
    return QStringLiteral("229 Entering Extended Passive Mode (|||%1|)").arg(m_dataListener.localAddress().port());
}

QByteArray ScriptedSession::receiveData()
{
    // One accept per call, so each transfer needs its own call; any failure returns the bytes read
    // so far, possibly none.
    QByteArray data;
    try {
        ftp::Socket s = m_dataListener.accept(10000, m_stop);
        char buffer[65536];
        while (const std::size_t n = s.receive(buffer, sizeof buffer, 10000, m_stop))
            data.append(buffer, qsizetype(n));
    } catch (const ftp::FtpError &) {
    }
    return data;
}

QByteArray ScriptedSession::receiveDataSteadily(qint64 bytesPerSecond)
{
    constexpr int TickMs = 10;
    QByteArray data;
    try {
        ftp::Socket s = m_dataListener.accept(10000, m_stop);
        // Reads in ticks of 10 ms: perTick = bytesPerSecond * 10 / 1000, but at least 1. For
        // example, 50000 bytes/s gives 500 bytes a tick. Each tick fills the buffer, then sleeps,
        // so the time spent reading adds to the pace.
        const qint64 perTick = std::max<qint64>(bytesPerSecond * TickMs / 1000, 1);
        QByteArray buffer(perTick, Qt::Uninitialized);
        for (;;) {
            qint64 got = 0;
            while (got < perTick) {
                const std::size_t n = s.receive(buffer.data() + got, std::size_t(perTick - got), 10000, m_stop);
                // At the end of the stream the part of the current tick read so far is kept.
                if (n == 0)
                    return data + buffer.left(got);
                got += qint64(n);
            }
            data += buffer.left(got);
            QThread::msleep(TickMs);
        }
    } catch (const ftp::FtpError &) {
    }
    return data;
}

bool ScriptedSession::receiveDataEndsInReset(qint64 firstBytes, const std::function<void()> &paused, int pauseMs)
{
    // Returns true only when an FtpError whose message contains "reset" ends the reading; a normal
    // close, a close before firstBytes or any other error gives false.
    try {
        ftp::Socket s = m_dataListener.accept(10000, m_stop);
        char buffer[65536];
        // Reads whole buffers, so got may pass firstBytes by up to one buffer.
        for (qint64 got = 0; got < firstBytes;) {
            const std::size_t n = s.receive(buffer, sizeof buffer, 10000, m_stop);
            if (n == 0)
                return false;
            got += qint64(n);
        }
        // The client's queue fills meanwhile.
        QThread::msleep(pauseMs);
        // paused runs on the server thread between two equal pauses, so whatever it does to the
        // client happens while the data connection is stalled.
        paused();
        QThread::msleep(pauseMs);
        // Drains to the end; a reset from the client throws here and is caught below.
        while (s.receive(buffer, sizeof buffer, 10000, m_stop) > 0) {
        }
        return false;
    } catch (const ftp::FtpError &error) {
        return error.message().contains(QLatin1String("reset"));
    }
}

void ScriptedSession::breakDataOff(qint64 firstBytes, const QString &reply)
{
    // A close before firstBytes still sends the reply and the reset; an error in accept or receive
    // skips both.
    try {
        ftp::Socket s = m_dataListener.accept(10000, m_stop);
        char buffer[65536];
        for (qint64 got = 0; got < firstBytes;) {
            const std::size_t n = s.receive(buffer, sizeof buffer, 10000, m_stop);
            if (n == 0)
                break;
            got += qint64(n);
        }
        // this-> is needed because the parameter named reply hides the member function.
        this->reply(reply);
        s.resetClose();
    } catch (const ftp::FtpError &) {
    }
}

void ScriptedSession::dripData(const QByteArray &bytes, int pauseMs)
{
    try {
        ftp::Socket s = m_dataListener.accept(10000, m_stop);
        // Each byte is its own sendAll followed by a sleep, so 10 bytes with pauseMs 100 take
        // about a second.
        for (const char byte : bytes) {
            s.sendAll(&byte, 1, 10000, m_stop);
            QThread::msleep(pauseMs);
        }
    } catch (const ftp::FtpError &) {
    }
}

void ScriptedSession::dripReply(const QString &line, int pauseMs)
{
    try {
        // The line plus CR LF is encoded to UTF-8 first, so a multibyte character is split across
        // separate sends on the control connection.
        for (const char byte : (line + QStringLiteral("\r\n")).toUtf8()) {
            m_socket.sendAll(&byte, 1, 10000, m_stop);
            QThread::msleep(pauseMs);
        }
    } catch (const ftp::FtpError &) {
    }
}

void ScriptedSession::waitForStop()
{
    // Polls every 20 ms and keeps the session, and so its connection, open until the
    // ScriptedServer destructor wakes m_stop.
    while (!m_stop.woken())
        QThread::msleep(20);
}

ScriptedServer::ScriptedServer(Script script)
{
    // The listener is bound before the thread starts, so port() is valid as soon as the
    // constructor returns and early connections wait in the backlog.
    m_listener = ftp::Socket::listenOn(loopback(0));
    m_port = m_listener.localAddress().port();
    // The thread captures this, so the destructor must join it before the members go. Sessions run
    // one after another: a second client waits in the backlog until the script for the first one
    // returns.
    m_thread = std::thread([this, script = std::move(script)] {
        while (!m_stop.woken()) {
            try {
                // Waits up to 60 seconds per accept. An FtpError, whether from accept or thrown
                // out of the script, ends the thread for good.
                ftp::Socket s = m_listener.accept(60000, m_stop);
                ScriptedSession session(std::move(s), m_stop, m_received, m_lock);
                script(session);
            } catch (const ftp::FtpError &) {
                return;
            }
        }
    });
}

ScriptedServer::~ScriptedServer()
{
    // Waking m_stop first ends waitForStop and the accept loop's condition; join then waits for
    // the running script to return.
    m_stop.wake();
    m_thread.join();
}

QStringList ScriptedServer::received() const
{
    // Returns a copy taken under the lock, so the test thread never sees the list while a session
    // appends to it.
    std::lock_guard guard(m_lock);
    return m_received;
}

void GreetAndLogin(ScriptedSession &session)
{
    session.reply(QStringLiteral("220 scripted server ready"));
    // Each command is read even when the one before did not match: a first command other than USER
    // gets no reply, and that line is still consumed.
    if (session.command().startsWith(QLatin1String("USER")))
        session.reply(QStringLiteral("331 password please"));
    if (session.command().startsWith(QLatin1String("PASS")))
        session.reply(QStringLiteral("230 logged in"));
}

void ServeCommands(ScriptedSession &session, const std::function<bool(const QString &line)> &answered)
{
    GreetAndLogin(session);
    // Stops at the first empty line, which command returns when the connection ends; an empty line
    // sent by the client also ends the loop.
    for (QString line = session.command(); !line.isEmpty(); line = session.command()) {
        // The case's handler runs first, so it can override the defaults for EPSV, ABOR or DELE.
        if (answered(line))
            continue;
        // Each EPSV opens a fresh data listener and replies with its port.
        if (line == QLatin1String("EPSV"))
            session.reply(session.openPassivePort());
        else if (line == QLatin1String("ABOR"))
            session.reply(QStringLiteral("225 no transfer to abort"));
        else if (line.startsWith(QLatin1String("DELE")))
            session.reply(QStringLiteral("250 deleted"));
        else
            session.reply(QStringLiteral("200 ok"));
    }
}

QStringList FilesUnder(const QString &folder)
{
    QStringList files;
    // Lists regular and hidden files but no folders, recursing into subfolders; relative paths
    // such as "a/b.txt" and the sort make the result independent of directory order.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

} // namespace ftptest
