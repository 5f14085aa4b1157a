#include "platform/ftp/ftpclient.h"

#include "platform/ftp/ftperror.h"

#include <QFile>

#include <sys/socket.h>

namespace ftp {

namespace {

using Kind = FtpError::Kind;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr qsizetype ChunkSize = 256 * 1024;
constexpr qsizetype MaxListing = 16 * 1024 * 1024;
// How long the end of an abandoned transfer waits for the server's answers
// to ABOR, and for all of its answers, DELE's included.
constexpr int AbortReplyMs = 3000;
constexpr int AbandonMs = 10000;
// How long a data connection that broke waits for the server to say why.
constexpr int ServerReasonMs = 1000;
// How often the wait for the last bytes of a store looks at their progress.
constexpr int DrainPollMs = 250;

void checkArgument(const QString &text, const char *what)
{
    for (const QChar c : text) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            throw FtpError(Kind::BadArgument,
                           QStringLiteral("The %1 contains a line break; it was not sent").arg(QLatin1String(what)));
        if (c.isNull())
            throw FtpError(Kind::BadArgument,
                           QStringLiteral("The %1 contains a NUL character; it was not sent").arg(QLatin1String(what)));
    }
}

// A reply said within a line of another text.
QString oneLine(const Reply &reply)
{
    return reply.informativeLines().join(QLatin1String(" - "));
}

bool notUnderstood(int code)
{
    return code == 500 || code == 501 || code == 502 || code == 504 || code == 522;
}

// Text bytes with every line end as CR LF; lastWasCr carries over between chunks.
QByteArray toNetworkLineEnds(const QByteArray &chunk, bool *lastWasCr)
{
    QByteArray out;
    out.reserve(chunk.size() + chunk.size() / 32);
    for (const char c : chunk) {
        if (c == '\n' && !*lastWasCr)
            out += '\r';
        out += c;
        *lastWasCr = c == '\r';
    }
    return out;
}

} // namespace

// The data connection being set up: connected at once in passive mode, a
// listening socket in active mode.
struct FtpClient::DataChannel
{
    Socket socket;
    Socket listener;
};

FtpClient::FtpClient() = default;

FtpClient::~FtpClient()
{
    disconnect();
}

void FtpClient::disconnect() noexcept
{
    m_control.close();
    m_parser = ReplyParser();
    m_sentType.reset();
    m_lostReason.clear();
}

void FtpClient::quit() noexcept
{
    if (!connected())
        return;
    try {
        command("QUIT");
    } catch (const FtpError &) {
        // The connection is closed either way.
    }
    disconnect();
}

[[noreturn]] void FtpClient::dropAndRethrow(const FtpError &error)
{
    // After a time-out, a broken connection or an abort the state of the
    // conversation is unknown: nothing more is said on it.
    disconnect();
    m_lostReason = error.message();
    throw;
}

void FtpClient::send(const char *verb, const QString &argument, const char *what)
{
    if (what)
        checkArgument(argument, what);
    if (!connected())
        throw FtpError(Kind::Socket, m_lostReason.isEmpty()
                                         ? QStringLiteral("Not connected")
                                         : QStringLiteral("The connection was closed after an error: ") + m_lostReason);
    QByteArray line(verb);
    // A command that takes an argument keeps its blank even when it is empty ("PASS ").
    if (what || !argument.isEmpty())
        line += ' ' + argument.toUtf8();
    line += "\r\n";
    try {
        m_control.sendAll(line, settings.readTimeoutMs, m_waker);
    } catch (const FtpError &error) {
        dropAndRethrow(error);
    }
}

Reply FtpClient::receiveReply()
{
    // The wait for a reply to begin is the server's to take (up to the read
    // time-out); a reply under way must keep coming.
    std::optional<PaceGuard> pace;
    for (;;) {
        if (std::optional<Reply> reply = m_parser.next())
            return *reply;
        char buffer[4096];
        const std::size_t n = m_control.receive(buffer, sizeof buffer, settings.readTimeoutMs, m_waker,
                                                pace ? &*pace : nullptr);
        if (n == 0)
            throw FtpError(Kind::Socket, QStringLiteral("The server closed the connection"));
        if (!pace)
            pace.emplace(settings.minimumPace);
        m_parser.feed(buffer, qsizetype(n));
    }
}

