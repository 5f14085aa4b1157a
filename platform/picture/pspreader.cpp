#include "platform/picture/bytereader.h"
#include "platform/picture/formatreaders.h"
#include "platform/picture/jpegcodec.h"
#include "platform/picture/picturelimits.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include <zlib.h>

// Paint Shop Pro files are a header followed by blocks ("~BK\0", an id, lengths); banks hold
// sub-blocks of the same form. Major version 3 is Paint Shop Pro 5; from 4 on, every info chunk
// starts with its own length, which lets later versions grow them.
namespace picture {
namespace {

constexpr char Signature[] = "Paint Shop Pro Image File\n\x1a";
constexpr qsizetype SignatureLength = sizeof Signature - 1;
constexpr int FirstVersion = 3;

enum BlockId {
    ImageAttributesBlock = 0,
    ColourPaletteBlock = 2,
    LayerBankBlock = 3,
    LayerBlock = 4,
    ChannelBlock = 5,
    CompositeImageBlock = 9,
    CompositeBankBlock = 16,
    CompositeAttributesBlock = 17,
    JpegImageBlock = 18,
};
enum Compression { Uncompressed = 0, Rle = 1, Lz77 = 2, Jpeg = 3 };
// A layer's colour and transparency; a thumbnail's; a composite's.
enum BitmapType {
    ImageBitmap = 0,
    TransparencyMask = 1,
    ThumbnailBitmap = 5,
    ThumbnailMask = 6,
    CompositeBitmap = 8,
    CompositeMask = 9,
};
enum ChannelType { IndexOrGrey = 0, RedChannel = 1, GreenChannel = 2, BlueChannel = 3 };
enum LayerType { UndefinedLayer = 0, RasterLayer = 1, FloatingSelectionLayer = 2 };
enum CompositeType { FullComposite = 0 };

struct Block
{
    int id = -1;
    qsizetype initialLength = 0; // version 3: the length of the block's info chunk
    ByteReader data;
};

Block nextBlock(ByteReader &in, int major)
{
    if (!in.startsWith("~BK\0", 4))
        in.fail(QStringLiteral("Damaged Paint Shop Pro block"));
    in.skip(4);
    const int id = in.u16le();
    const quint32 initial = major <= FirstVersion ? in.u32le() : 0;
    const quint32 total = in.u32le();
    if (total > quint64(in.remaining()))
        in.truncated();
    return {id, qsizetype(initial), in.sub(qsizetype(total))};
}

// Moves past an info chunk that began at start and declared its own length.
void endChunk(ByteReader &in, qsizetype start, quint32 length, qsizetype minimum)
{
    if (length < quint32(minimum))
        in.fail(QStringLiteral("Damaged Paint Shop Pro chunk"));
    in.seek(start + qsizetype(length));
}

struct Attributes
{
    int width = 0;
    int height = 0;
    int compression = 0;
    int bitDepth = 0;
    bool greyscale = false;
};

Attributes readAttributes(ByteReader in, int major)
{
    const qsizetype start = in.pos();
    const quint32 chunk = major > FirstVersion ? in.u32le() : 0;
    Attributes a;
    a.width = in.i32le();
    a.height = in.i32le();
    in.skip(8 + 1); // resolution and its unit
    a.compression = in.u16le();
    a.bitDepth = in.u16le();
    in.skip(2 + 4); // planes, colours
    a.greyscale = in.u8() != 0;
    if (major > FirstVersion)
        endChunk(in, start, chunk, 46);
    if (!pictureSizeAllowed(a.width, a.height))
        in.fail(QStringLiteral("Unsupported picture size %1 x %2").arg(a.width).arg(a.height));
    return a;
}

std::vector<QRgb> readPalette(ByteReader in, int major)
{
    const qsizetype start = in.pos();
    const quint32 chunk = major > FirstVersion ? in.u32le() : 0;
    const quint32 count = in.u32le();
    if (major > FirstVersion)
        endChunk(in, start, chunk, 8);
    if (count > 256)
        in.fail(QStringLiteral("Palette of %1 colours").arg(count));
    std::vector<QRgb> palette(256, qRgb(0, 0, 0));
    const uchar *p = in.take(qsizetype(count) * 4);
    for (quint32 i = 0; i < count; ++i)
        palette[i] = qRgb(p[i * 4 + 2], p[i * 4 + 1], p[i * 4]);
    return palette;
}

// Run-length packets: a count above 128 repeats the next byte count - 128 times, any other
// count copies that many bytes.
void unpackRle(ByteReader &in, uchar *out, qsizetype length)
{
    qsizetype pos = 0;
    while (pos < length) {
        const int count = in.u8();
        if (count > 128) {
            const qsizetype n = std::min<qsizetype>(count - 128, length - pos);
            std::memset(out + pos, in.u8(), size_t(n));
            pos += n;
        } else {
            const qsizetype n = std::min<qsizetype>(count, length - pos);
            std::memcpy(out + pos, in.take(n), size_t(n));
            pos += n;
            in.skip(count - n);
        }
    }
}

void inflateAll(ByteReader &in, const uchar *source, qsizetype sourceLength, uchar *out, qsizetype length)
{
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        in.fail(QStringLiteral("Cannot start decompression"));
    z.next_in = const_cast<Bytef *>(source);
    z.avail_in = uInt(sourceLength);
    z.next_out = out;
    z.avail_out = uInt(length);
    const int status = inflate(&z, Z_FINISH);
    const bool complete = z.avail_out == 0 && (status == Z_STREAM_END || status == Z_OK || status == Z_BUF_ERROR);
    inflateEnd(&z);
    if (!complete)
        in.fail(QStringLiteral("The compressed picture data is damaged"));
}

struct Channel
{
    int bitmapType = 0;
    int channelType = 0;
    std::vector<uchar> bytes;
};

Channel readChannel(ByteReader in, int major, int compression, qsizetype maxLength)
{
    const qsizetype start = in.pos();
    const quint32 chunk = major > FirstVersion ? in.u32le() : 0;
    const quint32 compressedLength = in.u32le();
    const quint32 length = in.u32le();
    Channel c;
    c.bitmapType = in.u16le();
    c.channelType = in.u16le();
    if (major > FirstVersion)
        endChunk(in, start, chunk, 16);
    if (qsizetype(length) > maxLength)
        in.fail(QStringLiteral("Channel larger than its picture"));
    ByteReader packed = in.sub(compressedLength);
    // The samples are allocated only when the packed bytes can yield them: a run packet gives at
    // most 127 bytes from two, deflate at most MaxDeflateRatio bytes from one.
    const qint64 mostUnpacked = compression == Uncompressed ? qint64(compressedLength)
                                : compression == Rle        ? (qint64(compressedLength) + 1) / 2 * 127
                                                            : qint64(compressedLength) * MaxDeflateRatio;
    if (compression != Uncompressed && compression != Rle && compression != Lz77)
        in.fail(QStringLiteral("Unsupported Paint Shop Pro compression %1").arg(compression));
    if (qint64(length) > mostUnpacked)
        in.truncated();
    c.bytes.resize(length);
    if (compression == Uncompressed) {
        if (length > 0) // an empty channel has no storage to copy into
            std::memcpy(c.bytes.data(), packed.take(length), length);
    } else if (compression == Rle) {
        unpackRle(packed, c.bytes.data(), length);
    } else {
        inflateAll(in, packed.here(), packed.size(), c.bytes.data(), length);
    }
    return c;
}

// What one bitmap (a layer's stored rectangle or a composite) needs to be drawn.
struct Bitmap
{
    QRect rect; // where the stored pixels sit on the canvas
    int opacity = 255;
    std::vector<Channel> channels;
};

qsizetype maxChannelLength(QSize size)
{
    // 16 bits a sample, and room for rows padded to four bytes.
    return qsizetype(size.width()) * size.height() * 2 + qsizetype(size.height()) * 4;
}

// A channel's samples, its rows as long as its data says, checked against the bits they need.
class Samples
{
public:
    Samples(const Channel &channel, QSize size, int bits, const ByteReader &in)
        : m_data(channel.bytes.data()), m_bits(bits)
    {
        const qsizetype minimum = (qsizetype(size.width()) * bits + 7) / 8;
        const qsizetype length = qsizetype(channel.bytes.size());
        m_stride = size.height() > 0 ? length / size.height() : 0;
        if (m_stride < minimum || m_stride * size.height() != length)
            in.fail(QStringLiteral("Channel size does not match its picture"));
    }
    int at(int x, int y) const
    {
        const uchar *row = m_data + qsizetype(y) * m_stride;
        switch (m_bits) {
        case 16: return (int(row[2 * x] | row[2 * x + 1] << 8) * 255 + 32767) / 65535; // little-endian
        case 8: return row[x];
        default: {
            const qsizetype bit = qsizetype(x) * m_bits;
            return (row[bit >> 3] >> (8 - m_bits - (bit & 7))) & ((1 << m_bits) - 1);
        }
        }
    }

private:
    const uchar *m_data;
    int m_bits;
    qsizetype m_stride = 0;
};

struct Document
{
    int major = 0;
    Attributes attributes;
    std::vector<QRgb> palette;
};

bool supportedDepth(int bitDepth)
{
    return bitDepth == 1 || bitDepth == 4 || bitDepth == 8 || bitDepth == 24 || bitDepth == 48;
}

int sampleBits(int bitDepth)
{
    switch (bitDepth) {
    case 48: return 16;
    case 24: return 8;
    default: return bitDepth;
    }
}

void drawBitmap(QImage &canvas, const Bitmap &bitmap, const Document &doc, const ByteReader &in)
{
    const QSize size = bitmap.rect.size();
    const int bits = sampleBits(doc.attributes.bitDepth);
    std::optional<Samples> red, green, blue, index, mask;
    for (const Channel &c : bitmap.channels) {
        const int type = c.bitmapType;
        if (type == TransparencyMask || type == ThumbnailMask || type == CompositeMask)
            mask.emplace(c, size, 8, in);
        else if (type != ImageBitmap && type != ThumbnailBitmap && type != CompositeBitmap)
            continue;
        else if (c.channelType == RedChannel)
            red.emplace(c, size, bits, in);
        else if (c.channelType == GreenChannel)
            green.emplace(c, size, bits, in);
        else if (c.channelType == BlueChannel)
            blue.emplace(c, size, bits, in);
        else if (c.channelType == IndexOrGrey)
            index.emplace(c, size, bits, in);
    }
    const bool rgb = red && green && blue;
    if (!rgb && !index)
        in.fail(QStringLiteral("Layer without colour channels"));
    const QRect visible = bitmap.rect.intersected(canvas.rect());
    for (int y = visible.top(); y <= visible.bottom(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(canvas.scanLine(y));
        const int sy = y - bitmap.rect.top();
        for (int x = visible.left(); x <= visible.right(); ++x) {
            const int sx = x - bitmap.rect.left();
            QRgb colour;
            if (rgb) {
                colour = qRgb(red->at(sx, sy), green->at(sx, sy), blue->at(sx, sy));
            } else {
                const int i = index->at(sx, sy);
                colour = doc.palette.empty() ? qRgb(i, i, i) : doc.palette[size_t(i) & 0xFF];
            }
            const int a = (mask ? mask->at(sx, sy) : 255) * bitmap.opacity / 255;
            const QRgb under = row[x];
            row[x] = qRgb((qRed(colour) * a + qRed(under) * (255 - a) + 127) / 255,
                          (qGreen(colour) * a + qGreen(under) * (255 - a) + 127) / 255,
                          (qBlue(colour) * a + qBlue(under) * (255 - a) + 127) / 255);
        }
    }
}

QRect readRect(ByteReader &in)
{
    const int left = in.i32le(), top = in.i32le(), right = in.i32le(), bottom = in.i32le();
    if (right < left || bottom < top || !pictureSizeAllowed(qint64(right) - left + 1, qint64(bottom) - top + 1))
        in.fail(QStringLiteral("Damaged layer rectangle"));
    return QRect(QPoint(left, top), QSize(right - left, bottom - top));
}

void readChannels(ByteReader &in, int count, Bitmap &bitmap, const Document &doc, int compression)
{
    for (int i = 0; i < count; ++i) {
        const Block block = nextBlock(in, doc.major);
        if (block.id != ChannelBlock)
            in.fail(QStringLiteral("Damaged layer: channel expected"));
        bitmap.channels.push_back(
            readChannel(block.data, doc.major, compression, maxChannelLength(bitmap.rect.size())));
    }
}

// A raster layer's stored pixels, or nothing for a hidden, empty or non-raster layer.
std::optional<Bitmap> readLayer(Block &block, const Document &doc)
{
    ByteReader &in = block.data;
    const bool v5 = doc.major <= FirstVersion;
    const qsizetype start = in.pos();
    const quint32 chunk = v5 ? 0 : in.u32le();
    in.skip(v5 ? 256 : in.u16le()); // name
    int type = in.u8();
    if (v5 && type == UndefinedLayer)
        type = RasterLayer;
    in.skip(16); // image rectangle
    Bitmap bitmap;
    bitmap.rect = readRect(in);
    bitmap.opacity = in.u8();
    in.skip(1); // blending mode: the others are drawn as normal
    const bool visible = in.u8() & 1;
    in.skip(2 + 16 + 16 + 3); // transparency protection, link group, mask rectangles and flags
    in.skip(2 + 40);          // blend ranges
    int channelCount = 0;
    if (v5) {
        in.skip(2);
        channelCount = in.u16le();
        if (block.initialLength > in.pos() - start)
            in.seek(start + block.initialLength);
    } else {
        endChunk(in, start, chunk, 0);
    }
    if (!visible || bitmap.rect.isEmpty() || (type != RasterLayer && type != FloatingSelectionLayer))
        return std::nullopt;
    if (!v5) {
        // Later versions may put extension blocks before the bitmap info chunk.
        while (in.startsWith("~BK\0", 4))
            nextBlock(in, doc.major);
        const qsizetype infoStart = in.pos();
        const quint32 infoChunk = in.u32le();
        in.skip(2); // bitmap count
        channelCount = in.u16le();
        endChunk(in, infoStart, infoChunk, 8);
    }
    readChannels(in, channelCount, bitmap, doc, doc.attributes.compression);
    return bitmap;
}

// The picture the file's data is drawn on, white where no data lands. It is allocated when the
// first data is ready to be drawn, so nothing of the attributes' size is held while the blocks
// are still being checked; a decoded composite becomes the picture itself.
class Canvas
{
public:
    Canvas(QSize size, const QString &fileName) : m_size(size), m_fileName(fileName) {}

    QSize size() const { return m_size; }
    QImage &picture()
    {
        if (m_picture.isNull()) {
            m_picture = newPicture(m_size.width(), m_size.height(), m_fileName);
            m_picture.fill(Qt::white);
        }
        return m_picture;
    }
    void take(QImage picture) { m_picture = std::move(picture); }

private:
    QSize m_size;
    QString m_fileName;
    QImage m_picture;
};

void drawLayers(Canvas &canvas, ByteReader bank, const Document &doc)
{
    while (!bank.atEnd()) {
        Block block = nextBlock(bank, doc.major);
        if (block.id != LayerBlock)
            continue;
        if (const std::optional<Bitmap> layer = readLayer(block, doc))
            drawBitmap(canvas.picture(), *layer, doc, block.data);
    }
}

struct CompositeAttributes
{
    QSize size;
    int bitDepth = 0;
    int compression = 0;
    int type = -1;
};

CompositeAttributes readCompositeAttributes(ByteReader in)
{
    const qsizetype start = in.pos();
    const quint32 chunk = in.u32le();
    CompositeAttributes a;
    const int width = in.i32le(), height = in.i32le();
    a.bitDepth = in.u16le();
    a.compression = in.u16le();
    in.skip(2 + 4); // planes, colours
    a.type = in.u16le();
    endChunk(in, start, chunk, 24);
    a.size = QSize(width, height);
    return a;
}

// The full-size composite of a file with a composite image bank (Paint Shop Pro 6 and later),
// drawn on the canvas; false when the bank holds only thumbnails.
bool drawComposite(Canvas &canvas, ByteReader bank, const Document &doc)
{
    const qsizetype start = bank.pos();
    const quint32 chunk = bank.u32le();
    const quint32 count = bank.u32le();
    endChunk(bank, start, chunk, 8);
    std::vector<CompositeAttributes> attributes;
    for (quint32 i = 0; i < count && !bank.atEnd(); ++i) {
        const Block block = nextBlock(bank, doc.major);
        if (block.id != CompositeAttributesBlock)
            bank.fail(QStringLiteral("Damaged composite image bank"));
        attributes.push_back(readCompositeAttributes(block.data));
    }
    for (const CompositeAttributes &a : attributes) {
        if (bank.atEnd())
            break;
        Block block = nextBlock(bank, doc.major);
        if (a.type != FullComposite || a.size != canvas.size())
            continue;
        ByteReader &in = block.data;
        if (block.id == JpegImageBlock) {
            const qsizetype jpegStart = in.pos();
            const quint32 jpegChunk = in.u32le();
            const quint32 jpegLength = in.u32le();
            endChunk(in, jpegStart, jpegChunk, 14);
            const uchar *bytes = in.take(jpegLength);
            const QByteArray jpeg = QByteArray::fromRawData(reinterpret_cast<const char *>(bytes),
                                                            qsizetype(jpegLength));
            // The JPEG's own header is checked before a pixel of it is decoded.
            if (readJpegSize(jpeg, in.fileName()) != canvas.size())
                in.fail(QStringLiteral("Composite picture of the wrong size"));
            canvas.take(decodeJpeg(jpeg, in.fileName()));
            return true;
        }
        if (block.id != CompositeImageBlock)
            continue;
        const qsizetype infoStart = in.pos();
        const quint32 infoChunk = in.u32le();
        in.skip(2); // bitmap count
        const int channelCount = in.u16le();
        endChunk(in, infoStart, infoChunk, 8);
        if (!supportedDepth(a.bitDepth))
            in.fail(QStringLiteral("Unsupported Paint Shop Pro bit depth %1").arg(a.bitDepth));
        Document composite = doc;
        composite.attributes.bitDepth = a.bitDepth;
        Bitmap bitmap;
        bitmap.rect = QRect(QPoint(0, 0), canvas.size());
        while (int(bitmap.channels.size()) < channelCount) {
            const Block sub = nextBlock(in, doc.major);
            if (sub.id == ColourPaletteBlock)
                composite.palette = readPalette(sub.data, doc.major);
            else if (sub.id == ChannelBlock)
                bitmap.channels.push_back(readChannel(sub.data, doc.major, a.compression, maxChannelLength(a.size)));
        }
        drawBitmap(canvas.picture(), bitmap, composite, in);
        return true;
    }
    return false;
}

// Refuses attributes whose picture the file (in, read from its start) is too short to hold: it
// must have room for one channel of the samples, deflated as far as deflate goes.
void expectRoomFor(const Attributes &a, const ByteReader &in)
{
    const qint64 channelBytes = (qint64(a.width) * sampleBits(a.bitDepth) + 7) / 8 * a.height;
    if (in.size() < channelBytes / MaxDeflateRatio)
        in.fail(tooShortForSize(a.width, a.height));
}

// The file header: the major version, with in left at the first block.
int readVersion(ByteReader &in)
{
    if (!in.startsWith(Signature, SignatureLength))
        in.fail(QStringLiteral("Not a Paint Shop Pro file"));
    in.seek(32);
    const int major = in.u16le();
    in.skip(2); // minor version
    if (major < FirstVersion)
        in.fail(QStringLiteral("Paint Shop Pro file version %1 is not supported").arg(major));
    return major;
}

} // namespace

QSize readPspSize(const QByteArray &data, const QString &fileName)
{
    ByteReader in(data, fileName);
    const int major = readVersion(in);
    while (!in.atEnd()) {
        const Block block = nextBlock(in, major);
        if (block.id == ImageAttributesBlock) {
            const Attributes a = readAttributes(block.data, major);
            expectRoomFor(a, in);
            return QSize(a.width, a.height);
        }
    }
    in.fail(QStringLiteral("Paint Shop Pro file without image attributes"));
}

QImage readPsp(const QByteArray &data, const QString &fileName)
{
    ByteReader in(data, fileName);
    Document doc;
    doc.major = readVersion(in);

    bool haveAttributes = false;
    std::optional<ByteReader> layers, composite;
    while (!in.atEnd()) {
        const Block block = nextBlock(in, doc.major);
        switch (block.id) {
        case ImageAttributesBlock:
            doc.attributes = readAttributes(block.data, doc.major);
            haveAttributes = true;
            break;
        case ColourPaletteBlock: doc.palette = readPalette(block.data, doc.major); break;
        case LayerBankBlock: layers = block.data; break;
        case CompositeBankBlock: composite = block.data; break;
        default: break;
        }
    }
    if (!haveAttributes)
        in.fail(QStringLiteral("Paint Shop Pro file without image attributes"));
    if (!supportedDepth(doc.attributes.bitDepth))
        in.fail(QStringLiteral("Unsupported Paint Shop Pro bit depth %1").arg(doc.attributes.bitDepth));

    expectRoomFor(doc.attributes, in);

    Canvas canvas(QSize(doc.attributes.width, doc.attributes.height), fileName);
    if (composite && drawComposite(canvas, *composite, doc))
        return canvas.picture();
    if (!layers)
        in.fail(QStringLiteral("Paint Shop Pro file without picture data"));
    drawLayers(canvas, *layers, doc);
    return canvas.picture();
}

} // namespace picture
