#pragma once

// JPEG files that carry an EXIF Orientation tag, as cameras write them for photos taken upright or
// upside down, and the four-colour picture that shows which way a picture came out.

#include <QByteArray>
#include <QImage>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace testsupport {

// Corner colours of quarterPicture as stored: top left, top right, bottom left, bottom right.
constexpr QRgb QuarterRed = 0xFFE00000u;
constexpr QRgb QuarterGreen = 0xFF00C000u;
constexpr QRgb QuarterBlue = 0xFF0000E0u;
constexpr QRgb QuarterYellow = 0xFFE0E000u;

// width x height in four flat quarters, red, green / blue, yellow, so that every turn and mirror
// puts other colours in the corners.
inline QImage quarterPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool right = x >= width / 2, bottom = y >= height / 2;
            image.setPixel(x, y, bottom ? (right ? QuarterYellow : QuarterBlue) : (right ? QuarterGreen : QuarterRed));
        }
    return image;
}

// The colours seen in the corners of a picture made from quarterPicture and turned as the camera
// meant by EXIF orientation 1 .. 8, and the side that is its width.
struct QuarterCorners
{
    int orientation;
    QRgb topLeft, topRight, bottomLeft, bottomRight;
    bool sideways; // the upright picture is as wide as the stored one is high
};

inline const QuarterCorners kQuarterCorners[] = {
    {1, QuarterRed, QuarterGreen, QuarterBlue, QuarterYellow, false},
    {2, QuarterGreen, QuarterRed, QuarterYellow, QuarterBlue, false}, // mirrored left to right
    {3, QuarterYellow, QuarterBlue, QuarterGreen, QuarterRed, false}, // upside down
    {4, QuarterBlue, QuarterYellow, QuarterRed, QuarterGreen, false}, // mirrored top to bottom
    {5, QuarterRed, QuarterBlue, QuarterGreen, QuarterYellow, true},  // mirrored across the diagonal
    {6, QuarterBlue, QuarterRed, QuarterYellow, QuarterGreen, true},  // needs a quarter turn clockwise
    {7, QuarterYellow, QuarterGreen, QuarterBlue, QuarterRed, true},  // mirrored across the other diagonal
    {8, QuarterGreen, QuarterYellow, QuarterRed, QuarterBlue, true},  // needs a quarter turn counter-clockwise
};

inline const QuarterCorners &quarterCorners(int orientation)
{
    return kQuarterCorners[orientation - 1];
}

// Whether two colours are alike within a JPEG's error on a flat area.
inline bool near(QRgb a, QRgb b, int tolerance = 40)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
           && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// The colour an eighth of the way in from a corner, away from the picture's edges.
inline QRgb cornerColour(const QImage &image, bool right, bool bottom)
{
    const int dx = std::max(1, image.width() / 8), dy = std::max(1, image.height() / 8);
    return image.pixel(right ? image.width() - 1 - dx : dx, bottom ? image.height() - 1 - dy : dy);
}

// JPEG bytes with an APP1 segment right after the start marker holding the smallest EXIF block a
// camera writes: a TIFF header and a first directory with the Orientation tag (0x0112, one SHORT)
// alone. Motorola or Intel byte order, as cameras differ.
inline QByteArray withExifOrientation(const QByteArray &jpeg, int orientation, bool bigEndian = false)
{
    QByteArray tiff;
    auto put16 = [&](std::uint16_t v) {
        if (bigEndian) {
            tiff.append(char(v >> 8));
            tiff.append(char(v & 0xFF));
        } else {
            tiff.append(char(v & 0xFF));
            tiff.append(char(v >> 8));
        }
    };
    auto put32 = [&](std::uint32_t v) {
        if (bigEndian) {
            put16(std::uint16_t(v >> 16));
            put16(std::uint16_t(v & 0xFFFF));
        } else {
            put16(std::uint16_t(v & 0xFFFF));
            put16(std::uint16_t(v >> 16));
        }
    };
    tiff.append(bigEndian ? "MM" : "II");
    put16(42);
    put32(8); // the first directory follows the header
    put16(1); // one entry
    put16(0x0112);
    put16(3); // SHORT
    put32(1);
    put16(std::uint16_t(orientation));
    put16(0); // the value's field is four bytes
    put32(0); // no next directory
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    const int length = int(payload.size()) + 2;
    QByteArray segment("\xFF\xE1", 2);
    segment.append(char(length >> 8));
    segment.append(char(length & 0xFF));
    segment += payload;
    return jpeg.left(2) + segment + jpeg.mid(2);
}

} // namespace testsupport
