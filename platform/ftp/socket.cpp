/*
 * Wraps non-blocking TCP sockets so that every wait is a poll() bounded by a deadline, an optional
 * PaceGuard and a Waker's eventfd, and every failure becomes an FtpError with a readable message.
 * waitFor is the one waiting point: connecting, accepting, sendAll, receive and readable all pass
 * through it, so an abort or a stalled transfer ends any of them. PaceGuard keeps a sliding series
 * of progress samples fed by moved() or a followed source, and check() throws once a whole window
 * has moved too little. Socket owns its descriptor and counts the bytes handed to the kernel,
 * which acknowledgedBytes weighs against the kernel's unsent queue.
 */
#include "platform/ftp/socket.h"

#include "platform/ftp/ftperror.h"

#include <cerrno>
#include <chrono>
#include <cstring>

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/sockios.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace ftp {

namespace {

using Kind = FtpError::Kind;
using Clock = std::chrono::steady_clock;

QString systemError(int code)
{
    // strerror's text is in the locale's encoding, hence fromLocal8Bit.
    return QString::fromLocal8Bit(std::strerror(code));
}

[[noreturn]] void throwSocketError(const QString &step, int code)
{
    throw FtpError(Kind::Socket, QStringLiteral("%1: %2").arg(step, systemError(code)));
}

QString seconds(int timeoutMs)
{
    // Whole seconds print without a fraction: 30000 gives "30", 2500 gives "2.5".
    return timeoutMs % 1000 == 0 ? QString::number(timeoutMs / 1000) : QString::number(timeoutMs / 1000.0, 'f', 1);
}

void setNonBlocking(int fd)
{
    // F_SETFL replaces all status flags, so the current ones are read first and O_NONBLOCK is
    // added to them.
    const int flags = ::fcntl(fd, F_GETFL, 0);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

int newSocket(int family)
{
    // Non-blocking from the start, so connect returns EINPROGRESS and every wait goes through
    // poll; CLOEXEC keeps the descriptor out of child processes.
    const int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        throwSocketError(QStringLiteral("Cannot open a socket"), errno);
    return fd;
}

QString peerText(const SocketAddress &address)
{
    const QString host = address.host();
    return (address.family() == AF_INET6 ? QLatin1Char('[') + host + QLatin1Char(']') : host) + QLatin1Char(':')
           + QString::number(address.port());
}

QString amountText(qint64 bytes)
{
    // Exact multiples of 1024 read as kilobytes: 1024 gives "1 KB", 2048 "2 KB", 1000 "1000
    // bytes".
    return bytes % 1024 == 0 ? QStringLiteral("%1 KB").arg(bytes / 1024) : QStringLiteral("%1 bytes").arg(bytes);
}

} // namespace

// PaceGuard

namespace {

// Samples are kept this many to a window, and waits wake up as often.
constexpr int SamplesPerWindow = 16;

} // namespace

// The clock is a parameter so time can be driven from outside; the first sample, at the start with
// a total of 0, is the baseline every later check measures from.
PaceGuard::PaceGuard(const MinimumPace &pace, std::function<Clock::time_point()> now)
    : m_pace(pace), m_now(std::move(now)), m_start(m_now())
{
    m_samples.push_back({m_start, 0});
}

void PaceGuard::follow(std::function<qint64()> source)
{
    // From now on moved() no longer adds to the count; check() reads the source instead.
    m_source = std::move(source);
}

void PaceGuard::moved(qint64 bytes)
{
    // With a source followed, the bytes passed in are not counted, because the source's figure
    // replaces the total in check().
    if (!m_source)
        m_total += bytes;
    check();
}

Clock::time_point PaceGuard::nextCheck() const
{
    // Waits wake every sixteenth of the window, at least 1 ms: a 60000 ms window gives 3750 ms; a
    // window under 16 ms gives 1 ms.
    return m_now() + std::chrono::milliseconds(std::max(m_pace.windowMs / SamplesPerWindow, 1));
}

void PaceGuard::check()
{
    const auto now = m_now();
    if (m_source)
        m_total = std::max(m_total, m_source());
    const auto window = std::chrono::milliseconds(m_pace.windowMs);
    // A new sample is taken only once a sixteenth of the window has passed since the last, so the
    // deque stays small however often check() runs.
    if (now - m_samples.back().at >= window / SamplesPerWindow)
        m_samples.push_back({now, m_total});
    // The oldest sample that still spans a whole window up to now.
    while (m_samples.size() > 1 && now - m_samples[1].at >= window)
        m_samples.pop_front();
    const Sample &from = m_samples.front();
    // Nothing is judged until the front sample is a full window old, so a transfer is never broken
    // off within its first window.
    if (now - from.at < window)
        return;
    const auto spanMs = std::chrono::duration_cast<std::chrono::milliseconds>(now - from.at).count();
    // The average is compared without dividing: at 1024 bytes a second over a span of 60000 ms the
    // right side is 61,440,000, so fewer than 61,440 bytes moved since the front sample breaks the
    // transfer off.
    if ((m_total - from.total) * 1000 < m_pace.bytesPerSecond * spanMs)
        throw FtpError(Kind::Timeout,
                       QStringLiteral("The transfer moved less than %1 a second for %2 %3; it was broken off")
                           .arg(amountText(m_pace.bytesPerSecond), seconds(m_pace.windowMs),
                                m_pace.windowMs == 1000 ? QStringLiteral("second") : QStringLiteral("seconds")));
}

// Waker

Waker::Waker() : m_fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

Waker::~Waker()
{
    // eventfd may have failed in the constructor, leaving -1, which must not be closed.
    if (m_fd >= 0)
        ::close(m_fd);
}

void Waker::wake() noexcept
{
    const std::uint64_t one = 1;
    // Adds one to the eventfd counter, which makes the descriptor readable; nothing in this file
    // reads the counter back, so it stays readable.
    [[maybe_unused]] const auto written = ::write(m_fd, &one, sizeof one);
}

bool Waker::woken() const noexcept
{
    // A zero time-out makes this a check that never blocks.
    pollfd p{m_fd, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0;
}

// SocketAddress

int SocketAddress::port() const
{
    // The port is stored in network byte order; families other than IPv4 and IPv6 report port 0.
    if (family() == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in &>(storage).sin_port);
    if (family() == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6 &>(storage).sin6_port);
    return 0;
}

void SocketAddress::setPort(int port)
{
    // On any other family the call does nothing.
    if (family() == AF_INET)
        reinterpret_cast<sockaddr_in &>(storage).sin_port = htons(std::uint16_t(port));
    else if (family() == AF_INET6)
        reinterpret_cast<sockaddr_in6 &>(storage).sin6_port = htons(std::uint16_t(port));
}

QString SocketAddress::host() const
{
    // Zero-filled, so an unknown family yields an empty string.
    char text[INET6_ADDRSTRLEN] = {};
    if (family() == AF_INET)
        ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in &>(storage).sin_addr, text, sizeof text);
    else if (family() == AF_INET6)
        ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6 &>(storage).sin6_addr, text, sizeof text);
    return QString::fromLatin1(text);
}

bool SocketAddress::sameHost(const SocketAddress &other) const
{
    // Ports are ignored; only the family and the numeric address text are compared.
    return family() == other.family() && host() == other.host();
}

// Socket

Socket::~Socket()
{
    close();
}

Socket::Socket(Socket &&other) noexcept : m_fd(other.m_fd), m_handed(other.m_handed)
{
    // The source is left at -1 so its destructor closes nothing.
    other.m_fd = -1;
    other.m_handed = 0;
}

Socket &Socket::operator=(Socket &&other) noexcept
{
    // Without this test close() would shut the very descriptor about to be kept.
    if (this != &other) {
        close();
        m_fd = other.m_fd;
        m_handed = other.m_handed;
        other.m_fd = -1;
        other.m_handed = 0;
    }
    return *this;
}

void Socket::close() noexcept
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    // The handed count belongs to the closed descriptor, so it starts again at zero.
    m_handed = 0;
}

