/*
 * Decodes Targa pictures held in a byte array into RGB images, and gives their size through the
 * same checks. readHeader reads the 18-byte header and reports any kind, pixel size or colour-map
 * entry size it cannot decode through in.fail. readUpToPixels then skips the ID field, builds a
 * 256-entry colour table and checks that enough bytes remain for the pixels. readTga walks the
 * picture in stored order, placing each pixel by the descriptor's direction bits and decoding raw
 * or run-length data through pixelOf.
 */
#include "platform/picture/bytereader.h"
#include "platform/picture/formatreaders.h"
#include "platform/picture/picturelimits.h"

#include <vector>

namespace picture {
namespace {

// The run-length kinds are the plain kinds with 8 added.
enum ImageType { ColourMapped = 1, TrueColour = 2, Gray = 3, RleColourMapped = 9, RleTrueColour = 10, RleGray = 11 };

struct TgaHeader
{
    int idLength = 0;
    int colourMapType = 0;
    int imageType = 0;
    int mapFirst = 0;
    int mapLength = 0;
    int mapEntryBits = 0;
    int width = 0;
    int height = 0;
    int pixelBits = 0;
    int alphaBits = 0;
    bool rightToLeft = false;
    bool topToBottom = false;
};

int baseType(int imageType)
{
    // Masks off the run-length flag: RleTrueColour 10 & 7 gives 2, TrueColour.
    return imageType & 7;
}

TgaHeader readHeader(ByteReader &in)
{
    TgaHeader h;
    h.idLength = in.u8();
    h.colourMapType = in.u8();
    h.imageType = in.u8();
    h.mapFirst = in.u16le();
    h.mapLength = in.u16le();
    h.mapEntryBits = in.u8();
    in.skip(4); // origin
    h.width = in.u16le();
    h.height = in.u16le();
    h.pixelBits = in.u8();
    const int descriptor = in.u8();
    // Low four bits count alpha bits; bit 4 (0x10) stores columns right to left, bit 5 (0x20) rows
    // top to bottom.
    h.alphaBits = descriptor & 0x0F;
    h.rightToLeft = descriptor & 0x10;
    h.topToBottom = descriptor & 0x20;

    const int type = baseType(h.imageType);
    const bool known = h.imageType == ColourMapped || h.imageType == TrueColour || h.imageType == Gray
                       || h.imageType == RleColourMapped || h.imageType == RleTrueColour || h.imageType == RleGray;
    if (!known || h.colourMapType > 1)
        in.fail(QStringLiteral("Not a Targa file, or an unsupported kind (type %1)").arg(h.imageType));
    // Colour-mapped pictures need 8-bit indices and a map, so any index is at most 255 and fits
    // the 256-entry table from readColourMap.
    const bool bitsOk = (type == ColourMapped && h.pixelBits == 8 && h.colourMapType == 1)
                        || (type == TrueColour
                            && (h.pixelBits == 15 || h.pixelBits == 16 || h.pixelBits == 24 || h.pixelBits == 32))
                        || (type == Gray && (h.pixelBits == 8 || h.pixelBits == 16));
    if (!bitsOk)
        in.fail(QStringLiteral("Unsupported Targa pixel size %1 bits").arg(h.pixelBits));
    if (h.colourMapType == 1 && h.mapEntryBits != 15 && h.mapEntryBits != 16 && h.mapEntryBits != 24
        && h.mapEntryBits != 32)
        in.fail(QStringLiteral("Unsupported Targa colour map entry size %1 bits").arg(h.mapEntryBits));
    if (h.width == 0 || h.height == 0)
        in.fail(QStringLiteral("Targa picture without pixels"));
    return h;
}

int expand5(int v)
{
    // Scales 0..31 to 0..255 with rounding: 31 gives 7920/31 = 255, 16 gives 4095/31 = 132, 0
    // gives 0.
    return (v * 255 + 15) / 31;
}

// One stored colour (little-endian B, G, R[, A] or 5-5-5) to an opaque or blended RGB32 value.
QRgb colourOf(const uchar *p, int bits, bool useAlpha)
{
    switch (bits) {
    case 15:
    case 16: {
        // The top bit is ignored; red is bits 10-14, green 5-9, blue 0-4.
        const int v = p[0] | p[1] << 8;
        return qRgb(expand5((v >> 10) & 31), expand5((v >> 5) & 31), expand5(v & 31));
    }
    case 24: return qRgb(p[2], p[1], p[0]);
    default: {
        if (!useAlpha)
            return qRgb(p[2], p[1], p[0]);
        // Transparent parts go over white, as for every other picture we load.
        const int a = p[3], w = 255 * (255 - a);
        // Worked example: black (p[2] = 0) with a = 128 gives w = 32385 and red (0 + 32385 + 127)
        // / 255 = 127, a mid grey.
        return qRgb((p[2] * a + w + 127) / 255, (p[1] * a + w + 127) / 255, (p[0] * a + w + 127) / 255);
    }
    }
}

std::vector<QRgb> readColourMap(ByteReader &in, const TgaHeader &h)
{
    if (h.colourMapType == 0)
        return {};
    // Rounds bits up to whole bytes: 15 bits take 2 bytes, 24 take 3.
    const int entryBytes = (h.mapEntryBits + 7) / 8;
    // All mapLength entries are taken, so the reader ends past the whole map even when some
    // entries fall outside 0..255; those are dropped and unset indices stay black.
    const uchar *p = in.take(qsizetype(h.mapLength) * entryBytes);
    std::vector<QRgb> map(256, qRgb(0, 0, 0));
    for (int i = 0; i < h.mapLength; ++i) {
        const int index = h.mapFirst + i;
        if (index >= 0 && index < 256)
            map[size_t(index)] = colourOf(p + qsizetype(i) * entryBytes, h.mapEntryBits, h.mapEntryBits == 32);
    }
    return map;
}

QRgb pixelOf(const uchar *p, const TgaHeader &h, const std::vector<QRgb> &map)
{
    switch (baseType(h.imageType)) {
    case ColourMapped: return map[p[0]];
    case Gray: return qRgb(p[0], p[0], p[0]); // 16-bit grey carries alpha in its second byte
    // Alpha counts only for 32-bit pixels whose descriptor declares alpha bits; 16-bit pixels
    // ignore their top bit.
    default: return colourOf(p, h.pixelBits, h.pixelBits == 32 && h.alphaBits > 0);
    }
}

// The header and the colour map, and that the pixel data after them can hold the picture: a
// packet holds at most 128 pixels. in is left at the pixels.
TgaHeader readUpToPixels(ByteReader &in, std::vector<QRgb> *map)
{
    const TgaHeader h = readHeader(in);
    in.skip(h.idLength);
    *map = readColourMap(in, h);
    const qint64 pixelBytes = (h.pixelBits + 7) / 8;
    const qint64 pixels = qint64(h.width) * h.height;
    // Run-length data needs at least one header byte plus one pixel per 128 pixels: 300 pixels of
    // 24 bits need (300 + 127) / 128 = 3 packets of 4 bytes, 12 bytes; raw data needs 300 * 3 =
    // 900.
    in.expectAtLeast(h.imageType >= RleColourMapped ? (pixels + 127) / 128 * (1 + pixelBytes) : pixels * pixelBytes);
    return h;
}

} // namespace

// Runs the header, colour-map and length checks without decoding any pixel.
QSize readTgaSize(const QByteArray &data, const QString &fileName)
{
    ByteReader in(data, fileName);
    std::vector<QRgb> map;
    const TgaHeader h = readUpToPixels(in, &map);
    return QSize(h.width, h.height);
}

QImage readTga(const QByteArray &data, const QString &fileName)
{
    ByteReader in(data, fileName);
    std::vector<QRgb> map;
    const TgaHeader h = readUpToPixels(in, &map);
    const int pixelBytes = (h.pixelBits + 7) / 8;
    const bool rle = h.imageType >= RleColourMapped;
    QImage image = newPicture(h.width, h.height, fileName);
    int pending = 0; // pixels left in the current packet; a packet may run on into the next row
    bool repeat = false;
    QRgb repeated = 0;
    for (int row = 0; row < h.height; ++row) {
        // Rows are stored bottom first unless topToBottom: with height 4, row 0 goes to y = 3.
        const int y = h.topToBottom ? row : h.height - 1 - row;
        auto *px = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int col = 0; col < h.width; ++col) {
            const int x = h.rightToLeft ? h.width - 1 - col : col;
            if (!rle) {
                px[x] = pixelOf(in.take(pixelBytes), h, map);
                continue;
            }
            if (pending == 0) {
                // Low seven bits plus one give 1..128 pixels; the high bit marks one stored pixel
                // repeated. 0x83 repeats one value 4 times, 0x03 is followed by 4 stored pixels.
                const int packet = in.u8();
                pending = (packet & 0x7F) + 1;
                repeat = packet & 0x80;
                if (repeat)
                    repeated = pixelOf(in.take(pixelBytes), h, map);
            }
            px[x] = repeat ? repeated : pixelOf(in.take(pixelBytes), h, map);
            --pending;
        }
    }
    return image;
}

} // namespace picture
