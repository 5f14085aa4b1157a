#include "album/render/photorenderer.h"

#include "album/document/filestorage.h"
#include "album/render/decodescale.h"
#include "album/render/outputfiles.h"
#include "album/render/rendererror.h"
#include "album/render/resample.h"
#include "album/render/resamplestream.h"
#include "album/render/softedge.h"
#include "album/render/stretchdraw.h"
#include "album/render/turns.h"
#include "platform/fileio/atomicfile.h"
#include "platform/fileio/folderidentity.h"
#include "platform/picture/jpegcodec.h"
#include "platform/picture/pictureerror.h"
#include "platform/picture/pictureloader.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>
#include <unistd.h>

using namespace core;
using namespace document;
using namespace fileio;
using namespace picture;

namespace render {

namespace {

// The album's own turn of a photo: 1 left, 2 right, 3 half; any other value leaves it as it is.
bool Turns(int rotation)
{
    return rotation >= 1 && rotation <= 3;
}

// A text (1) or a picture (2) watermark is drawn on the photo.
bool DrawsWatermark(const RenderSettings &s)
{
    return s.Watermark.Kind == 1 || s.Watermark.Kind == 2;
}

QString WithExtension(const QString &fileName, const QString &extension)
{
    const int dot = LastDotPos(fileName);
    return (dot < 0 ? fileName : fileName.left(dot - 1)) + extension;
}

QString OutputPath(const QString &fileName, const RenderSettings &s)
{
    return s.OutputFolder + WebFileName(FileNamePart(fileName), s.Naming);
}

// Every file goes into the output folder as the caller opened it, by its name there: a target is
// the output folder's path joined with that name, which only messages use.

// Writes bytes as target through a temporary file renamed over it, so a failed write keeps the
// old one.
void WriteOutput(const RenderSettings &s, const QString &target, const QByteArray &bytes)
{
    QString error;
    if (!s.Output->replace(FileNamePart(target), bytes, &error))
        throw RenderError(error.toStdString());
}

void WriteJpeg(const RenderSettings &s, const QImage &image, const QString &target, int quality)
{
    WriteOutput(s, target, picture::encodeJpeg(image, quality, target));
}

// Copies through a temporary file renamed over the target, so a failed copy keeps the old one.
void CopyFileOver(const RenderSettings &s, const QString &from, const QString &to)
{
    QString error;
    if (!s.Output->copyIn(from, FileNamePart(to), &error))
        throw RenderError(error.toStdString());
}

void RemoveOutput(const RenderSettings &s, const QString &target)
{
    QString error;
    s.Output->remove(FileNamePart(target), &error);
}

// Whether target is the file at path: the photo itself in its own folder.
bool IsOutput(const RenderSettings &s, const QString &target, const QString &path)
{
    return s.Output->isFile(FileNamePart(target), path);
}

void SavePng(const RenderSettings &s, const QImage &image, const QString &to)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        throw RenderError(QStringLiteral("Cannot write %1: the picture cannot be saved as PNG").arg(to).toStdString());
    WriteOutput(s, to, bytes);
}

QString SameFileMessage(const QString &photo, const QString &target)
{
    return QStringLiteral("The photo [%1] was not rendered: its output file %2 is the photo itself.\r\n"
                          "Choose an output folder other than the photo's own folder.")
        .arg(photo, target);
}

QString ProtectedMessage(const QString &photo, const QString &target)
{
    return QStringLiteral("The photo [%1] was not rendered: its output file %2 is another photo or sound file "
                          "of the album.")
        .arg(photo, target);
}

bool Refused(const MayReplaceFunction &mayReplace, const QString &target)
{
    return mayReplace && !mayReplace(target);
}

// A PNG keeps its transparency through the turn; a GIF cannot be written back.
RenderResult TurnWebPicture(const QString &path, const QString &target, int rotation, const LogFunction &log,
                            const RenderSettings &s)
{
    RenderResult result{RenderOutcome::Turned, target, {}};
    if (AsciiLower(path).contains(QLatin1String(".png"))) {
        QImage image(path, "PNG");
        if (image.isNull())
            throw RenderError(QStringLiteral("Cannot read the PNG picture %1").arg(path).toStdString());
        const qreal angle = rotation == 1 ? -90 : rotation == 2 ? 90 : 180;
        SavePng(s, image.transformed(QTransform().rotate(angle)), target);
        return result;
    }
    CopyFileOver(s, path, target);
    result.Outcome = RenderOutcome::CopiedUnturned;
    result.Message =
        QStringLiteral("The photo [%1] was copied without turning it: GIF pictures cannot be written.").arg(path);
    if (log)
        log(result.Message);
    return result;
}

// Decodes a JPEG straight into its turned layout, a strip of rows at a time: the turned picture
// is the only full-size one, where turning a whole decode would hold two. The turn is the file's
// own orientation and then the album's quarter turn. The strip's rows also feed the thumbnail's
// reduction.
class TurningSink final : public picture::JpegRowSink
{
public:
    TurningSink(int rotation, ThumbnailSource *thumbnail) : m_rotation(rotation), m_thumbnail(thumbnail) {}

