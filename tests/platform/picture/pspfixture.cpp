/*
 * Builds Paint Shop Pro files byte by byte for the reader's tests, each paired with the picture it
 * has to decode to. Small helpers write little-endian integers; attributes, layer, channel and
 * compositeAttributes wrap their fields with block(), whose header differs by major version, and
 * channel packs each plane with the RLE or zlib helper. Each public maker joins a file header, an
 * attributes block and one or more banks, and builds the expected picture separately, blending the
 * layered case by hand.
 */
#include "pspfixture.h"

#include "platform/picture/jpegcodec.h"
#include "testpictures.h"

#include <QRect>

#include <zlib.h>

#include <vector>

namespace {

// Compression codes written into the attributes and into each channel; channel() picks the
// matching packer from the same code.
enum { Uncompressed = 0, Rle = 1, Lz77 = 2 };

QByteArray u8(int v)
{
    return QByteArray(1, char(v));
}
QByteArray le16(int v)
{
    return u8(v & 0xFF) + u8((v >> 8) & 0xFF);
}
// Takes a qint64 but writes only its low 32 bits, low half first.
QByteArray le32(qint64 v)
{
    return le16(int(v & 0xFFFF)) + le16(int((v >> 16) & 0xFFFF));
}
QByteArray zeros(int n)
{
    return QByteArray(n, '\0');
}

// The signature text is zero-padded to 32 bytes and followed by the major version and a minor
// version of 0.
QByteArray fileHeader(int major)
{
    QByteArray h("Paint Shop Pro Image File\n\x1a");
    h += zeros(32 - int(h.size()));
    return h + le16(major) + le16(0);
}

// Each block starts with the four-byte marker and the id; versions 3 and below also carry an
// initial length before the data length, which later versions leave out.
QByteArray block(int id, const QByteArray &data, int major, int initial = 0)
{
    QByteArray b = QByteArray("~BK\0", 4) + le16(id);
    if (major <= 3)
        b += le32(initial);
    return b + le32(data.size()) + data;
}

// Above version 3 the chunk leads with its own byte length: the 38 bytes of fields plus the two
// added 32-bit words give 46, while version 3 passes 38 as the block's initial length instead. The
// colour count is 2^24 from 24 bits up, else 2^depth, so 8 bits gives 256.
QByteArray attributes(int width, int height, int compression, int depth, int layers, int major)
{
    QByteArray a = le32(width) + le32(height) + zeros(8) + u8(1) + le16(compression) + le16(depth) + le16(1)
                   + le32(depth >= 24 ? 1 << 24 : 1 << depth) + u8(0) + le32(0) + le32(0) + le16(layers);
    if (major > 3)
        a = le32(46) + a + le32(1);
    return block(0, a, major, 38);
}

// Writes runs of three or more equal bytes, up to 127, as 128 plus the length followed by the
// byte, and shorter stretches as a count followed by literal bytes; for example aaab becomes 131,
// a, 1, b.
QByteArray compressRle(const QByteArray &raw)
{
    QByteArray out;
    qsizetype i = 0;
    while (i < raw.size()) {
        qsizetype run = 1;
        while (i + run < raw.size() && raw[i + run] == raw[i] && run < 127)
            ++run;
        if (run >= 3) {
            out += u8(int(128 + run)) + raw.mid(i, 1);
            i += run;
        } else {
            const qsizetype n = std::min<qsizetype>(run, 128);
            out += u8(int(n)) + raw.mid(i, n);
            i += n;
        }
    }
    return out;
}

QByteArray compressLz77(const QByteArray &raw)
{
    // compressBound gives room for the worst case at level 9, and the buffer is then cut back to
    // the length compress2 reports.
    uLongf length = compressBound(uLong(raw.size()));
    QByteArray out(qsizetype(length), '\0');
    compress2(reinterpret_cast<Bytef *>(out.data()), &length, reinterpret_cast<const Bytef *>(raw.constData()),
              uLong(raw.size()), 9);
    out.truncate(qsizetype(length));
    return out;
}

// Writes the packed and unpacked sizes before the bitmap and channel types; from version 4 this
// 12-byte info gains its own length, 16, and version 3 passes 12 as the initial length instead.
QByteArray channel(int major, int compression, int bitmapType, int channelType, const QByteArray &raw)
{
    const QByteArray packed = compression == Rle ? compressRle(raw) : compression == Lz77 ? compressLz77(raw) : raw;
    QByteArray info = le32(packed.size()) + le32(raw.size()) + le16(bitmapType) + le16(channelType);
    if (major > 3)
        info = le32(16) + info;
    return block(5, info + packed, major, 12);
}

// Written as left, top, right and bottom, with right and bottom one past the last pixel, so
// QRect(5, 4, 10, 8) gives 5, 4, 15, 12.
QByteArray rect(const QRect &r)
{
    return le32(r.left()) + le32(r.top()) + le32(r.left() + r.width()) + le32(r.top() + r.height());
}

// The saved rectangle is written twice, then opacity and visibility. Above version 3 the name is
// length-prefixed and the info chunk led by its size, with the bitmap and channel counts in a
// separate chunk; version 3 pads the name to 256 bytes and appends the counts to the info, whose
// size becomes the initial length.
QByteArray layer(int major, const QRect &saved, int opacity, bool visible, const QList<QByteArray> &channels)
{
    const QByteArray name("Layer");
    QByteArray info;
    if (major > 3)
        info = le16(int(name.size())) + name + u8(1);
    else
        info = name + zeros(256 - int(name.size())) + u8(0);
    info += rect(saved) + rect(saved) + u8(opacity) + u8(0) + u8(visible ? 1 : 0) + u8(0) + u8(0) + zeros(32) + zeros(3)
            + le16(0) + zeros(40);
    QByteArray body;
    if (major > 3) {
        info = le32(info.size() + 4) + info;
        body = info + le32(8) + le16(1) + le16(int(channels.size()));
    } else {
        info += le16(1) + le16(int(channels.size()));
        body = info;
    }
    for (const QByteArray &c : channels)
        body += c;
    return block(4, body, major, int(info.size()));
}

// One plane of a picture: 1 red, 2 green, 3 blue.
QByteArray plane(const QImage &image, int which)
{
    QByteArray out;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            out += char(which == 1 ? qRed(p) : which == 2 ? qGreen(p) : qBlue(p));
        }
    return out;
}

