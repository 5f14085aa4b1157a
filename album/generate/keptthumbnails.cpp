#include "album/generate/keptthumbnails.h"

#include <QDir>

namespace generate {

void KeptThumbnails::keep(int index, const QImage &picture)
{
    if (picture.isNull() || picture.format() != QImage::Format_RGB32)
        return;
    std::lock_guard lock(m_lock);
    if (m_broken)
        return;
    if (!m_file) {
        m_file = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/pixoria-thumbnails-XXXXXX"));
        if (!m_file->open()) {
            m_broken = true;
            return;
        }
    }
    const qint64 offset = m_file->size();
    const qint64 row = qint64(picture.width()) * 4;
    bool written = m_file->seek(offset);
    for (int y = 0; written && y < picture.height(); ++y)
        written = m_file->write(reinterpret_cast<const char *>(picture.constScanLine(y)), row) == row;
    if (written)
        m_places[index] = {offset, picture.size()};
    else
        m_broken = true; // a full disk: what is not laid aside is decoded again
}

QImage KeptThumbnails::take(int index)
{
    std::lock_guard lock(m_lock);
    const auto place = m_places.find(index);
    if (place == m_places.end())
        return {};
    const Place p = place->second;
    m_places.erase(place);
    QImage picture(p.size, QImage::Format_RGB32);
    const qint64 row = qint64(p.size.width()) * 4;
    if (picture.isNull() || !m_file->seek(p.offset))
        return {};
    for (int y = 0; y < picture.height(); ++y) {
        if (m_file->read(reinterpret_cast<char *>(picture.scanLine(y)), row) != row)
            return {};
    }
    return picture;
}

} // namespace generate
