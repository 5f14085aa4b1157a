#pragma once

// How much memory a piece of work makes the test process hold, from the kernel's own count of
// resident pages, so a test can tell a reader that refuses a header early from one that fills
// gigabytes first and fails afterwards.

#include <QByteArray>
#include <QFile>
#include <QtGlobal>

#include <functional>

#include <sys/resource.h>

namespace testsupport {

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM"); 0 when it cannot be read.
inline qint64 processStatusBytes(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

// Whether this build runs under AddressSanitizer, whose shadow memory and quarantine of freed
// blocks make the process hold far more than the code asks for: figures of what it holds say
// nothing about the code then.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool UnderAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool UnderAddressSanitizer = true;
#else
inline constexpr bool UnderAddressSanitizer = false;
#endif
#else
inline constexpr bool UnderAddressSanitizer = false;
#endif

// Bytes by which the process's peak resident size rose while work ran. The peak is reset to the
// present size first where the kernel allows it; elsewhere only a rise above the earlier peak
// counts, which can only make the figure smaller.
inline qint64 peakMemoryGrowth(const std::function<void()> &work)
{
    QFile reset(QStringLiteral("/proc/self/clear_refs"));
    const bool wasReset = reset.open(QIODevice::WriteOnly) && reset.write("5") == 1 && reset.flush();
    reset.close();
    const qint64 before = processStatusBytes(wasReset ? "VmRSS" : "VmHWM");
    work();
    return processStatusBytes("VmHWM") - before;
}

// Holds the process's address space to what it has now plus extra bytes while it lives, so that
// a test of code that once allocated gigabytes fails with an allocation error instead of
// exhausting the machine. Does nothing under AddressSanitizer, whose shadow memory already takes
// more address space than any such ceiling allows.
class AddressSpaceCeiling
{
public:
    explicit AddressSpaceCeiling(qint64 extra)
    {
        if (!UnderAddressSanitizer)
            hold(extra);
    }
    ~AddressSpaceCeiling()
    {
        if (m_held)
            setrlimit(RLIMIT_AS, &m_old);
    }
    AddressSpaceCeiling(const AddressSpaceCeiling &) = delete;
    AddressSpaceCeiling &operator=(const AddressSpaceCeiling &) = delete;

private:
    void hold(qint64 extra)
    {
        const qint64 now = processStatusBytes("VmSize");
        if (now <= 0 || getrlimit(RLIMIT_AS, &m_old) != 0)
            return;
        rlimit ceiling = m_old;
        ceiling.rlim_cur = rlim_t(now + extra);
        if (m_old.rlim_max != RLIM_INFINITY && ceiling.rlim_cur > m_old.rlim_max)
            return;
        m_held = setrlimit(RLIMIT_AS, &ceiling) == 0;
    }

    rlimit m_old{};
    bool m_held = false;
};

} // namespace testsupport
