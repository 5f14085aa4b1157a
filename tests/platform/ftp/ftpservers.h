#pragma once

#include "platform/ftp/socket.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// FTP peers the tests start on loopback ports and stop again when they go out
// of scope, also when a test fails: Debian's proftpd (as server and as
// mod_proxy forward proxy), pyftpdlib, and a scripted server written here.
namespace ftptest {

struct Account
{
    QString user = QStringLiteral("alice");
    QString password = QStringLiteral("s3cret-pass");
};

// A free TCP port on 127.0.0.1 (free when asked; the daemon binds it next).
int FreePort();

// A daemon process started by a test; SIGTERM, then SIGKILL, on destruction.
class Daemon
{
public:
    Daemon() = default;
    ~Daemon();
    Daemon(const Daemon &) = delete;
    Daemon &operator=(const Daemon &) = delete;

    int port() const { return m_port; }
    // What the daemon printed and logged, for failure messages.
    QString output() const;

protected:
    // Starts program and waits until port accepts connections; throws
    // std::runtime_error with the daemon's output when it does not.
    void start(const QString &program, const QStringList &arguments, int port, const QString &logFile = {});
    // Starts program, which takes a free port itself and prints "ready <port>"
    // once it listens: no other daemon can take the port in between.
    void startOnItsOwnPort(const QString &program, const QStringList &arguments);
    // proftpd in the foreground (-n) with the configuration conf, written to confFile.
    void startProftpd(const QString &confFile, const QByteArray &conf, int port, const QString &logFile);

private:
    // Starts program's process; throws std::runtime_error when it does not start.
    void launch(const QString &program, const QStringList &arguments);

    std::unique_ptr<QProcess> m_process;
    int m_port = 0;
    QString m_logFile;
    QByteArray m_output; // what startOnItsOwnPort read
};

// proftpd in the foreground with its own configuration: one virtual user
// (AuthUserFile) whose home is home, on 127.0.0.1:port(). As root the session
// runs as nobody, so home is handed to nobody.
// storeKilobytesPerSecond, when not 0, throttles uploads (TransferRate STOR).
class Proftpd : public Daemon
{
public:
    Proftpd(const QString &workFolder, const QString &home, const Account &account = {},
            int storeKilobytesPerSecond = 0);
};

// proftpd with mod_proxy as a forward proxy (ProxyForwardMethod user@host):
// log in with USER user@host:port.
class ProftpdForwardProxy : public Daemon
{
public:
    explicit ProftpdForwardProxy(const QString &workFolder);
};

struct PyftpdlibOptions
{
    QString perm = QStringLiteral("elradfmw");
    int readLimit = 0; // bytes a second the server reads uploads at; 0 unthrottled
};

class Pyftpdlib : public Daemon
{
public:
    Pyftpdlib(const QString &home, const Account &account = {}, const PyftpdlibOptions &options = {});
};

// One connection of the scripted server.
class ScriptedSession
{
public:
    ScriptedSession(ftp::Socket socket, const ftp::Waker &stop, QStringList &received, std::mutex &lock);

    // The next command line (without CR LF), recorded; empty at the end of the
    // connection or after 10 seconds.
    QString command();
    void reply(const QString &line);
    // Opens a data port on 127.0.0.1 and returns its "229 ..." reply text.
    QString openPassivePort();
    // Accepts the data connection and reads it to its end.
    QByteArray receiveData();
    // Accepts the data connection and reads it to its end at bytesPerSecond,
    // a little every few milliseconds.
    QByteArray receiveDataSteadily(qint64 bytesPerSecond);
    // Accepts the data connection and sends bytes one at a time, pauseMs
    // apart, until all are sent or the client goes.
    void dripData(const QByteArray &bytes, int pauseMs);
    // Accepts the data connection, reads at least firstBytes, stops reading
    // for pauseMs, calls paused (which may abort the client), waits pauseMs
    // more, then reads to the end: true when the client ended it with a
    // reset, false when it closed it.
    bool receiveDataEndsInReset(qint64 firstBytes, const std::function<void()> &paused, int pauseMs);
    // Accepts the data connection, reads at least firstBytes, sends reply on
    // the control connection and breaks the data connection off with a
    // reset, as a server whose disk is full does.
    void breakDataOff(qint64 firstBytes, const QString &reply);
    // A reply line sent one byte at a time, pauseMs apart.
    void dripReply(const QString &line, int pauseMs);
    // Waits until the server is stopped.
    void waitForStop();

private:
    ftp::Socket m_socket;
    ftp::Socket m_dataListener;
    const ftp::Waker &m_stop;
    QStringList &m_received;
    std::mutex &m_lock;
    QByteArray m_buffer;
};

// A server on 127.0.0.1 that runs a test's script for each connection.
class ScriptedServer
{
public:
    using Script = std::function<void(ScriptedSession &)>;
    explicit ScriptedServer(Script script);
    ~ScriptedServer();

    int port() const { return m_port; }
    // Every command received so far, in order.
    QStringList received() const;

private:
    ftp::Waker m_stop;
    ftp::Socket m_listener;
    int m_port = 0;
    mutable std::mutex m_lock;
    QStringList m_received;
    std::thread m_thread;
};

// The usual greeting and login of a scripted server: 220, USER -> 331, PASS -> 230.
void GreetAndLogin(ScriptedSession &session);

// Greets, logs in and answers every command until the client goes: answered(line) answers the
// commands a case is about and says so; the rest get the usual replies: EPSV a passive port, ABOR
// "225 no transfer to abort", DELE "250 deleted", anything else "200 ok".
void ServeCommands(ScriptedSession &session, const std::function<bool(const QString &line)> &answered);

// Every file under folder, as paths relative to it, sorted.
QStringList FilesUnder(const QString &folder);

} // namespace ftptest
