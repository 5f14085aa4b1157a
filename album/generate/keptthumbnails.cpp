/*
 * Lays render-pass results aside in one temporary file and hands each back once. keep and keepFile
 * append raw RGB32 rows or encoded bytes through append, which records an offset per index. take
 * and takeFile find that record through takePlace, erase it, seek and read it back. One mutex
 * guards the file, the map and the broken flag; after a failed open or write, later pieces are
 * dropped.
 */
#include "album/generate/keptthumbnails.h"

#include <QDir>

namespace generate {

template <typename Write>
void KeptThumbnails::append(int index, Place place, Write write)
{
    std::lock_guard lock(m_lock);
    if (m_broken)
        return;
    if (!m_file) {
        // The file is opened only on the first keep, so an album that keeps nothing makes no file.
        m_file = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/pixoria-thumbnails-XXXXXX"));
        if (!m_file->open()) {
            m_broken = true;
            return;
        }
    }
    // Each piece goes at the current end: after a 100 x 80 picture at offset 0 (32000 bytes), the
    // next starts at 32000.
    place.offset = m_file->size();
    if (m_file->seek(place.offset) && write(*m_file))
        m_places[index] = place;
    else
        m_broken = true; // a full disk: what is not laid aside is decoded again
}

template <typename Wants>
bool KeptThumbnails::takePlace(int index, Place *place, Wants wants)
{
    const auto found = m_places.find(index);
    if (found == m_places.end() || !wants(found->second))
        return false;
    *place = found->second;
    // The place is erased before the read, so a failed read still leaves nothing for a second
    // take.
    m_places.erase(found);
    return m_file->seek(place->offset);
}

void KeptThumbnails::keep(int index, const QImage &picture)
{
    if (picture.isNull() || picture.format() != QImage::Format_RGB32)
        return;
    append(index, Place{.size = picture.size()}, [&](QTemporaryFile &file) {
        // Rows are written unpadded, width * 4 bytes each, as take reads them back.
        const qint64 row = qint64(picture.width()) * 4;
        for (int y = 0; y < picture.height(); ++y)
            if (file.write(reinterpret_cast<const char *>(picture.constScanLine(y)), row) != row)
                return false;
        return true;
    });
}

void KeptThumbnails::keepFile(int index, const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    append(index, Place{.fileSize = bytes.size()},
           [&](QTemporaryFile &file) { return file.write(bytes) == bytes.size(); });
}

QImage KeptThumbnails::take(int index)
{
    std::lock_guard lock(m_lock);
    Place p;
    // A picture's place keeps fileSize at -1, so this check keeps take from reading a file's bytes
    // as pixels.
    if (!takePlace(index, &p, [](const Place &place) { return place.fileSize < 0; }))
        return {};
    QImage picture(p.size, QImage::Format_RGB32);
    const qint64 row = qint64(p.size.width()) * 4;
    if (picture.isNull())
        return {};
    for (int y = 0; y < picture.height(); ++y) {
        if (m_file->read(reinterpret_cast<char *>(picture.scanLine(y)), row) != row)
            return {};
    }
    return picture;
}

QByteArray KeptThumbnails::takeFile(int index)
{
    std::lock_guard lock(m_lock);
    Place p;
    if (!takePlace(index, &p, [](const Place &place) { return place.fileSize >= 0; }))
        return {};
    QByteArray bytes = m_file->read(p.fileSize);
    return bytes.size() == p.fileSize ? bytes : QByteArray();
}

} // namespace generate
