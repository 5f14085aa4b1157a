#pragma once

#include <QImage>
#include <QTemporaryFile>

#include <map>
#include <memory>
#include <mutex>

namespace generate {

// The reductions the render pass keeps for the index pages' thumbnails, laid aside in a temporary
// file until the page writer takes them, so an album of any size holds none of them in memory. A
// reduction that cannot be laid aside is dropped: the page writer then decodes its photo again.
class KeptThumbnails
{
public:
    // Lays picture (Format_RGB32) aside for the photo at index; called from the pool's threads.
    void keep(int index, const QImage &picture);
    // The picture laid aside for index, or a null one; each is given once.
    QImage take(int index);

private:
    struct Place
    {
        qint64 offset = 0;
        QSize size;
    };
    std::mutex m_lock;
    std::unique_ptr<QTemporaryFile> m_file;
    bool m_broken = false;
    std::map<int, Place> m_places;
};

} // namespace generate
