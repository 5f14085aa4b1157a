/*
 * Stretches a source picture over a rectangle of an RGB32 destination without filtering, writing
 * only the part of that rectangle inside the destination; StretchSource gives the source pixel for
 * each column and row.
 */
#include "album/render/stretchdraw.h"

#include <QImage>
#include <QRect>

#include <vector>

namespace render {

void StretchDraw(QImage &destination, const QRect &target, const QImage &source)
{
    if (target.isEmpty() || source.isNull())
        return;
    if (destination.format() != QImage::Format_RGB32)
        destination = destination.convertToFormat(QImage::Format_RGB32);
    const QImage src = (source.format() == QImage::Format_RGB32 || source.format() == QImage::Format_ARGB32)
                           ? source
                           : source.convertToFormat(QImage::Format_RGB32);
    // Offsets stay measured from target's own corner, so a target that hangs off the destination
    // samples the same source pixels it would if whole.
    const QRect clip = target.intersected(destination.rect());
    if (clip.isEmpty())
        return;
    // Held as long long so that (2 * offset + 1) * sourceLength inside StretchSource does not
    // overflow int.
    const long long sw = src.width(), sh = src.height(), tw = target.width(), th = target.height();
    std::vector<int> columns(static_cast<size_t>(clip.width()));
    // Example: a source 2 wide over 4 columns gives offsets 0 to 3 the columns 2/8, 6/8, 10/8 and
    // 14/8, that is 0, 0, 1 and 1.
    for (int x = clip.left(); x <= clip.right(); ++x)
        columns[static_cast<size_t>(x - clip.left())] = StretchSource(x - target.left(), tw, sw);
    for (int y = clip.top(); y <= clip.bottom(); ++y) {
        const int sy = StretchSource(y - target.top(), th, sh);
        const auto *in = reinterpret_cast<const QRgb *>(src.constScanLine(sy));
        auto *out = reinterpret_cast<QRgb *>(destination.scanLine(y)) + clip.left();
        // Alpha is forced to 255, so an ARGB32 source is drawn opaque by its colour bits.
        for (size_t i = 0; i < columns.size(); ++i)
            out[i] = in[columns[i]] | 0xFF000000u;
    }
}

} // namespace render