void Socket::shutdownWrite() const noexcept
{
    // Sends the end of the stream while the read side keeps working.
    if (m_fd >= 0)
        ::shutdown(m_fd, SHUT_WR);
}

void Socket::resetClose() noexcept
{
    if (m_fd >= 0) {
        // Lingering on with a zero time makes the close that follows drop queued data and send a
        // reset instead of an orderly end.
        const linger reset{1, 0};
        ::setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    }
    close();
}

qint64 Socket::unsentBytes() const noexcept
{
    int n = 0;
    // SIOCOUTQ reports the bytes still in the send queue, those not yet acknowledged; a closed
    // socket or a failed call counts as 0.
    if (m_fd < 0 || ::ioctl(m_fd, SIOCOUTQ, &n) != 0)
        return 0;
    return n;
}

// For example 10000 bytes handed with 2500 still queued gives 7500; the result is clamped at 0 in
// case the queue counts more than was handed.
qint64 Socket::acknowledgedBytes() const noexcept
{
    // Once the write side is shut down the end-of-data mark is queued too.
    return std::max<qint64>(m_handed - unsentBytes(), 0);
}

bool Socket::readable(int timeoutMs, const Waker &waker) const
{
    try {
        // The step text is only used in the time-out message, which is caught below.
        waitFor(POLLIN, timeoutMs, waker, "");
        return true;
    } catch (const FtpError &error) {
        // Only a time-out turns into false; aborts and socket errors still propagate.
        if (error.kind() == Kind::Timeout)
            return false;
        throw;
    }
}