Reply FtpClient::readReply()
{
    try {
        return receiveReply();
    } catch (const FtpError &error) {
        dropAndRethrow(error);
    }
}

Reply FtpClient::finalReply()
{
    Reply reply = readReply();
    while (reply.preliminary())
        reply = readReply();
    return reply;
}

Reply FtpClient::command(const char *verb, const QString &argument, const char *what)
{
    send(verb, argument, what);
    return finalReply();
}

void FtpClient::expect(const Reply &reply, int lowest, int highest)
{
    if (reply.code < lowest || reply.code > highest)
        throw FtpError(reply);
}

void FtpClient::login(const QString &user, const QString &password, const char *userWhat, const char *passwordWhat)
{
    Reply reply = command("USER", user, userWhat);
    if (reply.code == 331) {
        m_passwordSent = true;
        reply = command("PASS", password, passwordWhat);
    }
    if (reply.code != 230 && reply.code != 202)
        throw FtpError(reply);
}

void FtpClient::connect()
{
    disconnect();
    const ConnectionSettings &s = settings;
    const std::initializer_list<std::pair<QString, const char *>> texts = {{s.host, "host name"},
                                                                           {s.userName, "user name"},
                                                                           {s.password, "password"},
                                                                           {s.proxy.host, "proxy host name"},
                                                                           {s.proxy.userName, "proxy user name"},
                                                                           {s.proxy.password, "proxy password"}};
    for (const auto &[text, what] : texts)
        checkArgument(text, what);
    const HostPort target = ParseHostPort(s.host);
    const bool viaProxy = s.proxy.type != ProxyType::None;
    const HostPort peer = viaProxy ? ParseHostPort(s.proxy.host, s.proxy.port) : target;

    m_passwordSent = false;
    m_control = Socket::connectTo(peer.host, peer.port, s.connectTimeoutMs, m_waker);
    m_epsvRefused = false;
    m_eprtRefused = false;
    m_sizeRefused = false;
    try {
        expect(finalReply(), 200, 299);
        const QString host = HostPortText(target);
        if (viaProxy && !s.proxy.userName.isEmpty())
            login(s.proxy.userName, s.proxy.password, "proxy user name", "proxy password");
        switch (s.proxy.type) {
        case ProxyType::None: break;
        case ProxyType::UserSite: break;
        case ProxyType::Site: expect(command("SITE", host, "host name"), 200, 399); break;
        case ProxyType::Open: expect(command("OPEN", host, "host name"), 200, 399); break;
        }
        if (s.proxy.type == ProxyType::UserSite)
            login(s.userName + QLatin1Char('@') + host, s.password, "user name", "password");
        else
            login(s.userName, s.password, "user name", "password");
    } catch (const FtpError &) {
        disconnect();
        throw;
    }
}

QString FtpClient::peerAddress() const
{
    if (!connected())
        return {};
    const SocketAddress peer = m_control.peerAddress();
    return HostPortText({peer.host(), peer.port()}, true);
}

QString FtpClient::currentDirectory()
{
    const Reply reply = command("PWD");
    expect(reply, 257, 257);
    return ParsePwdReply(reply.text());
}

void FtpClient::changeDirectory(const QString &folder)
{
    expect(command("CWD", folder, "folder name"), 200, 299);
}

void FtpClient::makeDirectory(const QString &folder)
{
    expect(command("MKD", folder, "folder name"), 200, 299);
}

void FtpClient::deleteFile(const QString &name)
{
    expect(command("DELE", name, "file name"), 200, 299);
}

std::optional<qint64> FtpClient::fileSize(const QString &name)
{
    checkArgument(name, "file name");
    if (m_sizeRefused)
        return std::nullopt;
    const TransferType wanted = std::exchange(m_wantedType, TransferType::Binary);
    try {
        ensureType();
    } catch (const FtpError &) {
        m_wantedType = wanted;
        throw;
    }
    m_wantedType = wanted;
    const Reply reply = command("SIZE", name, "file name");
    if (reply.code == 500 || reply.code == 502) {
        m_sizeRefused = true;
        return std::nullopt;
    }
    expect(reply, 213, 213);
    bool ok = false;
    const qint64 size = reply.text().mid(4).trimmed().toLongLong(&ok);
    if (!ok || size < 0)
        throw FtpError(Kind::Protocol, QStringLiteral("Unreadable SIZE reply: %1").arg(reply.text()));
    return size;
}