    void oriented(Orientation orientation) override { m_orientation = orientation; }
    void started(QSize size) override
    {
        m_size = size;
        const Orientation turn = m_orientation.then(Orientation::fromTurn(m_rotation));
        m_turned = QImage(turn.apply(size), QImage::Format_RGB32);
        m_strip = QImage(size.width(), kStrip, QImage::Format_RGB32);
        m_place = PlacementFor(turn, size, m_turned.bytesPerLine() / 4);
        m_thumbnail.Started(size, m_orientation);
    }
    Room roomFor(int, int count) override { return {m_strip.bits(), m_strip.bytesPerLine(), std::min(count, kStrip)}; }
    void filled(int firstRow, int count) override
    {
        m_thumbnail.Add(m_strip.constBits(), m_strip.bytesPerLine(), count);
        const int w = m_size.width();
        const qsizetype from = m_strip.bytesPerLine() / 4;
        const auto *strip = reinterpret_cast<const QRgb *>(m_strip.constBits());
        auto *turned = reinterpret_cast<QRgb *>(m_turned.bits());
        // Each source pixel goes where the turned picture takes it from.
        for (int x = 0; x < w; ++x) {
            const qsizetype column = m_place.origin + x * m_place.perColumn;
            for (int i = 0; i < count; ++i)
                turned[column + (firstRow + i) * m_place.perRow] = strip[i * from + x] | 0xFF000000u;
        }
    }

    QImage TakeTurned() { return std::exchange(m_turned, QImage()); }
    void KeepThumbnail() { m_thumbnail.Keep(); }

private:
    static constexpr int kStrip = 16;
    int m_rotation;
    Orientation m_orientation;
    ThumbnailRows m_thumbnail;
    QSize m_size;
    QImage m_turned, m_strip;
    OrientedPlacement m_place;
};

RenderResult CopyOrTurn(const QString &source, const QString &path, const QString &target, int rotation,
                        const RenderSettings &s, const LogFunction &log, ThumbnailSource *thumbnail)
{
    if (IsOutput(s, target, path) || IsOutput(s, target, source)) {
        if (!Turns(rotation))
            return {RenderOutcome::AlreadyInPlace, target, {}};
        RenderResult skipped{RenderOutcome::SkippedSameFile, target, SameFileMessage(source, target)};
        if (log)
            log(skipped.Message);
        return skipped;
    }
    if (!Turns(rotation)) {
        CopyFileOver(s, path, target);
        return {RenderOutcome::Copied, target, {}};
    }
    if (!IsJpegName(path))
        return TurnWebPicture(path, target, rotation, log, s);
    TurningSink sink(rotation, thumbnail);
    picture::readJpegRows(path, sink);
    WriteJpeg(s, sink.TakeTurned(), target, s.CompressionRatio);
    sink.KeepThumbnail();
    return {RenderOutcome::Turned, target, {}};
}

// Kept whole size, the picture is shared rather than drawn into a second one.
QImage Resized(const QImage &source, QSize size)
{
    if (size == source.size())
        return source.convertToFormat(QImage::Format_RGB32);
    QImage out(size, QImage::Format_RGB32);
    StretchDraw(out, out.rect(), source);
    return out;
}

// Decodes straight into the resampler's own rows, which the other cores reduce while the decoder
// goes on: no full-size picture is ever filled and no row is copied. With an encoder quality the
// output rows are also JPEG-encoded as they are made.
class ResamplingSink final : public picture::JpegRowSink
{
public:
    ResamplingSink(int rotation, const RenderSettings &s, ThumbnailSource *thumbnail, const QString &target = {})
        : m_rotation(rotation), m_settings(s), m_thumbnail(thumbnail), m_target(target)
    {
    }

