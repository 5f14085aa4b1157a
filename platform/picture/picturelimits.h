#pragma once

#include <QSize>
#include <QString>

namespace picture {

// No reader allocates a picture beyond these; a header asking for more is refused as malformed
// rather than trusted (a few bytes of header must not cost gigabytes).
constexpr int MaxPictureSide = 30000;
constexpr qint64 MaxPicturePixels = 400'000'000;

inline bool pictureSizeAllowed(qint64 width, qint64 height)
{
    return width > 0 && height > 0 && width <= MaxPictureSide && height <= MaxPictureSide
           && width * height <= MaxPicturePixels;
}

// The most a deflate (zlib) stream can expand: one 258-byte match in little more than two bits.
constexpr qint64 MaxDeflateRatio = 1032;

// Why a header is refused that asks for more pixels than the rest of its file could hold even at
// the format's best compression: a few bytes must not make a reader fill gigabytes.
inline QString tooShortForSize(qint64 width, qint64 height)
{
    return QStringLiteral("The file is too short to hold a picture of %1 x %2 pixels").arg(width).arg(height);
}

} // namespace picture

#include "platform/picture/pictureerror.h"

#include <QImage>

namespace picture {

// An RGB32 picture of the size a file's header gives, refused when the size is out of bounds
// or cannot be allocated.
inline QImage newPicture(qint64 width, qint64 height, const QString &fileName)
{
    if (!pictureSizeAllowed(width, height))
        throw PictureError(fileName, QStringLiteral("Unsupported picture size %1 x %2").arg(width).arg(height));
    QImage image(int(width), int(height), QImage::Format_RGB32);
    if (image.isNull())
        throw PictureError(fileName, QStringLiteral("Not enough memory for %1 x %2 pixels").arg(width).arg(height));
    return image;
}

} // namespace picture
