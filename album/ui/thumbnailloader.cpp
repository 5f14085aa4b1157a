#include "album/ui/thumbnailloader.h"

#include "platform/picture/pictureloader.h"

#include <QDateTime>
#include <QFileInfo>
#include <QThread>
#include <QRunnable>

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

ThumbnailLoader::ThumbnailLoader(QObject *parent) : QObject(parent), m_cache(400)
{
    // Leave a core to the GUI thread.
    m_pool.setMaxThreadCount(qMax(1, QThread::idealThreadCount() - 1));
}

ThumbnailLoader::~ThumbnailLoader()
{
    m_pool.clear();
    m_pool.waitForDone();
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
    m_pool.start([this, key, path] {
        const QImage image = decodeThumbnail(path);
        // The destructor waits for the workers, so this object is still alive here.
        QMetaObject::invokeMethod(
            this, [this, key, path, image] { finished(key, path, image); }, Qt::QueuedConnection);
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
    m_pool.clear();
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
