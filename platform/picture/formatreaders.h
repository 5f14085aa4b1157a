#pragma once

#include "platform/picture/pictureerror.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

// Our own readers for the formats Qt does not read (or reads too narrowly). Each takes the whole
// file, returns QImage::Format_RGB32 and throws PictureError naming fileName for anything it
// cannot read: a bad signature, an unsupported variant, a truncated or inconsistent file.
namespace picture {

// ZSoft PCX: 1, 2, 4 and 8 bits per pixel with a palette, 1 to 4 bit planes, 24-bit (3 planes)
// and 32-bit (4 planes, the fourth ignored); RLE or uncompressed.
QImage readPcx(const QByteArray &data, const QString &fileName);

// Photoshop PSD (and PSB): the flattened composite image; bitmap, grayscale, duotone, indexed,
// RGB and CMYK at 1, 8 or 16 bits per channel; raw, RLE (PackBits) or ZIP. Extra (alpha)
// channels are ignored.
QImage readPsd(const QByteArray &data, const QString &fileName);

// Paint Shop Pro PSP: the full-size composite image when the file holds one, otherwise the
// visible raster layers composed over white; 1, 4, 8, 24 and 48 bits; uncompressed, RLE, LZ77
// (zlib) and, for composites, JPEG.
QImage readPsp(const QByteArray &data, const QString &fileName);

// Truevision Targa: colour-mapped, true-colour and grayscale, raw or RLE, 8/15/16/24/32 bits,
// any origin corner; with or without the version 2 footer.
QImage readTga(const QByteArray &data, const QString &fileName);

// The size each reader above would give, from what the file says before its pixels; the errors
// are those the reader gives before it allocates the picture.
QSize readPcxSize(const QByteArray &data, const QString &fileName);
QSize readPsdSize(const QByteArray &data, const QString &fileName);
QSize readPspSize(const QByteArray &data, const QString &fileName);
QSize readTgaSize(const QByteArray &data, const QString &fileName);

} // namespace picture
