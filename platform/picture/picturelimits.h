#pragma once

#include <QSize>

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

} // namespace picture
