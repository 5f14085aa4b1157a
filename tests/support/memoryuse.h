#pragma once

// How much memory a piece of work makes the test process hold, from the kernel's own count of
// resident pages, so a test can tell a reader that refuses a header early from one that fills
// gigabytes first and fails afterwards.

#include <QByteArray>
#include <QFile>
#include <QtGlobal>

#include <functional>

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

} // namespace testsupport
