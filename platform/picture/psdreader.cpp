/*
 * Decodes the merged (composite) image of a Photoshop PSD or PSB file into an RGB32 picture, or
 * reports its size without decoding pixels. Both entry points first run readUpToImageData, which
 * checks the header, steps over the colour mode data, resources and layers, and checks that the
 * remaining bytes can hold the planes. readPsd then gathers each used channel plane into its own
 * byte lane of every pixel, through the raw, PackBits or zlib path. finishPixels then turns the
 * gathered lanes into final colours. Because rows are merged into lanes with OR, the picture must
 * start zero-filled, and finishPixels must run only after every plane is stored.
 */
#include "platform/picture/bytereader.h"
#include "platform/picture/formatreaders.h"
#include "platform/picture/picturelimits.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <zlib.h>

namespace picture {
namespace {

enum ColourMode { Bitmap = 0, Grayscale = 1, Indexed = 2, Rgb = 3, Cmyk = 4, Multichannel = 7, Duotone = 8 };
// Values of the two-byte compression field that comes just before the image data.
enum Compression { Raw = 0, Rle = 1, Zip = 2, ZipPredicted = 3 };

// Byte positions of the lanes within an RGB32 pixel value.
constexpr int RedShift = 16, GreenShift = 8, BlueShift = 0, SpareShift = 24;

struct PsdHeader
{
    // Version 2 (PSB) widens the layer section length to eight bytes and each RLE row count to
    // four.
    bool large = false; // PSB
    int channels = 0;
    int width = 0;
    int height = 0;
    int depth = 0;
    int mode = 0;
    // Filled only for Indexed files, always with 256 entries.
    std::vector<QRgb> palette;
};

PsdHeader readHeader(ByteReader &in)
{
    PsdHeader h;
    if (!in.startsWith("8BPS", 4))
        in.fail(QStringLiteral("Not a Photoshop file"));
    in.skip(4);
    const int version = in.u16be();
    if (version != 1 && version != 2)
        in.fail(QStringLiteral("Unknown Photoshop file version %1").arg(version));
    h.large = version == 2;
    // Skips six bytes that nothing here reads.
    in.skip(6);
    h.channels = in.u16be();
    const quint32 height = in.u32be();
    const quint32 width = in.u32be();
    h.depth = in.u16be();
    h.mode = in.u16be();
    if (h.channels < 1 || h.channels > 56)
        in.fail(QStringLiteral("Invalid channel count %1").arg(h.channels));
    // The dimensions are checked while still unsigned, before they are narrowed to int below.
    if (!pictureSizeAllowed(width, height))
        in.fail(QStringLiteral("Unsupported picture size %1 x %2").arg(width).arg(height));
    h.width = int(width);
    h.height = int(height);
    // The only accepted forms are 1-bit Bitmap, or 8- or 16-bit samples for the listed modes;
    // Indexed is accepted only at 8 bits.
    const bool bitmap = h.mode == Bitmap && h.depth == 1;
    const bool bytes = (h.depth == 8 || h.depth == 16)
                       && (h.mode == Grayscale || h.mode == Rgb || h.mode == Cmyk || h.mode == Multichannel
                           || h.mode == Duotone || (h.mode == Indexed && h.depth == 8));
    if (!bitmap && !bytes)
        in.fail(QStringLiteral("Unsupported Photoshop colour mode %1 at %2 bits").arg(h.mode).arg(h.depth));
    return h;
}

int channelsUsed(const PsdHeader &h)
{
    // Channels beyond these, such as an alpha channel, are never read.
    const int wanted = h.mode == Rgb ? 3 : h.mode == Cmyk ? 4 : 1;
    return wanted;
}

// Where channel c of the composite goes inside an RGB32 pixel while the planes are gathered.
int laneShift(const PsdHeader &h, int channel)
{
    // For CMYK the fourth channel, K, lands in the top byte, where cmykToRgb looks for it.
    if (h.mode == Rgb || h.mode == Cmyk) {
        static constexpr int shifts[] = {RedShift, GreenShift, BlueShift, SpareShift};
        return shifts[channel];
    }
    // Single-channel modes keep their sample in the low byte, which finishPixels reads.
    return BlueShift;
}

ByteReader section(ByteReader &in, quint64 length)
{
    // A declared length that overruns the data is refused before any sub-reader is made;
    // readSections discards the result only to move past the section.
    if (length > quint64(in.remaining()))
        in.truncated();
    return in.sub(qsizetype(length));
}

// Skips the colour mode data (keeping an indexed file's colour table), the image resources and
// the layers; the composite image follows them.
void readSections(ByteReader &in, PsdHeader &h)
{
    ByteReader colourData = section(in, in.u32be());
    if (h.mode == Indexed) {
        // The table is 768 bytes: 256 reds, then 256 greens, then 256 blues.
        if (colourData.size() < 768)
            in.fail(QStringLiteral("Indexed Photoshop file without a colour table"));
        const uchar *p = colourData.take(768);
        h.palette.resize(256);
        for (int i = 0; i < 256; ++i)
            h.palette[size_t(i)] = qRgb(p[i], p[256 + i], p[512 + i]);
    }
    section(in, in.u32be());
    section(in, h.large ? in.u64be() : in.u32be());
}

qsizetype rowBytes(const PsdHeader &h)
{
    // Rounds bits up to whole bytes: width 10 at 1 bit gives 2 bytes, and at 16 bits gives 20.
    return (qsizetype(h.width) * h.depth + 7) / 8;
}

// Apple PackBits, as Photoshop writes each compressed row.
void unpackBits(ByteReader &row, uchar *out, qsizetype length)
{
    qsizetype pos = 0;
    while (pos < length) {
        // A header of 0..127 copies n+1 literal bytes, -1..-127 repeats the next byte 1-n times (n
        // = -3 gives 4), and -128 is ignored.
        const int n = qint8(row.u8());
        if (n >= 0) {
            // The count is clamped so a run that passes the row's end cannot write beyond out.
            const qsizetype count = std::min<qsizetype>(n + 1, length - pos);
            std::memcpy(out + pos, row.take(count), size_t(count));
            pos += count;
        } else if (n != -128) {
            const qsizetype count = std::min<qsizetype>(1 - n, length - pos);
            std::memset(out + pos, row.u8(), size_t(count));
            pos += count;
        }
    }
}

quint8 sampleAt(const uchar *row, const PsdHeader &h, int x)
{
    if (h.depth == 16)
        return quint8((unsigned(row[2 * x] << 8 | row[2 * x + 1]) * 255 + 32767) / 65535);
    if (h.depth == 1)
        return (row[x >> 3] >> (7 - (x & 7))) & 1 ? 0 : 255; // a set bit is black
    return row[x];
}

void storeRow(QImage &image, int y, const uchar *row, const PsdHeader &h, int shift)
{
    auto *px = reinterpret_cast<QRgb *>(image.scanLine(y));
    // Clears only this channel's lane: with shift 8, keep is 0xFFFF00FF, so lanes written by other
    // planes survive.
    const QRgb keep = ~(QRgb(0xFF) << shift);
    for (int x = 0; x < h.width; ++x)
        px[x] = (px[x] & keep) | QRgb(sampleAt(row, h, x)) << shift;
}

void readRawPlanes(ByteReader &in, QImage &image, const PsdHeader &h)
{
    const qsizetype length = rowBytes(h);
    // Raw planes are stored one channel after another, each with all of its rows.
    for (int c = 0; c < channelsUsed(h); ++c)
        for (int y = 0; y < h.height; ++y)
            storeRow(image, y, in.take(length), h, laneShift(h, c));
}

void readRlePlanes(ByteReader &in, QImage &image, const PsdHeader &h)
{
    // The row-length table lists every channel in the file, including those not drawn. The used
    // planes come first, so their counts are read first.
    const qsizetype rows = qsizetype(h.channels) * h.height;
    ByteReader counts = in.sub(rows * (h.large ? 4 : 2));
    std::vector<uchar> row(size_t(rowBytes(h)));
    for (int c = 0; c < channelsUsed(h); ++c) {
        for (int y = 0; y < h.height; ++y) {
            const quint32 packed = h.large ? counts.u32be() : counts.u16be();
            ByteReader packedRow = in.sub(packed);
            // The whole row buffer is rewritten for every row, so nothing carries over from the
            // row before.
            unpackBits(packedRow, row.data(), qsizetype(row.size()));
            storeRow(image, y, row.data(), h, laneShift(h, c));
        }
    }
}

// ZIP image data: the channels one after another in one zlib stream, optionally with each row
// stored as differences from the sample before.
void readZipPlanes(ByteReader &in, QImage &image, const PsdHeader &h, bool predicted)
{
    const qsizetype length = rowBytes(h);
    const qsizetype planeBytes = length * h.height;
    // Holds only the used planes; any further channels in the stream are left uninflated.
    std::vector<uchar> plane(size_t(planeBytes) * size_t(channelsUsed(h)));
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        in.fail(QStringLiteral("Cannot start decompression"));
    z.next_in = const_cast<Bytef *>(in.here());
    // avail_in is a uInt, so the input is clamped to fit.
    z.avail_in = uInt(std::min<qsizetype>(in.remaining(), 0x7FFFFFFF));
    z.next_out = plane.data();
    z.avail_out = uInt(plane.size());
    const int status = inflate(&z, Z_FINISH);
    // Success means the buffer was filled. Because the stream may go on with unread channels, Z_OK
    // and Z_BUF_ERROR are accepted alongside Z_STREAM_END.
    const bool complete = z.avail_out == 0;
    inflateEnd(&z);
    if (!complete || (status != Z_STREAM_END && status != Z_OK && status != Z_BUF_ERROR))
        in.fail(QStringLiteral("The compressed image data is damaged"));
    for (int c = 0; c < channelsUsed(h); ++c) {
        for (int y = 0; y < h.height; ++y) {
            uchar *row = plane.data() + size_t(c) * size_t(planeBytes) + size_t(y) * size_t(length);
            if (predicted && h.depth == 8) {
                // Undoes the byte deltas modulo 256: stored 10, 5, 250 become 10, 15, 9.
                for (qsizetype x = 1; x < length; ++x)
                    row[x] = uchar(row[x] + row[x - 1]);
            } else if (predicted && h.depth == 16) {
                for (qsizetype x = 2; x + 1 < length; x += 2) {
                    // Sixteen-bit big-endian samples are summed, and the truncating stores wrap
                    // the sum modulo 65536.
                    const unsigned v = unsigned(row[x] << 8 | row[x + 1]) + unsigned(row[x - 2] << 8 | row[x - 1]);
                    row[x] = uchar(v >> 8);
                    row[x + 1] = uchar(v);
                }
            }
            storeRow(image, y, row, h, laneShift(h, c));
        }
    }
}

// Photoshop stores CMYK with 0 as full ink.
QRgb cmykToRgb(QRgb gathered)
{
    const unsigned c = (gathered >> RedShift) & 0xFF, m = (gathered >> GreenShift) & 0xFF,
                   y = (gathered >> BlueShift) & 0xFF, k = (gathered >> SpareShift) & 0xFF;
    // Each stored value is the absence of its ink, so scaling by k darkens it: c = 255 and k = 128
    // give red 128.
    return qRgb(int((c * k + 127) / 255), int((m * k + 127) / 255), int((y * k + 127) / 255));
}

void finishPixels(QImage &image, const PsdHeader &h)
{
    for (int y = 0; y < h.height; ++y) {
        auto *px = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < h.width; ++x) {
            const QRgb v = px[x];
            // RGB lanes are already in place and need only an opaque alpha byte.
            if (h.mode == Rgb)
                px[x] = v | 0xFF000000u;
            else if (h.mode == Cmyk)
                px[x] = cmykToRgb(v);
            else if (h.mode == Indexed)
                px[x] = h.palette[v & 0xFF];
            else
                px[x] = qRgb(int(v & 0xFF), int(v & 0xFF), int(v & 0xFF));
        }
    }
}

// Everything the file says before its image data, checked before the picture is allocated: the
// header, the sections, the compression (known), and that the data can hold the planes. in is left
// at the image data.
PsdHeader readUpToImageData(ByteReader &in, int *compressionOut)
{
    PsdHeader h = readHeader(in);
    // Ensures that every lane laneShift will fill has a channel in the file.
    if ((h.mode == Rgb && h.channels < 3) || (h.mode == Cmyk && h.channels < 4))
        in.fail(QStringLiteral("Too few channels (%1) for the colour mode").arg(h.channels));
    readSections(in, h);
    const int compression = in.u16be();
    // Raw planes are stored whole; a PackBits row packs at most 128 bytes into two, after a table of
    // row lengths; deflate yields at most MaxDeflateRatio bytes per byte.
    const qint64 planeBytes = qint64(rowBytes(h)) * h.height * channelsUsed(h);
    // For example, 8-bit RGB at 100 x 50 has 15000 plane bytes; RLE then needs 300 + 118 * 2 = 536
    // bytes.
    if (compression == Raw)
        in.expectAtLeast(planeBytes);
    else if (compression == Rle)
        in.expectAtLeast(qint64(h.channels) * h.height * (h.large ? 4 : 2) + (planeBytes + 127) / 128 * 2);
    else if (compression == Zip || compression == ZipPredicted)
        in.expectAtLeast((planeBytes + MaxDeflateRatio - 1) / MaxDeflateRatio);
    else
        in.fail(QStringLiteral("Unknown Photoshop compression %1").arg(compression));
    *compressionOut = compression;
    return h;
}

} // namespace

QSize readPsdSize(const QByteArray &data, const QString &fileName)
{
    ByteReader in(data, fileName);
    int compression = 0;
    // The same checks as readPsd run here, so the size is only returned for a file that passes
    // them; the compression is unused.
    const PsdHeader h = readUpToImageData(in, &compression);
    return QSize(h.width, h.height);
}

QImage readPsd(const QByteArray &data, const QString &fileName)
{
    ByteReader in(data, fileName);
    int compression = 0;
    const PsdHeader h = readUpToImageData(in, &compression);
    QImage image = newPicture(h.width, h.height, fileName);
    // storeRow merges with OR, so every lane must start at zero.
    image.fill(0);
    // readUpToImageData has already rejected unknown compressions, so the final branch handles
    // only Zip and ZipPredicted.
    if (compression == Raw)
        readRawPlanes(in, image, h);
    else if (compression == Rle)
        readRlePlanes(in, image, h);
    else
        readZipPlanes(in, image, h, compression == ZipPredicted);
    finishPixels(image, h);
    return image;
}

} // namespace picture