    void oriented(Orientation orientation) override { m_orientation = orientation; }
    // Only the detail the output (and the thumbnail) shows is decoded.
    int scaleDenominator(QSize stored) override
    {
        m_original = stored;
        m_denominator = DecodeDenominator(stored, {Output(), m_thumbnail.ReductionFor(stored, m_orientation)});
        return m_denominator;
    }
    void started(QSize size) override
    {
        if (m_original.isEmpty())
            m_original = size;
        m_thumbnail.Started(size, m_orientation, m_original);
        const QSize output = Output();
        m_stream.emplace(size, ScaledSource{m_original, m_denominator}, output, Lanczos3Filter, 3.0f);
        // Rows that must still be turned cannot be encoded as they come.
        if (m_target.isEmpty() || !m_orientation.isUpright())
            return;
        m_encoder.emplace(output, m_settings.CompressionRatio, m_target);
        m_stream->OnRowsMade(
            [this](const uchar *bits, qsizetype stride, int, int count) { m_encoder->writeRows(bits, stride, count); });
    }
    Room roomFor(int firstRow, int count) override
    {
        const ResampleStream::RowRoom room = m_stream->RoomFor(firstRow, count);
        m_room = {room.Bits, room.Stride, room.Count};
        return m_room;
    }
    void filled(int firstRow, int count) override
    {
        // The clean rows, before the stream's other cores may reuse their room.
        m_thumbnail.Add(m_room.bits, m_room.stride, count);
        m_stream->RowsWritten(firstRow, count);
    }

    // The resampled picture as stored: Orientation says how the file asks to turn it.
    QImage Finish() { return m_stream->Finish(); }
    Orientation FileOrientation() const { return m_orientation; }
    bool Encoding() const { return m_encoder.has_value(); }
    QByteArray FinishEncoded()
    {
        m_stream->Finish();
        return m_encoder->finish();
    }
    void KeepThumbnail() { m_thumbnail.Keep(); }

private:
    // Resampled as stored, to the size that fits the box once turned.
    QSize Output() const
    {
        return RenderedSize(m_original, m_orientation.then(Orientation::fromTurn(m_rotation)), m_settings);
    }