void FtpClient::ensureType()
{
    if (m_sentType == m_wantedType)
        return;
    expect(command("TYPE", m_wantedType == TransferType::Ascii ? QStringLiteral("A") : QStringLiteral("I")), 200, 299);
    m_sentType = m_wantedType;
}

FtpClient::DataChannel FtpClient::prepareData()
{
    DataChannel channel;
    const SocketAddress peer = m_control.peerAddress();
    try {
        if (settings.passive) {
            std::optional<int> port;
            if (!m_epsvRefused) {
                const Reply reply = command("EPSV");
                if (reply.code == 229) {
                    port = ParseEpsvPort(reply.text());
                    if (!port)
                        throw FtpError(Kind::Protocol, QStringLiteral("Unreadable EPSV reply: %1").arg(reply.text()));
                } else if (notUnderstood(reply.code) && peer.family() == AF_INET) {
                    m_epsvRefused = true;
                } else {
                    throw FtpError(reply);
                }
            }
            if (!port) {
                const Reply reply = command("PASV");
                expect(reply, 227, 227);
                port = ParsePasvPort(reply.text());
                if (!port)
                    throw FtpError(Kind::Protocol, QStringLiteral("Unreadable PASV reply: %1").arg(reply.text()));
            }
            // The data connection goes to the host of the control connection,
            // whatever address a PASV reply names.
            SocketAddress address = peer;
            address.setPort(*port);
            channel.socket = Socket::connectTo(address, settings.connectTimeoutMs, m_waker);
            return channel;
        }
        channel.listener = Socket::listenOn(m_control.localAddress());
        const SocketAddress local = channel.listener.localAddress();
        if (!m_eprtRefused) {
            const Reply reply = command("EPRT", EprtArgument(local.family(), local.host(), local.port()));
            if (reply.positive())
                return channel;
            if (!notUnderstood(reply.code) || local.family() != AF_INET)
                throw FtpError(reply);
            m_eprtRefused = true;
        }
        expect(command("PORT", PortArgument(local.host(), local.port())), 200, 299);
        return channel;
    } catch (const FtpError &error) {
        if (error.kind() == Kind::Aborted)
            dropAndRethrow(error);
        throw;
    }
}

Socket FtpClient::startTransfer(DataChannel &channel, const char *verb, const QString &argument, const char *what,
                                const QString &partialFile, bool *finished)
{
    send(verb, argument, what);
    *finished = false;
    Reply reply;
    try {
        reply = receiveReply();
    } catch (const FtpError &error) {
        abandonTransfer(channel.socket, partialFile, error, false);
    }
    if (reply.positive()) {
        // Nothing to transfer: the server finished at once.
        *finished = true;
        return {};
    }
    if (!reply.preliminary())
        throw FtpError(reply);
    if (channel.socket.isOpen())
        return std::move(channel.socket);
    Socket data;
    try {
        data = channel.listener.accept(settings.connectTimeoutMs, m_waker);
        if (!data.peerAddress().sameHost(m_control.peerAddress()))
            throw FtpError(
                Kind::Protocol,
                QStringLiteral("The data connection came from another host (%1)").arg(data.peerAddress().host()));
    } catch (const FtpError &error) {
        abandonTransfer(data, partialFile, error, true);
    }
    return data;
}

std::optional<Reply> FtpClient::quietReply(Clock::time_point deadline)
{
    std::optional<Reply> reply;
    try {
        while (!(reply = m_parser.next())) {
            const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
            if (left <= 0)
                break;
            char buffer[1024];
            const std::size_t n = m_control.receive(buffer, sizeof buffer, int(left), m_quiet);
            if (n == 0)
                break;
            m_parser.feed(buffer, qsizetype(n));
        }
    } catch (const FtpError &) {
    }
    return reply;
}

