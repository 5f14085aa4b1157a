#pragma once

// Pictures made in memory for tests.

#include <QImage>

namespace testsupport {

// A width x height RGB32 picture all of one colour.
inline QImage filled(int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

} // namespace testsupport