// Channel types 1, 2 and 3 carry the red, green and blue planes; layer channels use bitmap type 0
// and the channel composite passes 8.
QList<QByteArray> rgbChannels(const QImage &image, int major, int compression, int bitmapType = 0)
{
    return {channel(major, compression, bitmapType, 1, plane(image, 1)),
            channel(major, compression, bitmapType, 2, plane(image, 2)),
            channel(major, compression, bitmapType, 3, plane(image, 3))};
}

// Fields: 24 as this chunk's own length, width, height, 24 bits, compression, one plane, 2^24
// colours and a composite type; the JPEG maker writes type 1 for its thumbnail and 0 for the full
// composite.
QByteArray compositeAttributes(int major, int width, int height, int compression, int type)
{
    return block(
        17, le32(24) + le32(width) + le32(height) + le16(24) + le16(compression) + le16(1) + le32(1 << 24) + le16(type),
        major);
}

QImage solid(int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Rounds to the nearest value: top 10 over 200 at alpha 200 gives (2000 + 11000 + 127) / 255 = 51.
int blend(int top, int under, int a)
{
    return (top * a + under * (255 - a) + 127) / 255;
}

} // namespace

PspFixture makeLayeredPsp()
{
    // Version 5 blocks; the attributes block declares the three layers that the bank holds.
    const int major = 5, width = 20, height = 14;
    const QImage background = makeTestPicture(width, height);
    const QRect topRect(5, 4, 10, 8);
    const QRgb topColour = qRgb(10, 200, 30);
    const int opacity = 200;
    QByteArray mask;
    // The mask is fully opaque over the top layer's left five columns and 128 over the other five.
    for (int y = 0; y < topRect.height(); ++y)
        for (int x = 0; x < topRect.width(); ++x)
            mask += char(x < 5 ? 255 : 128);

    QList<QByteArray> topChannels = rgbChannels(solid(topRect.width(), topRect.height(), topColour), major, Lz77);
    // The mask follows the three colour planes as a fourth channel, bitmap type 1 and channel type
    // 0.
    topChannels.append(channel(major, Lz77, 1, 0, mask));
    // The last layer is solid black and hidden; if the reader drew it, the result would not match
    // expected.
    const QByteArray bank = layer(major, QRect(0, 0, width, height), 255, true, rgbChannels(background, major, Lz77))
                            + layer(major, topRect, opacity, true, topChannels)
                            + layer(major, QRect(0, 0, width, height), 255, false,
                                    rgbChannels(solid(width, height, qRgb(0, 0, 0)), major, Lz77));
    const QByteArray bytes = fileHeader(major) + attributes(width, height, Lz77, 24, 3, major) + block(3, bank, major);

    // Expected blends the green layer over the background with the mask scaled by the layer
    // opacity: 255 * 200 / 255 = 200 on the left and 128 * 200 / 255 = 100 on the right.
    QImage expected = background;
    for (int y = 0; y < topRect.height(); ++y)
        for (int x = 0; x < topRect.width(); ++x) {
            const int a = (x < 5 ? 255 : 128) * opacity / 255;
            const QRgb under = expected.pixel(topRect.left() + x, topRect.top() + y);
            expected.setPixel(topRect.left() + x, topRect.top() + y,
                              qRgb(blend(qRed(topColour), qRed(under), a), blend(qGreen(topColour), qGreen(under), a),
                                   blend(qBlue(topColour), qBlue(under), a)));
        }
    return {QStringLiteral("layers.psp"), bytes, expected};
}

