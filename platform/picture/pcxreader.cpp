/*
 * Decodes PCX pictures into RGB32 images. readCheckedHeader parses and checks the 128-byte header
 * and requires enough bytes after it for the stated data. readPcx then decodes each scan line
 * through RleLines, whose run state carries over from line to line. True-colour lines are written
 * straight as RGB. Other lines leave palette indices in the pixels, and a second pass replaces
 * them once the palette is chosen, because the 256-colour palette is stored after the image data.
 * readPcxSize runs the same header checks without decoding.
 */
#include "platform/picture/bytereader.h"
#include "platform/picture/formatreaders.h"
#include "platform/picture/picturelimits.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace picture {
namespace {

constexpr int HeaderSize = 128;
// vgaColours looks for this marker only at exactly data.size() - 769.
constexpr int VgaPaletteSize = 769; // marker 0x0C and 256 RGB triples at the end of the file

// egaPalette points at the 48 header bytes that ByteReader::take returned, 16 RGB triples read by
// egaColours.
struct PcxHeader
{
    int version = 0;
    int encoding = 0;
    int bitsPerPixel = 0;
    int width = 0;
    int height = 0;
    const uchar *egaPalette = nullptr;
    int planes = 0;
    int bytesPerLine = 0;
};

// Reads the fields in file order and refuses, through ByteReader::fail, a wrong first byte, empty
// or oversized bounds, an encoding other than 0 (raw) or 1 (RLE), and any layout other than the
// three readPcx decodes.
PcxHeader readHeader(ByteReader &in)
{
    PcxHeader h;
    if (in.u8() != 0x0A)
        in.fail(QStringLiteral("Not a PCX file"));
    h.version = in.u8();
    h.encoding = in.u8();
    h.bitsPerPixel = in.u8();
    const int xMin = in.u16le(), yMin = in.u16le(), xMax = in.u16le(), yMax = in.u16le();
    in.skip(4); // resolution
    h.egaPalette = in.take(48);
    in.skip(1);
    h.planes = in.u8();
    h.bytesPerLine = in.u16le();
    in.seek(HeaderSize);
    // Bounds are inclusive: xMin 0 and xMax 639 give 640 pixels.
    h.width = xMax - xMin + 1;
    h.height = yMax - yMin + 1;
    if (h.width <= 0 || h.height <= 0)
        in.fail(QStringLiteral("Invalid PCX picture bounds"));
    if (!pictureSizeAllowed(h.width, h.height))
        in.fail(QStringLiteral("Unsupported picture size %1 x %2").arg(h.width).arg(h.height));
    if (h.encoding != 0 && h.encoding != 1)
        in.fail(QStringLiteral("Unknown PCX encoding %1").arg(h.encoding));
    // There are three layouts. The first is one plane of 1, 2, 4 or 8 bits of index. The second is
    // 2 to 4 one-bit planes whose bits combine into one index. The third is 3 or 4 byte planes
    // starting with red, green and blue.
    const bool paletted = h.planes == 1
                          && (h.bitsPerPixel == 1 || h.bitsPerPixel == 2 || h.bitsPerPixel == 4 || h.bitsPerPixel == 8);
    const bool planar = h.bitsPerPixel == 1 && h.planes >= 2 && h.planes <= 4;
    const bool trueColour = h.bitsPerPixel == 8 && (h.planes == 3 || h.planes == 4);
    if (!paletted && !planar && !trueColour)
        in.fail(
            QStringLiteral("Unsupported PCX variant: %1 bits per pixel, %2 planes").arg(h.bitsPerPixel).arg(h.planes));
    // Each plane's line must hold width x bits of pixels: 640 pixels at 8 bits need bytesPerLine
    // of at least 640.
    if (qint64(h.bytesPerLine) * 8 < qint64(h.width) * h.bitsPerPixel)
        in.fail(QStringLiteral("PCX line length too short for the picture width"));
    return h;
}

// Decodes one scan line (all planes) of the RLE stream; a run may continue into the next line.
class RleLines
{
public:
    RleLines(ByteReader &in, bool compressed) : m_in(in), m_compressed(compressed) {}

    void read(uchar *line, int length)
    {
        int pos = 0;
        while (pos < length) {
            if (m_pending == 0)
                fetch();
            const int count = std::min(m_pending, length - pos);
            std::memset(line + pos, m_value, size_t(count));
            pos += count;
            m_pending -= count;
        }
    }

private:
    void fetch()
    {
        const quint8 b = m_in.u8();
        // With RLE, a byte with both top bits set is a count of 0 to 63 followed by the value
        // byte. Any other byte, and every byte of an uncompressed file, is one literal.
        if (m_compressed && (b & 0xC0) == 0xC0) {
            // A count of 0 leaves m_pending at 0, so read copies nothing and fetches again.
            m_pending = b & 0x3F;
            m_value = m_in.u8();
        } else {
            m_pending = 1;
            m_value = b;
        }
    }