void Socket::waitFor(short events, int timeoutMs, const Waker &waker, const char *step, PaceGuard *pace) const
{
    // The deadline is fixed once, so loops caused by pace wake-ups or EINTR never extend the
    // time-out.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // A waker raised before the wait ends it without polling at all.
        if (waker.woken())
            throw FtpError(Kind::Aborted, QStringLiteral("Aborted"));
        if (pace)
            pace->check();
        // With a pace guard, poll returns by the next check time at the latest, so check() runs
        // even while nothing arrives.
        const auto until = pace ? std::min(deadline, pace->nextCheck()) : deadline;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        // Reaching a pace checkpoint only loops back to check(); only reaching the deadline throws
        // a time-out.
        if (left <= 0 && until == deadline)
            throw FtpError(
                Kind::Timeout,
                QStringLiteral("Timed out %1 after %2 seconds").arg(QLatin1String(step), seconds(timeoutMs)));
        pollfd p[2] = {{m_fd, events, 0}, {waker.fd(), POLLIN, 0}};
        // A point already passed gives a negative time left, clamped to 0 so poll just looks and
        // returns.
        const int n = ::poll(p, 2, int(std::max<qint64>(left, 0)));
        // EINTR loops back and the time left is worked out again from the deadline.
        if (n < 0 && errno != EINTR)
            throwSocketError(QStringLiteral("Waiting on the connection failed"), errno);
        // The waker is tested before the socket, so an abort wins when both are ready.
        if (n > 0 && p[1].revents)
            throw FtpError(Kind::Aborted, QStringLiteral("Aborted"));
        // Any event counts, POLLERR and POLLHUP included; the send, recv or SO_ERROR that follows
        // reports the failure.
        if (n > 0 && p[0].revents)
            return;
    }
}

Socket Socket::connectTo(const QString &host, int port, int timeoutMs, const Waker &waker)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // AF_UNSPEC returns both IPv4 and IPv6 addresses; AI_ADDRCONFIG keeps only families this
    // machine has an address for.
    hints.ai_flags = AI_ADDRCONFIG;
    addrinfo *found = nullptr;
    const QByteArray name = host.toUtf8();
    const QByteArray service = QByteArray::number(port);
    const int rc = ::getaddrinfo(name.constData(), service.constData(), &hints, &found);
    if (rc != 0)
        throw FtpError(Kind::HostNotFound,
                       QStringLiteral("Host not found: %1 (%2)").arg(host, QString::fromLocal8Bit(::gai_strerror(rc))));
    // The message used when no address comes back; otherwise each failure replaces it, so the last
    // address's error is reported.
    FtpError last(Kind::Socket, QStringLiteral("No address to connect to for %1").arg(host));
    for (addrinfo *a = found; a; a = a->ai_next) {
        SocketAddress address;
        std::memcpy(&address.storage, a->ai_addr, a->ai_addrlen);
        address.length = a->ai_addrlen;
        try {
            Socket s = connectTo(address, timeoutMs, waker);
            ::freeaddrinfo(found);
            return s;
        } catch (const FtpError &error) {
            // An abort stops the search; any other failure moves on to the next address.
            if (error.kind() == Kind::Aborted) {
                ::freeaddrinfo(found);
                throw;
            }
            last = error;
        }
    }
    ::freeaddrinfo(found);
    throw last;
}