PspFixture makeVersion5RlePsp()
{
    // Major 3 selects the block headers with an initial length and the 256-byte layer name.
    const int major = 3, width = 13, height = 9;
    const QImage picture = makeTestPicture(width, height);
    const QByteArray bank = layer(major, QRect(0, 0, width, height), 255, true, rgbChannels(picture, major, Rle));
    const QByteArray bytes = fileHeader(major) + attributes(width, height, Rle, 24, 1, major) + block(3, bank, major);
    return {QStringLiteral("v5.psp"), bytes, picture};
}

PspFixture makePalettePsp()
{
    // Seven pixels per row are stored in eight index bytes; the extra index, (7 + y) % 4, is kept
    // out of expected, so a reader that ignored the padding would shift every later row.
    const int major = 4, width = 7, height = 5, stride = 8;
    const QRgb colours[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(250, 250, 10)};
    // The palette chunk gives its own length 8 and four entries, each written blue, green, red and
    // a zero byte.
    QByteArray palette = le32(8) + le32(4);
    for (QRgb c : colours)
        palette += u8(qBlue(c)) + u8(qGreen(c)) + u8(qRed(c)) + u8(0);
    QByteArray indices;
    QImage expected(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < stride; ++x) {
            // Indices cycle along diagonals, so all four colours appear in every row.
            const int index = (x + y) % 4;
            indices += char(index);
            if (x < width)
                expected.setPixel(x, y, colours[index]);
        }
    }
    const QByteArray bank = layer(major, QRect(0, 0, width, height), 255, true,
                                  {channel(major, Uncompressed, 0, 0, indices)});
    const QByteArray bytes = fileHeader(major) + attributes(width, height, Uncompressed, 8, 1, major)
                             + block(2, palette, major) + block(3, bank, major);
    return {QStringLiteral("palette.psp"), bytes, expected};
}