void FtpClient::abandonTransfer(Socket &data, const QString &partialFile, const FtpError &error, bool started)
{
    // A data connection the server broke off (a full disk, a quota) comes
    // with its reason on the control connection: that is what went wrong,
    // not the reset it left behind.
    std::optional<Reply> transferReply;
    if (error.kind() == Kind::Socket && connected()) {
        const auto deadline = Clock::now() + milliseconds(ServerReasonMs);
        while ((transferReply = quietReply(deadline)) && transferReply->preliminary())
            started = true;
    }
    // With bytes still queued here, a reset, not a close: the server learns
    // at once that the transfer is broken off, and they never reach the file.
    // With nothing queued a close says as much, and a server that has not yet
    // taken up the connection is not met with a reset.
    if (data.unsentBytes() > 1)
        data.resetClose();
    else
        data.close();
    QString failure;
    QString notDeleted;
    bool inStep = false;
    if (!connected()) {
        failure = QStringLiteral("Not connected");
    } else {
        const auto end = Clock::now() + milliseconds(AbandonMs);
        // Two replies are owed before DELE's: the transfer's own (426 or 451
        // when ABOR broke it off, 226 when it had ended) and ABOR's (226 or
        // 225). A verb that never got its preliminary reply gets none of its
        // own when ABOR finds no transfer in progress: ABOR's 225 or 226
        // comes alone, and DELE's reply must not stand in for a second.
        int owed = 2;
        int replies = transferReply ? 1 : 0;
        std::optional<Reply> last;
        const auto awaitReplies = [&](int beyondAbor, Clock::time_point deadline) {
            while (replies < owed + beyondAbor) {
                const std::optional<Reply> reply = quietReply(deadline);
                if (!reply)
                    return;
                if (reply->preliminary()) {
                    started = true;
                    continue;
                }
                if (++replies == 1 && !started && (reply->code == 225 || reply->code == 226))
                    owed = 1;
                last = reply;
            }
        };
        try {
            m_control.sendAll(QByteArrayLiteral("ABOR\r\n"), AbortReplyMs, m_quiet);
            // A server slow to answer ABOR is not waited for long before DELE
            // goes out behind it.
            awaitReplies(0, std::min(end, Clock::now() + milliseconds(AbortReplyMs)));
            // The part of a file that arrived would pass for the whole file
            // with a later upload that skips what is there: it goes.
            if (!partialFile.isEmpty()) {
                try {
                    m_control.sendAll("DELE " + partialFile.toUtf8() + "\r\n", AbortReplyMs, m_quiet);
                    awaitReplies(1, end);
                    if (replies < owed + 1)
                        notDeleted = QStringLiteral("the server did not answer DELE");
                    else if (!last->positive())
                        notDeleted = QStringLiteral("DELE was refused: ") + oneLine(*last);
                } catch (const FtpError &deleteFailure) {
                    notDeleted = QStringLiteral("DELE could not be sent: ") + deleteFailure.message();
                }
            }
            inStep = replies == owed + (partialFile.isEmpty() ? 0 : 1);
        } catch (const FtpError &sendFailure) {
            failure = sendFailure.message();
            if (!partialFile.isEmpty())
                notDeleted = QStringLiteral("DELE could not be sent");
        }
    }
    const auto noting = [&](const FtpError &reason) {
        return notDeleted.isEmpty() ? reason : reason.withPartLeft(partialFile, notDeleted);
    };
    const bool aborted = error.kind() == Kind::Aborted;
    const FtpError told = noting(aborted || !transferReply || transferReply->positive() ? error
                                                                                        : FtpError(*transferReply));
    // Every reply owed has come: the conversation is in step again and the
    // connection serves on, unless the user stopped it.
    if (inStep && !aborted)
        throw told;
    disconnect();
    if (aborted)
        throw noting(
            FtpError(Kind::Aborted, failure.isEmpty()
                                        ? QStringLiteral("Transfer aborted")
                                        : QStringLiteral("Transfer aborted; ABOR could not be sent: %1").arg(failure)));
    m_lostReason = told.message();
    throw told;
}

