#pragma once

#include "platform/ftp/ftpreply.h"
#include "platform/ftp/socket.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace ftp {

// The firewall login types: each logs in to the firewall or proxy first
// (USER/PASS of the proxy user, when one is set), then
//   UserSite: USER user@host, PASS password
//   Site:     SITE host, then USER user, PASS password
//   Open:     OPEN host, then USER user, PASS password
// host being the FTP host, with ":port" when its port is not 21.
enum class ProxyType { None, UserSite, Site, Open };

struct ProxySettings
{
    ProxyType type = ProxyType::None;
    QString host;
    int port = 21;
    QString userName;
    QString password;
};

enum class TransferType { Ascii, Binary };

struct ConnectionSettings
{
    QString host; // "name", "name:port", "[v6]:port"
    QString userName;
    QString password;
    bool passive = true; // EPSV, then PASV; else EPRT, then PORT
    ProxySettings proxy;
    int connectTimeoutMs = 30000; // TCP connect, control and data
    int readTimeoutMs = 60000;    // each reply, each wait to send or receive data
};

// An FTP client over POSIX sockets. Every call blocks until the server has
// answered, at most for the time-outs of the settings, and throws FtpError on
// failure. Texts with a line break or NUL are refused before anything is sent,
// so no argument can smuggle a second command. abort() may be called from any
// thread; the call running then (and every later one) ends with an Aborted
// error within moments: during a transfer the client sends ABOR and drops the
// data connection (and deletes the part of a stored file that arrived, so it
// never passes for the whole file); during any other wait it drops the
// connection.
class FtpClient
{
public:
    FtpClient();
    ~FtpClient();
    FtpClient(const FtpClient &) = delete;
    FtpClient &operator=(const FtpClient &) = delete;

    ConnectionSettings settings;

    // Opens the control connection and logs in (through the proxy type of
    // settings.proxy).
    void connect();
    bool connected() const noexcept { return m_control.isOpen(); }

    // PWD
    QString currentDirectory();
    // NLST [mask]: the names of the current folder. A server with nothing to
    // list may answer 450 or 550: the error then carries that code.
    QStringList nameList(const QString &mask = {});
    void changeDirectory(const QString &folder); // CWD
    void makeDirectory(const QString &folder);   // MKD
    // Sent (TYPE A / TYPE I) before the next transfer when it changed.
    void setTransferType(TransferType type) { m_wantedType = type; }
    // STOR remoteName with the bytes of localPath; in ASCII mode line ends go
    // out as CR LF. progress, when given, gets the bytes sent so far.
    void store(const QString &localPath, const QString &remoteName,
               const std::function<void(qint64)> &progress = nullptr);

    // From any thread: ends the running call and every later one.
    void abort() noexcept { m_waker.wake(); }
    bool aborted() const noexcept { return m_waker.woken(); }

    // QUIT, then closes the connection; failures are passed over.
    void quit() noexcept;
    // Closes the connection without a word.
    void disconnect() noexcept;

private:
    struct DataChannel;

    void login(const QString &user, const QString &password, const char *userWhat, const char *passwordWhat);
    void send(const char *verb, const QString &argument = {}, const char *what = nullptr);
    Reply readReply();
    Reply finalReply();
    Reply command(const char *verb, const QString &argument = {}, const char *what = nullptr);
    void expect(const Reply &reply, int lowest, int highest);
    void ensureType();
    DataChannel prepareData();
    Socket startTransfer(DataChannel &channel, const char *verb, const QString &argument, const char *what,
                         bool *finished);
    // ABOR, then the data connection dropped; a partial file of a store is deleted.
    [[noreturn]] void abortTransfer(Socket &data, const QString &partialFile = {});
    // A reply read without regard to abort(), briefly; nullopt when none came.
    std::optional<Reply> quietReply();
    [[noreturn]] void dropAndRethrow();

    Socket m_control;
    ReplyParser m_parser;
    Waker m_waker;
    Waker m_quiet; // never raised: the waits that finish an abort
    std::optional<TransferType> m_sentType;
    TransferType m_wantedType = TransferType::Binary;
    bool m_epsvRefused = false;
    bool m_eprtRefused = false;
};

} // namespace ftp
