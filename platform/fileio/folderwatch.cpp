/*
 * Gathers the names of one folder's entries that inotify reports changed, and emits them together
 * once events pause. The constructor opens a nonblocking inotify descriptor and a socket notifier
 * that calls readEvents whenever it is readable. watch replaces the single watch. readEvents
 * parses queued events into the shared m_changed set and restarts the single-shot timer, whose
 * timeout empties the set into one filesChanged signal. stop drops the watch, the pending names
 * and the timer together.
 */
#include "platform/fileio/folderwatch.h"

#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <cstring>

namespace fileio {

FolderWatch::FolderWatch(QObject *parent) : QObject(parent), m_settle(new QTimer(this))
{
    m_settle->setSingleShot(true);
    // Each batch of events restarts this interval, so a burst of writes is reported 150 ms after
    // its last event.
    m_settle->setInterval(150);
    connect(m_settle, &QTimer::timeout, this, [this] {
        // The set is copied out and cleared before the emit, so the next batch starts empty.
        const QStringList names(m_changed.begin(), m_changed.end());
        m_changed.clear();
        if (!names.isEmpty())
            emit filesChanged(names);
    });
    m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // When inotify cannot be had, m_fd stays negative, no notifier is made and watch does nothing.
    if (m_fd >= 0) {
        m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, [this] { readEvents(); });
    }
}

FolderWatch::~FolderWatch()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void FolderWatch::stop()
{
    if (m_watch >= 0)
        inotify_rm_watch(m_fd, m_watch);
    m_watch = -1;
    m_changed.clear();
    m_settle->stop();
}

void FolderWatch::watch(const QString &folder)
{
    if (m_fd < 0)
        return;
    stop();
    if (folder.isEmpty())
        return;
    // Without a watch (the user's limit reached) the list still shows what the file-system model hears.
    m_watch = inotify_add_watch(m_fd, QFile::encodeName(folder).constData(),
                                IN_ONLYDIR | IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_CREATE | IN_DELETE
                                    | IN_MOVED_FROM | IN_MOVED_TO);
}

void FolderWatch::readEvents()
{
    alignas(inotify_event) std::array<char, 16384> buffer;
    for (;;) {
        // The descriptor is nonblocking, so once the queue is drained read returns -1 and the loop
        // ends; an error ends it the same way.
        const ssize_t length = ::read(m_fd, buffer.data(), buffer.size());
        if (length <= 0)
            break;
        // Each record is the fixed header plus len bytes of name: for a record at 0 with a header
        // of h bytes and len 32, the next starts at h + 32.
        for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= length;) {
            inotify_event event;
            std::memcpy(&event, buffer.data() + at, sizeof event);
            const ssize_t next = at + ssize_t(sizeof(inotify_event)) + ssize_t(event.len);
            // A record that runs past what was read is dropped rather than read beyond the buffer.
            if (next > length)
                break;
            // Events of a folder watched before are still in the queue after a change of folder.
            if (event.wd == m_watch && event.len > 0) {
                const char *name = buffer.data() + at + sizeof(inotify_event);
                // The name is padded with NULs up to len, so strnlen keeps only the name itself.
                m_changed.insert(QFile::decodeName(QByteArray(name, int(strnlen(name, event.len)))));
            }
            at = next;
        }
    }
    if (!m_changed.isEmpty())
        m_settle->start();
}

} // namespace fileio
