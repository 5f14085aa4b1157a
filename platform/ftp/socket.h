#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>

#include <sys/socket.h>

namespace ftp {

// A flag another thread raises to interrupt every wait of the sockets that
// watch it. Once raised it stays raised.
class Waker
{
public:
    Waker();
    ~Waker();
    Waker(const Waker &) = delete;
    Waker &operator=(const Waker &) = delete;

    void wake() noexcept;
    bool woken() const noexcept;
    int fd() const noexcept { return m_fd; }

private:
    int m_fd = -1;
};

// A socket address with its length.
struct SocketAddress
{
    sockaddr_storage storage{};
    socklen_t length = 0;

    int family() const { return storage.ss_family; }
    int port() const;
    void setPort(int port);
    // The numeric host: "127.0.0.1", "::1".
    QString host() const;
    bool sameHost(const SocketAddress &other) const;
};

// The least a transfer must move: fewer than bytesPerSecond on average over
// a window of windowMs breaks it off, however often a little arrives.
struct MinimumPace
{
    qint64 bytesPerSecond = 1024;
    int windowMs = 60000;
};

// Watches one transfer against a MinimumPace over a window that slides:
// whenever the last windowMs moved too little, the transfer is broken off.
// A burst at the start (what the kernels took into their buffers at once)
// therefore carries the transfer through no more than one window.
class PaceGuard
{
public:
    using Clock = std::chrono::steady_clock;

    explicit PaceGuard(const MinimumPace &pace, std::function<Clock::time_point()> now = &Clock::now);

    // Counts bytes moved, then check(). While a source is followed, the
    // count comes from it instead.
    void moved(qint64 bytes);
    // Takes the transfer's progress from source, the bytes moved so far;
    // for a store, what the server has acknowledged, not what was handed to
    // the socket.
    void follow(std::function<qint64()> source);
    // Throws FtpError (Timeout) when the last window moved too little.
    void check();
    // When the next check() is due, so waits wake up to look.
    Clock::time_point nextCheck() const;

private:
    struct Sample
    {
        Clock::time_point at;
        qint64 total;
    };

    MinimumPace m_pace;
    std::function<Clock::time_point()> m_now;
    std::function<qint64()> m_source;
    Clock::time_point m_start;
    qint64 m_total = 0;
    // Progress now and then, spaced a fraction of the window apart, the
    // oldest one at least a window old once there is one.
    std::deque<Sample> m_samples;
};

// A blocking TCP socket whose every wait has a time-out and ends early when
// the waker is raised. Failures throw FtpError (Socket, Timeout, Aborted,
// HostNotFound); "what" names the peer or the step in the message.
class Socket
{
public:
    Socket() = default;
    ~Socket();
    Socket(Socket &&other) noexcept;
    Socket &operator=(Socket &&other) noexcept;
    Socket(const Socket &) = delete;
    Socket &operator=(const Socket &) = delete;

    // Resolves host and connects to the first address that answers.
    static Socket connectTo(const QString &host, int port, int timeoutMs, const Waker &waker);
    static Socket connectTo(const SocketAddress &address, int timeoutMs, const Waker &waker);
    // Listens on address (port 0: any free port) for one connection.
    static Socket listenOn(SocketAddress address);

    // Waits for one connection on a listening socket.
    Socket accept(int timeoutMs, const Waker &waker) const;

    // With a pace guard, a transfer that moves too little is broken off too.
    void sendAll(const char *data, std::size_t size, int timeoutMs, const Waker &waker,
                 PaceGuard *pace = nullptr) const;
    void sendAll(const QByteArray &data, int timeoutMs, const Waker &waker, PaceGuard *pace = nullptr) const
    {
        sendAll(data.constData(), std::size_t(data.size()), timeoutMs, waker, pace);
    }
    // Up to size bytes; 0 at the end of the stream.
    std::size_t receive(char *data, std::size_t size, int timeoutMs, const Waker &waker,
                        PaceGuard *pace = nullptr) const;
    // True when there is something to read (or the end of the stream) within
    // timeoutMs, false when not; throws only when the waker is raised.
    bool readable(int timeoutMs, const Waker &waker) const;
    // Bytes handed to the socket that the peer has not yet acknowledged.
    qint64 unsentBytes() const noexcept;
    // Bytes sent that the peer has acknowledged: what it took.
    qint64 acknowledgedBytes() const noexcept;

    SocketAddress localAddress() const;
    SocketAddress peerAddress() const;

    void shutdownWrite() const noexcept;
    void close() noexcept;
    // Closes with a reset: what the peer has not yet taken is dropped, and
    // the peer learns at once that the transfer is broken off.
    void resetClose() noexcept;
    bool isOpen() const noexcept { return m_fd >= 0; }

private:
    explicit Socket(int fd) : m_fd(fd) {}
    // Waits for events on the socket; throws on time-out or wake.
    void waitFor(short events, int timeoutMs, const Waker &waker, const char *step, PaceGuard *pace = nullptr) const;

    int m_fd = -1;
    mutable qint64 m_handed = 0; // bytes handed to the kernel by sendAll
};

} // namespace ftp