    ByteReader &m_in;
    bool m_compressed;
    int m_pending = 0;
    quint8 m_value = 0;
};

// These are the header's 16 colours, used for every paletted file of fewer than 8 bits per pixel.
std::vector<QRgb> egaColours(const PcxHeader &h)
{
    std::vector<QRgb> colours(16);
    for (int i = 0; i < 16; ++i)
        colours[size_t(i)] = qRgb(h.egaPalette[i * 3], h.egaPalette[i * 3 + 1], h.egaPalette[i * 3 + 2]);
    // Monochrome files often leave the palette zeroed: black on black would hide the picture.
    if (h.bitsPerPixel == 1 && h.planes == 1 && colours[0] == colours[1]) {
        colours[0] = qRgb(0, 0, 0);
        colours[1] = qRgb(255, 255, 255);
    }
    return colours;
}

std::vector<QRgb> vgaColours(const QByteArray &data, qsizetype imageEnd)
{
    std::vector<QRgb> colours(256);
    const qsizetype at = data.size() - VgaPaletteSize;
    // The trailing palette is used only when it starts at or after where decoding stopped, lies
    // past the header, and begins with its marker.
    if (at >= imageEnd && at >= HeaderSize && data[at] == 0x0C) {
        const auto *p = reinterpret_cast<const uchar *>(data.constData()) + at + 1;
        for (int i = 0; i < 256; ++i)
            colours[size_t(i)] = qRgb(p[i * 3], p[i * 3 + 1], p[i * 3 + 2]);
    } else {
        // Without a palette an 8-bit file is taken as grey levels.
        for (int i = 0; i < 256; ++i)
            colours[size_t(i)] = qRgb(i, i, i);
    }
    return colours;
}

// One plane packs pixels high bit first. For 2 bits and x = 5, bitPos is 10, so the index is read
// from byte 1 with shift 8 - 2 - 2 = 4, giving bits 5..4. With several planes, bit x of plane p's
// segment becomes bit p of the index, giving 0 .. 15 with 4 planes.
int indexAt(const uchar *line, const PcxHeader &h, int x)
{
    if (h.planes == 1) {
        const int bits = h.bitsPerPixel;
        const int bitPos = x * bits;
        return (line[bitPos >> 3] >> (8 - bits - (bitPos & 7))) & ((1 << bits) - 1);
    }
    int index = 0;
    for (int p = 0; p < h.planes; ++p)
        index |= ((line[p * h.bytesPerLine + (x >> 3)] >> (7 - (x & 7))) & 1) << p;
    return index;
}

// The header, and that the data after it can hold the picture: a run packs at most 63 bytes into
// two.
PcxHeader readCheckedHeader(ByteReader &in)
{
    const PcxHeader h = readHeader(in);
    // With RLE, 126 encoded bytes need at least (126 + 62) / 63 * 2 = 4 bytes of data.
    const qint64 encoded = qint64(h.bytesPerLine) * h.planes * h.height;
    in.expectAtLeast(h.encoding == 1 ? (encoded + 62) / 63 * 2 : encoded);
    return h;
}

} // namespace

QSize readPcxSize(const QByteArray &data, const QString &fileName)
{
    ByteReader in(data, fileName);
    const PcxHeader h = readCheckedHeader(in);
    // No image data is read here, yet a file too short for its stated data is still refused.
    return QSize(h.width, h.height);
}

QImage readPcx(const QByteArray &data, const QString &fileName)
{
    ByteReader in(data, fileName);
    const PcxHeader h = readCheckedHeader(in);
    const int lineLength = h.bytesPerLine * h.planes;
    QImage image = newPicture(h.width, h.height, fileName);
    std::vector<uchar> line(static_cast<size_t>(lineLength));
    RleLines lines(in, h.encoding == 1);
    // When a fourth byte plane is present, it is read into line but not used.
    const bool trueColour = h.planes >= 3 && h.bitsPerPixel == 8;

    // Palette indices are held in the pixels until the palette is known: the 256-colour
    // palette follows the image data.
    for (int y = 0; y < h.height; ++y) {
        lines.read(line.data(), lineLength);
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        if (trueColour) {
            const uchar *r = line.data(), *g = r + h.bytesPerLine, *b = g + h.bytesPerLine;
            for (int x = 0; x < h.width; ++x)
                row[x] = qRgb(r[x], g[x], b[x]);
        } else {
            for (int x = 0; x < h.width; ++x)
                row[x] = QRgb(indexAt(line.data(), h, x));
        }
    }
    if (trueColour)
        return image;

    // in.pos() is where decoding stopped, the earliest offset a trailing palette may start at.
    const std::vector<QRgb> colours = h.bitsPerPixel == 8 ? vgaColours(data, in.pos()) : egaColours(h);
    for (int y = 0; y < h.height; ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < h.width; ++x)
            row[x] = colours[row[x] & (colours.size() - 1)];
    }
    return image;
}

} // namespace picture
