#include "album/ui/thumbnailloader.h"

#include "platform/picture/pictureloader.h"

#include <QDateTime>
#include <QFileInfo>
#include <QThreadPool>

#include <atomic>
#include <condition_variable>
#include <mutex>

using namespace core;
using namespace picture;

namespace albumui {

namespace {

QString cacheKey(const QString &path, qint64 size, const QDateTime &modified)
{
    return path + QLatin1Char('|') + QString::number(size) + QLatin1Char('|')
           + QString::number(modified.toMSecsSinceEpoch());
}

} // namespace

// The decodes queued on the shared pool: those queued before the last cancel
// start as no-ops, and the loader waits for its running ones when it goes.
struct ThumbnailLoader::Tasks
{
    std::atomic<int> epoch{0};
    std::mutex lock;
    std::condition_variable idle;
    int queued = 0;
};

ThumbnailLoader::ThumbnailLoader(QObject *parent) : QObject(parent), m_tasks(std::make_shared<Tasks>()), m_cache(400) {}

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
    const QString key = cacheKey(path, size, modified);
    if (const QPixmap *cached = m_cache.object(key))
        return *cached;
    if (m_running.contains(key) || m_failed.contains(key))
        return {};
    m_running.insert(key);
    {
        const std::lock_guard lock(m_tasks->lock);
        ++m_tasks->queued;
    }
    QThreadPool::globalInstance()->start([this, tasks = m_tasks, epoch = m_tasks->epoch.load(), key, path] {
        if (tasks->epoch == epoch) {
            const QImage image = decodeThumbnail(path);
            // The destructor waits for the workers, so this object is still alive here.
            QMetaObject::invokeMethod(
                this, [this, key, path, image] { finished(key, path, image); }, Qt::QueuedConnection);
        }
        const std::lock_guard lock(tasks->lock);
        if (--tasks->queued == 0)
            tasks->idle.notify_all();
    });
    return {};
}

void ThumbnailLoader::finished(const QString &key, const QString &path, const QImage &image)
{
    m_running.remove(key);
    if (image.isNull()) {
        m_failed.insert(key);
    } else {
        auto *pixmap = new QPixmap(QPixmap::fromImage(image));
        m_cache.insert(key, pixmap);
    }
    emit thumbnailReady(path);
}

void ThumbnailLoader::cancelPending()
{
    ++m_tasks->epoch;
    // Decodes that never started may be asked for again.
    m_running.clear();
}

void ThumbnailLoader::clear()
{
    cancelPending();
    m_cache.clear();
    m_failed.clear();
}

} // namespace albumui
