/*
 * Picks the JPEG DCT decode scale from the largest picture to be made: each non-empty size is
 * doubled, and the greatest width and height are handed to the codec.
 */
#include "album/render/decodescale.h"

#include "platform/picture/jpegcodec.h"

namespace render {

int DecodeDenominator(QSize stored, std::initializer_list<QSize> made)
{
    QSize wanted(0, 0);
    for (const QSize size : made) {
        if (!size.isEmpty())
            wanted = wanted.expandedTo(size * 2);
    }
    if (wanted.isEmpty())
        return 1;
    return picture::jpegScaleDenominatorFor(stored, wanted);
}

QSize DecodedSize(QSize stored, std::initializer_list<QSize> made)
{
    return picture::jpegScaledSize(stored, DecodeDenominator(stored, made));
}

} // namespace render