Socket Socket::connectTo(const SocketAddress &address, int timeoutMs, const Waker &waker)
{
    // The Socket owns the descriptor at once, so any throw below closes it through the destructor.
    Socket s(newSocket(address.family()));
    const QString peer = peerText(address);
    if (::connect(s.m_fd, reinterpret_cast<const sockaddr *>(&address.storage), address.length) != 0) {
        if (errno != EINPROGRESS)
            throwSocketError(QStringLiteral("Cannot connect to %1").arg(peer), errno);
        const QByteArray step = QStringLiteral("connecting to %1").arg(peer).toUtf8();
        // The socket turns writable once the connect attempt ends either way; SO_ERROR then tells
        // success from failure.
        s.waitFor(POLLOUT, timeoutMs, waker, step.constData());
        int error = 0;
        socklen_t length = sizeof error;
        ::getsockopt(s.m_fd, SOL_SOCKET, SO_ERROR, &error, &length);
        if (error != 0)
            throwSocketError(QStringLiteral("Cannot connect to %1").arg(peer), error);
    }
    // TCP_NODELAY sends small writes at once instead of holding them back to merge them.
    const int one = 1;
    ::setsockopt(s.m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return s;
}

Socket Socket::listenOn(SocketAddress address)
{
    Socket s(newSocket(address.family()));
    // Port 0 lets the kernel pick a free port on the given host; localAddress() tells which one.
    address.setPort(0);
    if (::bind(s.m_fd, reinterpret_cast<const sockaddr *>(&address.storage), address.length) != 0)
        throwSocketError(QStringLiteral("Cannot open a port for the data connection"), errno);
    // A backlog of 1, since one connection is expected.
    if (::listen(s.m_fd, 1) != 0)
        throwSocketError(QStringLiteral("Cannot listen for the data connection"), errno);
    return s;
}

Socket Socket::accept(int timeoutMs, const Waker &waker) const
{
    waitFor(POLLIN, timeoutMs, waker, "waiting for the server's data connection");
    const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
        throwSocketError(QStringLiteral("The data connection failed"), errno);
    // On Linux the accepted socket does not take O_NONBLOCK from the listener, so it is set here.
    setNonBlocking(fd);
    return Socket(fd);
}

void Socket::sendAll(const char *data, std::size_t size, int timeoutMs, const Waker &waker, PaceGuard *pace) const
{
    while (size > 0) {
        waitFor(POLLOUT, timeoutMs, waker, "sending to the server", pace);
        // MSG_NOSIGNAL makes a broken connection fail with EPIPE instead of raising SIGPIPE.
        const ssize_t n = ::send(m_fd, data, size, MSG_NOSIGNAL);
        if (n < 0) {
            // A readiness report that turns out false goes back to waitFor, which keeps the same
            // time-out per wait.
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                continue;
            throwSocketError(QStringLiteral("Sending to the server failed"), errno);
        }
        data += n;
        size -= std::size_t(n);
        // m_handed is mutable so this const method can count; acknowledgedBytes builds on it.
        m_handed += n;
        // With a followed source this count is ignored, but the check still runs.
        if (pace)
            pace->moved(n);
    }
}

std::size_t Socket::receive(char *data, std::size_t size, int timeoutMs, const Waker &waker, PaceGuard *pace) const
{
    for (;;) {
        waitFor(POLLIN, timeoutMs, waker, "waiting for the server", pace);
        const ssize_t n = ::recv(m_fd, data, size, 0);
        if (n >= 0) {
            // 0 is the end of the stream and is not reported as progress.
            if (pace && n > 0)
                pace->moved(n);
            return std::size_t(n);
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
            continue;
        throwSocketError(QStringLiteral("Receiving from the server failed"), errno);
    }
}

SocketAddress Socket::localAddress() const
{
    SocketAddress a;
    // The length goes in as the capacity and comes back as the real size; on failure the storage
    // stays zeroed, so family() is 0, port() 0 and host() empty.
    a.length = sizeof a.storage;
    ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&a.storage), &a.length);
    return a;
}

SocketAddress Socket::peerAddress() const
{
    SocketAddress a;
    // Same as localAddress: capacity in, real size out, zeroed storage when the call fails.
    a.length = sizeof a.storage;
    ::getpeername(m_fd, reinterpret_cast<sockaddr *>(&a.storage), &a.length);
    return a;
}

} // namespace ftp
