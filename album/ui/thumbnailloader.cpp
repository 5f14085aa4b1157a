#include "album/ui/thumbnailloader.h"

#include "platform/core/memory.h"
#include "platform/picture/pictureloader.h"

#include <QDateTime>
#include <QFileInfo>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>

namespace albumui {

// The decodes started on the shared pool: those that had not begun at the last
// cancel start as no-ops, and the loader waits for its running ones when it goes.
struct ThumbnailLoader::Tasks
{
    std::atomic<int> epoch{0};
    std::mutex lock;
    std::condition_variable idle;
    int queued = 0;
};

ThumbnailLoader::ThumbnailLoader(QObject *parent, int decodesAtOnce)
    : QObject(parent), m_tasks(std::make_shared<Tasks>()), m_cache(CachedThumbnails),
      // A progressive camera photo holds its whole coefficient buffer while it is decoded, even
      // at an eighth of its size: a few at a time keep that bounded.
      m_decodesAtOnce(decodesAtOnce > 0 ? decodesAtOnce : std::clamp(QThread::idealThreadCount() / 2, 1, 2))
{
}

ThumbnailLoader::~ThumbnailLoader()
{
    ++m_tasks->epoch;
    std::unique_lock lock(m_tasks->lock);
    m_tasks->idle.wait(lock, [this] { return m_tasks->queued == 0; });
}

QImage ThumbnailLoader::decodeThumbnail(const QString &path)
{
    try {
        // A scaled decode reads an eighth of a camera picture's pixels.
        QImage image = picture::LoadPictureForSize(path, QSize(Side, Side));
        if (image.width() > Side || image.height() > Side)
            image = image.scaled(Side, Side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        return image;
    } catch (...) {
        return {};
    }
}

QPixmap ThumbnailLoader::thumbnail(const QString &path, qint64 size, const QDateTime &modified)
{
    return thumbnail(path, QString::number(size) + QLatin1Char('|') + QString::number(modified.toMSecsSinceEpoch()));
}

QPixmap ThumbnailLoader::thumbnail(const QString &path, const QString &version)
{
    const QString key = path + QLatin1Char('|') + version;
    if (const QPixmap *cached = m_cache.object(key))
        return *cached;
    if (m_running.contains(key) || m_failed.contains(key))
        return {};
    // Asked for again: it is in view now, so it goes to the front of the line.
    const auto waiting = std::find_if(m_waiting.begin(), m_waiting.end(),
                                      [&key](const Request &request) { return request.key == key; });
    if (waiting != m_waiting.end())
        m_waiting.erase(waiting);
    m_waiting.push_back({key, path});
    if (m_waiting.size() > size_t(WaitingRequests))
        m_waiting.pop_front();
    dispatch();
    return {};
}

void ThumbnailLoader::dispatch()
{
    while (!m_waiting.empty() && int(m_running.size()) < m_decodesAtOnce) {
        const Request request = m_waiting.back();
        m_waiting.pop_back();
        m_running.insert(request.key);
        {
            const std::lock_guard lock(m_tasks->lock);
            ++m_tasks->queued;
        }
        QThreadPool::globalInstance()->start([this, tasks = m_tasks, epoch = m_tasks->epoch.load(), key = request.key,
                                              path = request.path] {
            const bool current = tasks->epoch == epoch;
            const QImage image = current ? decodeThumbnail(path) : QImage();
            // The destructor waits for the workers, so this object is still alive here.
            QMetaObject::invokeMethod(
                this, [this, key, path, image, current] { finished(key, path, image, current); }, Qt::QueuedConnection);
            const std::lock_guard lock(tasks->lock);
            if (--tasks->queued == 0)
                tasks->idle.notify_all();
        });
    }
}

void ThumbnailLoader::finished(const QString &key, const QString &path, const QImage &image, bool decoded)
{
    m_running.remove(key);
    if (decoded && image.isNull())
        m_failed.insert(key);
    else if (decoded)
        m_cache.insert(key, new QPixmap(QPixmap::fromImage(image)));
    // Also for a decode dropped by a cancel: a list that shows the file again asks anew.
    emit thumbnailReady(path);
    dispatch();
    releaseMemoryWhenIdle();
}

void ThumbnailLoader::releaseMemoryWhenIdle()
{
    // The decoders' large buffers stay with the heap for the next allocation; after a scroll
    // through a large folder that would stay held.
    if (pending() == 0)
        core::releaseFreedMemory();
}

void ThumbnailLoader::cancelPending()
{
    ++m_tasks->epoch;
    m_waiting.clear();
}

void ThumbnailLoader::clear()
{
    cancelPending();
    m_cache.clear();
    m_failed.clear();
}

} // namespace albumui