PspFixture makeChannelCompositePsp()
{
    const int major = 5, width = 11, height = 6;
    const QImage picture = makeTestPicture(width, height);
    // Composite channel info: its own length 8, one bitmap and three channels, followed by RLE
    // channels of bitmap type 8.
    const QByteArray composite = le32(8) + le16(1) + le16(3);
    QByteArray channels;
    for (const QByteArray &c : rgbChannels(picture, major, Rle, 8))
        channels += c;
    // The bank gives its length 8 and one composite; the layer under it is all black, so a reader
    // that rendered the layers instead would fail the comparison.
    const QByteArray compositeBank = le32(8) + le32(1) + compositeAttributes(major, width, height, Rle, 0)
                                     + block(9, composite + channels, major);
    const QByteArray layers = layer(major, QRect(0, 0, width, height), 255, true,
                                    rgbChannels(solid(width, height, qRgb(0, 0, 0)), major, Lz77));
    const QByteArray bytes = fileHeader(major) + attributes(width, height, Lz77, 24, 1, major)
                             + block(16, compositeBank, major) + block(3, layers, major);
    return {QStringLiteral("channels.psp"), bytes, picture};
}

namespace {

// A composite image bank with an 8 x 8 JPEG thumbnail and the full composite given, over a black layer.
QByteArray jpegCompositePsp(const QByteArray &full, int width, int height)
{
    const int major = 6;
    // The 8 x 8 thumbnail is a different picture from the full composite, so a reader that
    // returned it would not match.
    const QByteArray thumbnail = picture::encodeJpeg(makeTestPicture(8, 8), 90);
    auto jpegBlock = [&](const QByteArray &jpeg) {
        // A JPEG block: its own 14-byte info length, the JPEG byte count, zeroed fields, then the
        // JPEG data.
        return block(18, le32(14) + le32(jpeg.size()) + le32(0) + le16(0) + jpeg, major);
    };
    // Two composites are declared, the 8 x 8 thumbnail of type 1 and then the full picture of type
    // 0, both with compression code 3, and their JPEG blocks follow in the same order.
    const QByteArray compositeBank = le32(8) + le32(2) + compositeAttributes(major, 8, 8, 3, 1)
                                     + compositeAttributes(major, width, height, 3, 0) + jpegBlock(thumbnail)
                                     + jpegBlock(full);
    const QByteArray layers = layer(major, QRect(0, 0, width, height), 255, true,
                                    rgbChannels(solid(width, height, qRgb(0, 0, 0)), major, Lz77));
    return fileHeader(major) + attributes(width, height, Lz77, 24, 1, major) + block(16, compositeBank, major)
           + block(3, layers, major);
}

} // namespace

PspFixture makeJpegCompositePsp()
{
    const QByteArray full = picture::encodeJpeg(makeTestPicture(16, 16), 90);
    // Expected is the codec's own decoding of the same bytes, so JPEG loss does not count against
    // the reader.
    return {QStringLiteral("composite.pspimage"), jpegCompositePsp(full, 16, 16), picture::decodeJpeg(full)};
}

PspFixture makeEmptyJpegCompositePsp()
{
    // Empty bytes give a full composite whose JPEG length is 0; expected stays a null image.
    return {QStringLiteral("emptyjpeg.pspimage"), jpegCompositePsp({}, 16, 16), QImage()};
}

PspFixture makeEmptyChannelPsp()
{
    const int major = 5, width = 9, height = 7;
    // QImage() yields empty planes, so each channel of the 9 x 7 layer declares 0 bytes.
    const QByteArray bank = layer(major, QRect(0, 0, width, height), 255, true,
                                  rgbChannels(QImage(), major, Uncompressed));
    const QByteArray bytes = fileHeader(major) + attributes(width, height, Uncompressed, 24, 1, major)
                             + block(3, bank, major);
    return {QStringLiteral("emptychannel.psp"), bytes, QImage()};
}