QStringList FtpClient::nameList(const QString &mask)
{
    if (!mask.isEmpty())
        checkArgument(mask, "listing mask");
    DataChannel channel = prepareData();
    bool finished = false;
    Socket data = startTransfer(channel, "NLST", mask, mask.isEmpty() ? nullptr : "listing mask", {}, &finished);
    if (finished)
        return {};
    QByteArray listing;
    try {
        PaceGuard pace(settings.minimumPace);
        char buffer[16384];
        for (;;) {
            const std::size_t n = data.receive(buffer, sizeof buffer, settings.readTimeoutMs, m_waker, &pace);
            if (n == 0)
                break;
            listing.append(buffer, qsizetype(n));
            if (listing.size() > MaxListing)
                throw FtpError(Kind::Protocol, QStringLiteral("The folder listing is too long"));
        }
    } catch (const FtpError &error) {
        abandonTransfer(data, {}, error, true);
    }
    data.close();
    expect(finalReply(), 200, 299);
    return ParseNameList(listing);
}

void FtpClient::drain(const Socket &data, PaceGuard &pace)
{
    // What was handed to the socket may take long to reach a slow server:
    // while it goes out the pace decides, not the read time-out, and a reply
    // that comes early ends the wait. The last unacknowledged unit may be
    // the end-of-data mark itself.
    while (data.unsentBytes() > 1) {
        if (m_control.readable(DrainPollMs, m_waker))
            return;
        pace.check();
    }
}

void FtpClient::store(const QString &localPath, const QString &remoteName, const std::function<void(qint64)> &progress)
{
    checkArgument(remoteName, "file name");
    QFile file(localPath);
    if (!file.open(QIODevice::ReadOnly))
        throw FtpError(Kind::LocalFile, QStringLiteral("Cannot read %1: %2").arg(localPath, file.errorString()));
    ensureType();
    const bool ascii = m_wantedType == TransferType::Ascii;
    DataChannel channel = prepareData();
    bool finished = false;
    Socket data = startTransfer(channel, "STOR", remoteName, "file name", remoteName, &finished);
    if (finished)
        return;
    qint64 sent = 0;
    bool lastWasCr = false;
    Reply reply;
    try {
        // The pace counts what the server took, not what the kernel buffered.
        PaceGuard pace(settings.minimumPace);
        pace.follow([&data] { return data.acknowledgedBytes(); });
        QByteArray chunk(ChunkSize, Qt::Uninitialized);
        for (;;) {
            const qint64 n = file.read(chunk.data(), ChunkSize);
            if (n < 0)
                throw FtpError(Kind::LocalFile,
                               QStringLiteral("Cannot read %1: %2").arg(localPath, file.errorString()));
            if (n == 0)
                break;
            if (ascii) {
                data.sendAll(toNetworkLineEnds(chunk.left(n), &lastWasCr), settings.readTimeoutMs, m_waker, &pace);
            } else {
                data.sendAll(chunk.constData(), std::size_t(n), settings.readTimeoutMs, m_waker, &pace);
            }
            sent += n;
            if (progress)
                progress(sent);
        }
        // The data connection stays open until the server has answered, so
        // an abort meanwhile can still reset it.
        data.shutdownWrite();
        drain(data, pace);
        reply = receiveReply();
        while (reply.preliminary())
            reply = receiveReply();
    } catch (const FtpError &error) {
        abandonTransfer(data, remoteName, error, true);
    }
    data.close();
    if (reply.positive())
        return;
    // The server took the file up and then gave up on it (a full disk, a
    // quota): what it kept of it would pass for the whole file.
    const FtpError refusal(reply);
    const QString notDeleted = deletePart(remoteName);
    throw notDeleted.isEmpty() ? refusal : refusal.withPartLeft(remoteName, notDeleted);
}

QString FtpClient::deletePart(const QString &remoteName)
{
    try {
        const Reply reply = command("DELE", remoteName, "file name");
        if (reply.positive())
            return {};
        return QStringLiteral("DELE was refused: ") + oneLine(reply);
    } catch (const FtpError &error) {
        return QStringLiteral("DELE could not be sent: ") + error.headline();
    }
}

} // namespace ftp