    QSize m_original; // as stored in the file
    int m_denominator = 1;
    int m_rotation;
    Orientation m_orientation;
    const RenderSettings &m_settings;
    ThumbnailRows m_thumbnail;
    QString m_target;
    Room m_room{nullptr, 0, 0};
    // The encoder outlives the stream, whose workers may still be passing it rows when a failure
    // ends the decode.
    std::optional<picture::JpegRowEncoder> m_encoder;
    std::optional<ResampleStream> m_stream;
};

// The photo resampled as stored; orientation gets the turn its file asks for.
QImage DecodeResampled(const QString &path, int rotation, const RenderSettings &s, ThumbnailSource *thumbnail,
                       Orientation *orientation)
{
    ResamplingSink sink(rotation, s, thumbnail);
    picture::readJpegRows(path, sink);
    QImage output = sink.Finish();
    *orientation = sink.FileOrientation();
    sink.KeepThumbnail();
    return output;
}

// The photo stretched as stored, from a decode at the scale its output and thumbnail need;
// orientation gets the turn its file asks for.
QImage DecodeStretched(const QString &path, int rotation, const RenderSettings &s, ThumbnailSource *thumbnail,
                       Orientation *orientation)
{
    QSize stored;
    const QImage decoded = picture::readJpeg(
        path,
        [&](QSize size, Orientation turn) {
            const QSize output = RenderedSize(size, turn.then(Orientation::fromTurn(rotation)), s);
            const QSize reduction = thumbnail && thumbnail->wanted() ? thumbnail->StoredReductionSize(size, turn)
                                                                     : QSize();
            return DecodeDenominator(size, {output, reduction});
        },
        &stored, orientation);
    if (thumbnail)
        thumbnail->Keep(decoded, *orientation, stored);
    return Resized(decoded, RenderedSize(stored, orientation->then(Orientation::fromTurn(rotation)), s));
}

// When nothing is drawn on the resampled picture any more, it is encoded while the photo still
// decodes: the same bytes as encoding it afterwards.
bool NothingAfterResampling(int rotation, const RenderSettings &s)
{
    return !s.SoftEdge && !Turns(rotation) && !DrawsWatermark(s);
}

void WriteTurned(const QImage &picture, Orientation turn, const QString &target, const RenderSettings &s,
                 const QImage &band = {}, int bandTop = 0);

void DecodeResampleAndWrite(const QString &path, const QString &target, const RenderSettings &s,
                            ThumbnailSource *thumbnail)
{
    ResamplingSink sink(0, s, thumbnail, target);
    picture::readJpegRows(path, sink);
    if (sink.Encoding())
        WriteOutput(s, target, sink.FinishEncoded());
    else
        WriteTurned(sink.Finish(), sink.FileOrientation(), target, s);
    sink.KeepThumbnail();
}

// The picture turned (by a quarter turn, or as its file asks and then by a quarter turn) and
// encoded a strip of turned rows at a time, each read straight from the unturned picture: the same
// file as turning it first, without a second full-size picture. Rows [bandTop, bandTop + band
// height) come from band instead (the turned rows a watermark was drawn on).
void WriteTurned(const QImage &picture, Orientation turn, const QString &target, const RenderSettings &s,
                 const QImage &band, int bandTop)
{
    const QImage source = picture.convertToFormat(QImage::Format_RGB32);
    const QSize size = turn.apply(source.size());
    picture::JpegRowEncoder encoder(size, s.CompressionRatio, target);
    constexpr int kStrip = 16;
    QImage strip(size.width(), kStrip, QImage::Format_RGB32);
    for (int top = 0; top < size.height(); top += kStrip) {
        const int count = std::min(kStrip, size.height() - top);
        OrientedRows(source, turn, top, count, reinterpret_cast<QRgb *>(strip.bits()), strip.bytesPerLine() / 4);
        for (int i = 0; i < count; ++i) {
            const int inBand = top + i - bandTop;
            if (inBand >= 0 && inBand < band.height())
                std::memcpy(strip.scanLine(i), band.constScanLine(inBand), size_t(size.width()) * 4);
        }
        encoder.writeRows(strip.constBits(), strip.bytesPerLine(), count);
    }
    WriteOutput(s, target, encoder.finish());
}

// A quarter-turned picture with its watermark, written without a second full-size picture: only
// the rows the watermark may change are turned into a picture of their own and marked.
void WriteTurnedWithWatermark(const QImage &picture, int rotation, const RenderSettings &s, const QString &target)
{
    const QImage source = picture.convertToFormat(QImage::Format_RGB32);
    const QSize turned = source.size().transposed();
    QImage mark;
    if (s.Watermark.Kind == 2)
        mark = picture::LoadPicture(s.WatermarkImage);
    const auto [first, last] = s.Watermark.Kind == 1
                                   ? TextWatermarkRows(turned, s.Watermark)
                                   : PictureWatermarkRows(turned, mark.size(), s.Watermark.Orientation);
    QImage band;
    if (last > first) {
        band = QImage(turned.width(), last - first, QImage::Format_RGB32);
        TurnedRows(source, rotation, first, band.height(), reinterpret_cast<QRgb *>(band.bits()),
                   band.bytesPerLine() / 4);
    }
    if (s.Watermark.Kind == 1)
        DrawTextWatermark(band, turned, first, s.Watermark);
    else
        DrawPictureWatermark(band, turned, first, mark, s.Watermark.Orientation);
    WriteTurned(source, Orientation::fromTurn(rotation), target, s, band, first);
}

// RotateBitmap180 within the picture's own pixels: a half turn reverses the order of them all.
QImage TurnedHalfInPlace(QImage picture)
{
    if (picture.format() != QImage::Format_RGB32)
        picture = picture.convertToFormat(QImage::Format_RGB32);
    auto *pixels = reinterpret_cast<QRgb *>(picture.bits()); // RGB32 rows hold no padding
    const qsizetype n = qsizetype(picture.width()) * picture.height();
    std::reverse(pixels, pixels + n);
    for (qsizetype i = 0; i < n; ++i)
        pixels[i] |= 0xFF000000u;
    return picture;
}

RenderResult FullRoute(const QString &source, const QString &path, const QString &target, int rotation, bool converted,
                       const RenderSettings &s, const LogFunction &log, ThumbnailSource *thumbnail)
{
    // A converted photo's thumbnail was kept from the photo itself as it was converted, not from
    // its JPEG copy.
    if (converted)
        thumbnail = nullptr;
    // The converted copy is ours to replace; the photo itself never is.
    if (IsOutput(s, target, source) || (!converted && IsOutput(s, target, path))) {
        RenderResult skipped{RenderOutcome::SkippedSameFile, target, SameFileMessage(source, target)};
        if (log)
            log(skipped.Message);
        return skipped;
    }
    // A failure below leaves no stale picture behind, as the album always did.
    if (!converted)
        RemoveOutput(s, target);

    QImage output;
    if (s.Resample && NothingAfterResampling(rotation, s)) {
        DecodeResampleAndWrite(path, target, s, thumbnail);
        return {RenderOutcome::Rendered, target, {}};
    }
    // Resized as stored, to the size that fits the box once turned.
    Orientation orientation;
    if (s.Resample) {
        output = DecodeResampled(path, rotation, s, thumbnail, &orientation);
    } else {
        output = DecodeStretched(path, rotation, s, thumbnail, &orientation);
    }
    const bool drawn = s.SoftEdge || DrawsWatermark(s);
    if (!orientation.isUpright()) {
        if (!drawn) {
            WriteTurned(output, orientation.then(Orientation::fromTurn(rotation)), target, s);
            return {RenderOutcome::Rendered, target, {}};
        }
        // The edge and the mark go on the photo as the camera meant it, under the album's turn.
        output = Oriented(output, orientation);
    }
    if (s.SoftEdge)
        Mask(output, picture::readJpeg(s.ProgramFolder + QStringLiteral("mask.jpg")), s.WebPhotoBgColor);
    const bool turn = Turns(rotation);
    const bool watermark = DrawsWatermark(s);
    if (turn && !watermark) {
        WriteTurned(output, Orientation::fromTurn(rotation), target, s);
        return {RenderOutcome::Rendered, target, {}};
    }
    if (turn && rotation != 3) {
        WriteTurnedWithWatermark(output, rotation, s, target);
        return {RenderOutcome::Rendered, target, {}};
    }
    if (turn)
        output = TurnedHalfInPlace(std::move(output));
    if (s.Watermark.Kind == 1)
        DrawTextWatermark(output, s.Watermark);
    else if (s.Watermark.Kind == 2)
        DrawPictureWatermark(output, picture::LoadPicture(s.WatermarkImage), s.Watermark.Orientation);
    WriteJpeg(s, output, target, s.CompressionRatio);
    return {RenderOutcome::Rendered, target, {}};
}

// Bytes a pixel: a Format_RGB32 picture; an encoder with optimised Huffman tables, which keeps
// the whole picture's coefficients (3 bytes a pixel at 4:2:0) and the file it makes twice over.
constexpr double kPictureBytes = 4;
constexpr double kEncoderBytes = 5;
// Bytes a source column: the decoder's strip of rows and libjpeg's own row buffers.
constexpr qint64 kRowBytes = 256;
// Whatever the size: the coder's tables and buffers, a copy's piece of the file.
constexpr qint64 kFixedBytes = 2 * 1024 * 1024;
// A text watermark: the font and the glyphs it is drawn with, loaded with the first text drawn.
constexpr qint64 kTextBytes = 2 * 1024 * 1024;
// Far beyond any memory: sums and products saturate there.
constexpr qint64 kMostBytes = qint64(9e18);

qint64 Bytes(qint64 width, qint64 height, double perPixel)
{
    const double bytes = double(std::max<qint64>(width, 0)) * double(std::max<qint64>(height, 0)) * perPixel;
    return bytes >= double(kMostBytes) ? kMostBytes : qint64(bytes);
}

qint64 Bytes(QSize size, double perPixel)
{
    return Bytes(size.width(), size.height(), perPixel);
}

qint64 Plus(qint64 a, qint64 b)
{
    return a > kMostBytes - b ? kMostBytes : a + b;
}

qint64 DecodeNeed(QSize size, qint64 decoderBytes, bool jpeg)
{
    if (!jpeg)
        return Bytes(size, 2 * kPictureBytes); // the picture read and its opaque copy
    return Plus(decoderBytes, kRowBytes * std::max(size.width(), 0));
}

// The full route: decoded (streamed into the resampler, or whole), then resized, edged, turned and
// marked, then encoded.
qint64 FullRouteNeed(QSize original, qint64 decoderBytes, int rotation, const RenderSettings &s)
{
    const QSize out = RenderedSize(original, rotation, s);
    // Decoded at the scale the output needs; the coefficients of a progressive photo are whole.
    const QSize decoded = DecodedSize(original, {out});
    const qint64 decode = DecodeNeed(decoded, decoderBytes, true);
    const qint64 encode = Bytes(out, kEncoderBytes);
    // The picture made, and the mask, watermark band or turned rows drawn beside it.
    const bool beside = s.SoftEdge || DrawsWatermark(s) || Turns(rotation);
    const qint64 made = Bytes(out, (beside ? 2 : 1) * kPictureBytes);
    if (s.Resample) {
        // Photos made several at once resample on their decoding thread; the ring slots a helper
        // would add are counted all the same.
        const qint64 stream = ResampleStream::MemoryFor(decoded, out, 1);
        if (NothingAfterResampling(rotation, s))
            return Plus(Plus(decode, stream), encode);
        return std::max(Plus(decode, stream), Plus(made, encode));
    }
    const qint64 whole = Bytes(decoded, kPictureBytes);
    return std::max(Plus(decode, whole), Plus(Plus(whole, made), encode));
}

QString ErrorText(const std::exception &e)
{
    if (const auto *p = dynamic_cast<const picture::PictureError *>(&e))
        return p->message();
    return QString::fromUtf8(e.what());
}

} // namespace

