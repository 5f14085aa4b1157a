#pragma once

#include <QImage>
#include <QTemporaryFile>

#include <map>
#include <memory>
#include <mutex>

namespace generate {

// What the render pass keeps for the index pages' thumbnails, laid aside in a temporary file until
// the page writer takes it, so an album of any size holds none of it in memory: a photo's reduction,
// or the thumbnail file made from it on the pool. What cannot be laid aside is dropped: the page
// writer then decodes its photo again.
class KeptThumbnails
{
public:
    // Lays picture (Format_RGB32) aside for the photo at index; called from the pool's threads.
    void keep(int index, const QImage &picture);
    // Lays the bytes of a thumbnail file aside for the photo at index, in place of its reduction.
    void keepFile(int index, const QByteArray &file);
    // The picture laid aside for index, or a null one; each is given once.
    QImage take(int index);
    // The file laid aside for index, or an empty one; each is given once.
    QByteArray takeFile(int index);

private:
    struct Place
    {
        qint64 offset = 0;
        QSize size;           // a picture's
        qint64 fileSize = -1; // a file's
    };
    // Appends the pieces under one place for index, under the lock.
    template <typename Write>
    void append(int index, Place place, Write write);
    // Takes index's place when it holds what wants asks for, under the lock.
    template <typename Wants>
    bool takePlace(int index, Place *place, Wants wants);
    std::mutex m_lock;
    std::unique_ptr<QTemporaryFile> m_file;
    bool m_broken = false;
    std::map<int, Place> m_places;
};

} // namespace generate
