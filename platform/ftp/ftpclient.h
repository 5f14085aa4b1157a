#pragma once

#include "platform/ftp/ftperror.h"
#include "platform/ftp/ftpreply.h"
#include "platform/ftp/socket.h"

#include <QString>
#include <QStringList>

#include <chrono>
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
    // A transfer (listing, stored file, a reply once it has begun) that moves
    // less than this is broken off, however often a little arrives.
    MinimumPace minimumPace;
};

// An FTP client over POSIX sockets. Every call blocks until the server has
// answered, at most for the time-outs of the settings, and throws FtpError on
// failure. Texts with a line break or NUL are refused before anything is sent,
// so no argument can smuggle a second command. abort() may be called from any
// thread; the call running then (and every later one) ends with an Aborted
// error within moments; during any wait outside a transfer it drops the
// connection. A store that does not end with the server's word that the whole
// file arrived (aborted, timed out, too slow, broken off at any moment after
// STOR, the wait for the final reply included) is aborted with ABOR and the
// data connection reset, and what arrived is deleted (DELE), so a part never
// passes for the whole file; so is what remains of a store that the server
// itself broke off with an error reply. When that delete fails, the error
// says so in FtpError::partLeft().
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
    // Whether the last connect() sent a password (the proxy's or the user's):
    // a refusal before that is the server's, not the login's.
    bool passwordSent() const noexcept { return m_passwordSent; }
    // The numeric address and port of the peer of the control connection
    // ("127.0.0.1:21", "[::1]:2121"); empty when not connected.
    QString peerAddress() const;

    // PWD
    QString currentDirectory();
    // NLST [mask]: the names of the current folder. A server with nothing to
    // list may answer 450 or 550: the error then carries that code.
    QStringList nameList(const QString &mask = {});
    void changeDirectory(const QString &folder); // CWD
    void makeDirectory(const QString &folder);   // MKD
    void deleteFile(const QString &name);        // DELE
    // SIZE of a file, in binary mode (TYPE I first: servers refuse SIZE in
    // ASCII mode or count converted line ends). nullopt when the server does
    // not know SIZE at all (500, 502; not asked again on this connection).
    // Any other refusal throws FtpError with the server's reply: a file the
    // server lists may still have no size it will tell (a dangling link, a
    // name it cannot read back), which says nothing of a whole file there.
    std::optional<qint64> fileSize(const QString &name);
    // The server said it does not know SIZE at all.
    bool sizeRefused() const noexcept { return m_sizeRefused; }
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
    // The next reply; a failure leaves the connection to the caller.
    Reply receiveReply();
    // The next reply; a failure closes the connection.
    Reply readReply();
    // Waits until the data of a store has left the socket, the pace guarded.
    void drain(const Socket &data, PaceGuard &pace);
    Reply finalReply();
    Reply command(const char *verb, const QString &argument = {}, const char *what = nullptr);
    void expect(const Reply &reply, int lowest, int highest);
    void ensureType();
    DataChannel prepareData();
    // Sends the verb and waits for the data connection; a failure after the
    // verb went out abandons the transfer (deleting partialFile, if given).
    Socket startTransfer(DataChannel &channel, const char *verb, const QString &argument, const char *what,
                         const QString &partialFile, bool *finished);
    // The end of a transfer that failed after its verb went out: the data
    // connection reset, ABOR, and for a store DELE of what arrived; then error
    // is thrown (an abort as "Transfer aborted"). The connection is closed
    // unless every reply owed came and the user did not abort. started: the
    // verb's preliminary reply came.
    [[noreturn]] void abandonTransfer(Socket &data, const QString &partialFile, const FtpError &error, bool started);
    // DELE of the part of a store the server broke off with its final reply;
    // why it is not deleted, or nothing when it is.
    QString deletePart(const QString &remoteName);
    // A reply read without regard to abort(), until deadline at the latest;
    // nullopt when none came.
    std::optional<Reply> quietReply(std::chrono::steady_clock::time_point deadline);
    [[noreturn]] void dropAndRethrow(const FtpError &error);

    Socket m_control;
    ReplyParser m_parser;
    Waker m_waker;
    Waker m_quiet; // never raised: the waits that finish an abort
    std::optional<TransferType> m_sentType;
    TransferType m_wantedType = TransferType::Binary;
    bool m_epsvRefused = false;
    bool m_eprtRefused = false;
    bool m_sizeRefused = false;
    bool m_passwordSent = false;
    // Why the connection was closed under a call, for the calls that follow.
    QString m_lostReason;
};

} // namespace ftp
