#pragma once

#include <QCache>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QSet>
#include <QString>

#include <memory>

class QDateTime;

namespace albumui {

// Thumbnails of the file list, decoded by our picture loader on worker
// threads so PSD, PSP, PCX and Targa look as they will in the album. Workers
// only make QImages; pixmaps are built here, on the GUI thread, and kept in a
// small cache keyed by path, size and time, so a changed file is decoded again.
// The workers are the program's one worker pool, which the generator's render
// pass uses too.
class ThumbnailLoader : public QObject
{
    Q_OBJECT

public:
    static constexpr int Side = 100;

    explicit ThumbnailLoader(QObject *parent = nullptr);
    ~ThumbnailLoader() override;

    // The thumbnail when it is ready; otherwise a null pixmap, and the decode
    // is queued unless it is running or has failed before.
    QPixmap thumbnail(const QString &path, qint64 size, const QDateTime &modified);
    // Drops the decodes that have not started (the folder changed).
    void cancelPending();
    void clear();

    // The picture scaled to fit Side x Side; a null image when it cannot be read.
    static QImage decodeThumbnail(const QString &path);

signals:
    void thumbnailReady(const QString &path);

private:
    void finished(const QString &key, const QString &path, const QImage &image);

    struct Tasks;
    std::shared_ptr<Tasks> m_tasks;
    QCache<QString, QPixmap> m_cache;
    QSet<QString> m_running;
    QSet<QString> m_failed;
};

} // namespace albumui