namespace {

// The integer part of a side worked out in floating point. A box or percentage that rounds a side
// to nothing still gives a picture; one from a file made elsewhere can ask for more than an int
// holds (or for no number at all), which is held at the largest int, where the memory check
// refuses it.
int Side(double v)
{
    if (!(v >= 1))
        return 1;
    if (v >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return static_cast<int>(v);
}

} // namespace

QSize RenderedSize(QSize original, int rotation, const RenderSettings &s)
{
    return RenderedSize(original, Orientation::fromTurn(rotation), s);
}

QSize RenderedSize(QSize original, Orientation turn, const RenderSettings &s)
{
    const int w0 = original.width(), h0 = original.height();
    int bw = s.RemotePhotoWidth, bh = s.RemotePhotoHeight;
    if (turn.swap)
        std::swap(bw, bh);
    double w = w0, h = h0;
    if (s.RemoteResize == 1) {
        const float scale = static_cast<float>(std::min(static_cast<double>(bw) / w0, static_cast<double>(bh) / h0));
        w = w0 * static_cast<double>(scale);
        h = h0 * static_cast<double>(scale);
    } else if (s.RemoteResize == 2) {
        const double p = s.PhotoResizePercentage;
        w = (w0 * p) * 0.01;
        h = (h0 * p) * 0.01;
    }
    return {Side(w), Side(h)};
}

qint64 PictureBytes(qint64 width, qint64 height)
{
    return Bytes(width, height, kPictureBytes);
}

qint64 RenderMemoryNeed(const FileStorage &photo, QSize original, qint64 decoderBytes, const RenderSettings &s)
{
    const QString &source = photo.SourcePath;
    const int rotation = photo.Rotation;
    const bool turn = Turns(rotation);
    const bool jpeg = IsJpegName(source);
    // A conversion holds the picture read, its opaque copy and the encoder; the JPEG it writes is
    // then rendered as any baseline JPEG, after the conversion has let go of all three.
    const bool converted = !IsWebPictureName(source);
    const qint64 conversion = converted ? Plus(DecodeNeed(original, 0, false), Bytes(original, kEncoderBytes)) : 0;
    if (converted)
        decoderBytes = 0;
    const bool plain = !s.CompressJPEG && !s.SoftEdge && s.Watermark.Kind <= 0 && s.RemoteResize <= 0;
    qint64 route = 0;
    if (!plain && (jpeg || converted)) {
        route = FullRouteNeed(original, decoderBytes, rotation, s);
        if (s.Watermark.Kind == 1)
            route = Plus(route, kTextBytes);
        if (s.Watermark.Kind == 2) {
            const QSize mark = QImageReader(s.WatermarkImage).size();
            route = Plus(route, Bytes(mark, kPictureBytes));
        }
    } else if (!turn) {
        route = DecodeNeed(original, decoderBytes, jpeg); // a copy: only its thumbnail's decode
    } else if (jpeg) {
        // Decoded straight into its turned picture, which is then encoded whole.
        route = Plus(std::max(DecodeNeed(original, decoderBytes, true), Bytes(original, kEncoderBytes)),
                     Bytes(original, kPictureBytes));
    } else {
        route = Bytes(original, 3 * kPictureBytes); // a PNG turned: the picture, its turn, the file
    }
    return Plus(kFixedBytes, std::max(conversion, route));
}

qint64 ThumbnailMemoryNeed(QSize size, qint64 decoderBytes, bool jpeg)
{
    return Plus(kFixedBytes, DecodeNeed(size, decoderBytes, jpeg));
}

namespace {

// The settings with the folder the files go into: the caller's, or one opened for this call and
// kept in opened. Why not, when it cannot be opened.
QString WithOutput(const RenderSettings &s, RenderSettings *withOutput, std::unique_ptr<OutputFiles> *opened)
{
    *withOutput = s;
    if (s.Output)
        return {};
    QString error;
    *opened = OpenOutputFiles(s.OutputFolder, s.OutputSync, &error);
    withOutput->Output = opened->get();
    return *opened ? QString() : error;
}

// The file name in the output folder as a path that reaches that very file for the decoders,
// whatever the folder's path names meanwhile; the path itself when the system names no open files.
class OpenedOutput
{
public:
    OpenedOutput(const RenderSettings &s, const QString &target) : m_path(target)
    {
        m_fd = s.Output->openToRead(FileNamePart(target), nullptr);
        const QString self = QStringLiteral("/proc/self/fd/%1").arg(m_fd);
        if (m_fd >= 0 && QFileInfo::exists(self))
            m_path = self;
    }
    ~OpenedOutput()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    OpenedOutput(const OpenedOutput &) = delete;
    OpenedOutput &operator=(const OpenedOutput &) = delete;
    const QString &path() const { return m_path; }

private:
    QString m_path;
    int m_fd = -1;
};

RenderResult ConvertToJpeg(FileStorage &photo, const RenderSettings &s, const LogFunction &log,
                           const MayReplaceFunction &mayReplace, ThumbnailSource *thumbnail);

} // namespace

RenderResult GraphicToJPEG(FileStorage &photo, const RenderSettings &settings, const LogFunction &log,
                           const MayReplaceFunction &mayReplace, ThumbnailSource *thumbnail)
{
    if (IsWebPictureName(photo.SourcePath))
        return {RenderOutcome::AlreadyInPlace, photo.SourcePath, {}};
    RenderSettings s;
    std::unique_ptr<OutputFiles> opened;
    if (const QString error = WithOutput(settings, &s, &opened); !error.isEmpty())
        return {RenderOutcome::Failed, OutputPath(photo.SourcePath, settings), error};
    return ConvertToJpeg(photo, s, log, mayReplace, thumbnail);
}

namespace {

RenderResult ConvertToJpeg(FileStorage &photo, const RenderSettings &s, const LogFunction &log,
                           const MayReplaceFunction &mayReplace, ThumbnailSource *thumbnail)
{
    const QString source = photo.SourcePath;
    QImage image;
    QString readError;
    try {
        image = picture::LoadPicture(source);
        if (thumbnail)
            thumbnail->Keep(image);
    } catch (const std::exception &e) {
        readError = QStringLiteral("Error reading file ") + source + QStringLiteral("\r\n ") + ErrorText(e);
        if (log)
            log(readError);
    }
    const QString target = OutputPath(WithExtension(FileNamePart(source), QStringLiteral(".jpg")), s);
    // The record keeps its own picture rather than name a file that was not written for it.
    if (!IsOutput(s, target, source) && Refused(mayReplace, target))
        return {RenderOutcome::SkippedProtected, target, ProtectedMessage(source, target)};
    photo.ConvertedToJPEG = true;
    photo.WorkingPath = target;
    try {
        if (IsOutput(s, target, source))
            throw RenderError("the converted file would replace the photo itself");
        RemoveOutput(s, target);
        if (image.isNull())
            throw RenderError("no picture was read");
        WriteJpeg(s, image, target, s.Compression2);
    } catch (const std::exception &e) {
        const QString message = QStringLiteral("Error converting [") + source + QStringLiteral("] to JPEG \n\r")
                                + ErrorText(e);
        if (log)
            log(message);
        return {RenderOutcome::Failed, target, readError.isEmpty() ? message : readError};
    }
    return {RenderOutcome::Rendered, target, {}};
}

} // namespace

RenderResult RenderPhoto(FileStorage &photo, const RenderSettings &settings, const LogFunction &log,
                         const MayReplaceFunction &mayReplace, ThumbnailSource *thumbnail)
{
    const QString source = photo.SourcePath;
    const int rotation = photo.Rotation;
    RenderSettings s;
    std::unique_ptr<OutputFiles> opened;
    if (const QString error = WithOutput(settings, &s, &opened); !error.isEmpty())
        return {RenderOutcome::Failed, OutputPath(source, settings), error};
    bool converted = false;
    QString path = source;
    if (!IsWebPictureName(source)) {
        const RenderResult conversion = ConvertToJpeg(photo, s, log, mayReplace, thumbnail);
        if (!conversion.ok())
            return conversion;
        converted = true;
        path = photo.WorkingPath; // the JPEG just written, under the name it was written as
    }
    const QString target = OutputPath(path, s);
    // The photo's own file and its fresh JPEG copy are judged by the routes themselves.
    const bool ownFile = IsOutput(s, target, source) || (converted && IsOutput(s, target, path));
    if (!ownFile && Refused(mayReplace, target))
        return {RenderOutcome::SkippedProtected, target, ProtectedMessage(source, target)};
    const bool plain = !s.CompressJPEG && !s.SoftEdge && s.Watermark.Kind <= 0 && s.RemoteResize <= 0;
    const bool full = !plain && (IsJpegName(path) || converted);
    try {
        // The converted copy is read back from the folder it was written into.
        std::optional<OpenedOutput> copy;
        if (converted)
            path = copy.emplace(s, path).path();
        if (full)
            return FullRoute(source, path, target, rotation, converted, s, log, thumbnail);
        return CopyOrTurn(source, path, target, rotation, s, log, converted ? nullptr : thumbnail);
    } catch (const std::exception &e) {
        return {RenderOutcome::Failed, target, ErrorText(e)};
    }
}

} // namespace render
