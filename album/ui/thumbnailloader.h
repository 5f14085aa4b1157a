#pragma once

#include <QCache>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QSet>
#include <QString>

#include <deque>
#include <memory>

class QDateTime;

namespace albumui {

// Thumbnails of the file list, decoded by our picture loader on worker
// threads so PSD, PSP, PCX and Targa look as they will in the album. Workers
// only make QImages; pixmaps are built here, on the GUI thread, and kept in a
// small cache keyed by path and the file's version, so a changed file is decoded again.
// The workers are the program's one worker pool, which the generator's render
// pass uses too.
//
// Only what the list shows is worth decoding: the newest requests are served
// first, a few at a time, and requests left behind by a scroll are dropped, so
// a fast scroll through a large folder neither queues a decode of every photo
// it passed nor keeps their memory. What is not in the cache is decoded again
// when it comes back into view.
class ThumbnailLoader : public QObject
{
    Q_OBJECT

public:
    static constexpr int Side = 100;
    // Thumbnails kept (about 40 KB each).
    static constexpr int CachedThumbnails = 240;
    // Requests waiting for a worker; the oldest beyond these have scrolled out of view.
    static constexpr int WaitingRequests = 48;

    // decodesAtOnce: how many pictures are decoded at the same time (0: a
    // share of the pool that leaves room for the rest of the program).
    explicit ThumbnailLoader(QObject *parent = nullptr, int decodesAtOnce = 0);
    ~ThumbnailLoader() override;

    // The thumbnail when it is ready; otherwise a null pixmap, and the decode
    // is asked for unless it is running or has failed before.
    // version: a text that changes whenever the file does.
    QPixmap thumbnail(const QString &path, const QString &version);
    QPixmap thumbnail(const QString &path, qint64 size, const QDateTime &modified);
    // Drops the decodes that have not started (the folder changed).
    void cancelPending();
    void clear();
    // Decodes running or waiting.
    int pending() const { return int(m_waiting.size()) + int(m_running.size()); }

    // The picture scaled to fit Side x Side; a null image when it cannot be read.
    static QImage decodeThumbnail(const QString &path);

signals:
    void thumbnailReady(const QString &path);

private:
    struct Request
    {
        QString key;
        QString path;
    };
    void dispatch();
    void finished(const QString &key, const QString &path, const QImage &image, bool decoded);
    // Gives the memory of finished decodes back to the system once nothing is decoding.
    void releaseMemoryWhenIdle();

    struct Tasks;
    std::shared_ptr<Tasks> m_tasks;
    QCache<QString, QPixmap> m_cache;
    std::deque<Request> m_waiting; // the newest at the back
    QSet<QString> m_running;
    QSet<QString> m_failed;
    int m_decodesAtOnce;
};

} // namespace albumui
