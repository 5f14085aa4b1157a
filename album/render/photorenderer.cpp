#include "album/render/photorenderer.h"

#include "album/document/filestorage.h"
#include "album/render/rendererror.h"
#include "album/render/resample.h"
#include "album/render/resamplestream.h"
#include "album/render/softedge.h"
#include "album/render/stretchdraw.h"
#include "album/render/turns.h"
#include "platform/fileio/atomicfile.h"
#include "platform/picture/jpegcodec.h"
#include "platform/picture/pictureerror.h"
#include "platform/picture/pictureloader.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>

using namespace core;
using namespace document;
using namespace fileio;
using namespace picture;

namespace render {

namespace {

std::filesystem::path FsPath(const QString &path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// The same file by device and inode, whatever the two names look like.
bool SameFile(const QString &a, const QString &b)
{
    std::error_code ec;
    const bool same = std::filesystem::equivalent(FsPath(a), FsPath(b), ec);
    return !ec && same;
}

bool ContainsAny(const QString &lowerPath, std::initializer_list<const char *> parts)
{
    return std::any_of(parts.begin(), parts.end(), [&](const char *p) { return lowerPath.contains(QLatin1String(p)); });
}

bool IsWebPicture(const QString &path)
{
    return ContainsAny(AsciiLower(path), {".jp", ".png", ".gif"});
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

void AllowReadWrite(const QString &file)
{
    if (QFile::exists(file))
        QFile::setPermissions(file, QFile::permissions(file) | QFile::ReadOwner | QFile::WriteOwner);
}

// Copies through a temporary file renamed over the target, so a failed copy keeps the old one.
void CopyFileOver(const QString &from, const QString &to)
{
    QString error;
    if (!fileio::copyFileOver(from, to, &error))
        throw RenderError(error.toStdString());
}

void SavePng(const QImage &image, const QString &to)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QString error;
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        throw RenderError(QStringLiteral("Cannot write %1: the picture cannot be saved as PNG").arg(to).toStdString());
    if (!fileio::replaceFile(to, bytes, &error))
        throw RenderError(error.toStdString());
}

QImage Turned(int rotation, const QImage &image)
{
    QImage turned;
    RotateBitmap(rotation, image, turned);
    return turned;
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
RenderResult TurnWebPicture(const QString &path, const QString &target, int rotation, const LogFunction &log)
{
    RenderResult result{RenderOutcome::Turned, target, {}};
    if (AsciiLower(path).contains(QLatin1String(".png"))) {
        QImage image(path, "PNG");
        if (image.isNull())
            throw RenderError(QStringLiteral("Cannot read the PNG picture %1").arg(path).toStdString());
        const qreal angle = rotation == 1 ? -90 : rotation == 2 ? 90 : 180;
        SavePng(image.transformed(QTransform().rotate(angle)), target);
        return result;
    }
    CopyFileOver(path, target);
    result.Outcome = RenderOutcome::CopiedUnturned;
    result.Message =
        QStringLiteral("The photo [%1] was copied without turning it: GIF pictures cannot be written.").arg(path);
    if (log)
        log(result.Message);
    return result;
}

RenderResult CopyOrTurn(const QString &source, const QString &path, const QString &target, int rotation,
                        const RenderSettings &s, const LogFunction &log)
{
    if (SameFile(path, target) || SameFile(source, target)) {
        if (rotation <= 0 || rotation > 3)
            return {RenderOutcome::AlreadyInPlace, target, {}};
        RenderResult skipped{RenderOutcome::SkippedSameFile, target, SameFileMessage(source, target)};
        if (log)
            log(skipped.Message);
        return skipped;
    }
    if (rotation <= 0 || rotation > 3) {
        CopyFileOver(path, target);
        return {RenderOutcome::Copied, target, {}};
    }
    if (!AsciiLower(path).contains(QLatin1String(".jp")))
        return TurnWebPicture(path, target, rotation, log);
    picture::writeJpeg(Turned(rotation, picture::readJpeg(path)), target, s.CompressionRatio);
    return {RenderOutcome::Turned, target, {}};
}

QImage Resized(const QImage &source, QSize size, bool resample)
{
    QImage out(size, QImage::Format_RGB32);
    if (resample)
        StretchAndResample(source, out, Lanczos3Filter, 3.0f);
    else if (size == source.size())
        out = source.convertToFormat(QImage::Format_RGB32);
    else
        StretchDraw(out, out.rect(), source);
    return out;
}

// Decodes straight into the resampler's own rows, which the other cores reduce while the decoder
// goes on: no full-size picture is ever filled and no row is copied. With an encoder quality the
// output rows are also JPEG-encoded as they are made.
class ResamplingSink final : public picture::JpegRowSink
{
public:
    ResamplingSink(int rotation, const RenderSettings &s, const QString &target = {})
        : m_rotation(rotation), m_settings(s), m_target(target)
    {
    }

    void started(QSize size) override
    {
        m_original = size;
        const QSize output = RenderedSize(size, m_rotation, m_settings);
        m_stream.emplace(size, output, Lanczos3Filter, 3.0f);
        if (m_target.isEmpty())
            return;
        m_encoder.emplace(output, m_settings.CompressionRatio, m_target);
        m_stream->OnRowsMade(
            [this](const uchar *bits, qsizetype stride, int, int count) { m_encoder->writeRows(bits, stride, count); });
    }
    Room roomFor(int firstRow, int count) override
    {
        const ResampleStream::RowRoom room = m_stream->RoomFor(firstRow, count);
        return {room.Bits, room.Stride, room.Count};
    }
    void filled(int firstRow, int count) override { m_stream->RowsWritten(firstRow, count); }

    QImage Finish() { return m_stream->Finish(); }
    QByteArray FinishEncoded(QImage *picture)
    {
        *picture = m_stream->Finish();
        return m_encoder->finish();
    }
    QSize Original() const { return m_original; }

private:
    QSize m_original;
    int m_rotation;
    const RenderSettings &m_settings;
    QString m_target;
    // The encoder outlives the stream, whose workers may still be passing it rows when a failure
    // ends the decode.
    std::optional<picture::JpegRowEncoder> m_encoder;
    std::optional<ResampleStream> m_stream;
};

// The thumbnail's share of the decode: the web image reduced to cover thumbnail->Wanted. A web
// image larger than the photo, or one that does not cover Wanted, is no better than the photo
// itself, and nothing is kept.
void KeepForThumbnail(const QImage &web, QSize original, ThumbnailSource *thumbnail)
{
    if (!thumbnail || thumbnail->Wanted.isEmpty() || web.isNull())
        return;
    const QSize wanted = thumbnail->Wanted;
    if (web.width() > original.width() || web.height() > original.height() || web.width() < wanted.width()
        || web.height() < wanted.height())
        return;
    const double scale = std::max(double(wanted.width()) / web.width(), double(wanted.height()) / web.height());
    const QSize size(std::clamp(int(std::ceil(web.width() * scale)), wanted.width(), web.width()),
                     std::clamp(int(std::ceil(web.height() * scale)), wanted.height(), web.height()));
    QImage reduced = web.convertToFormat(QImage::Format_RGB32);
    if (size != web.size()) {
        reduced = QImage(size, QImage::Format_RGB32);
        StretchAndResample(web, reduced, Lanczos3Filter, 3.0f);
    }
    thumbnail->Picture = std::move(reduced);
    thumbnail->Original = original;
}

QImage DecodeResampled(const QString &path, int rotation, const RenderSettings &s, ThumbnailSource *thumbnail)
{
    ResamplingSink sink(rotation, s);
    picture::readJpegRows(path, sink);
    QImage output = sink.Finish();
    KeepForThumbnail(output, sink.Original(), thumbnail);
    return output;
}

// When nothing is drawn on the resampled picture any more, it is encoded while the photo still
// decodes: the same bytes as encoding it afterwards.
bool NothingAfterResampling(int rotation, const RenderSettings &s)
{
    return !s.SoftEdge && !(rotation >= 1 && rotation <= 3) && s.Watermark.Kind != 1 && s.Watermark.Kind != 2;
}

void DecodeResampleAndWrite(const QString &path, const QString &target, const RenderSettings &s,
                            ThumbnailSource *thumbnail)
{
    ResamplingSink sink(0, s, target);
    picture::readJpegRows(path, sink);
    QImage output;
    picture::writeJpegBytes(sink.FinishEncoded(&output), target);
    KeepForThumbnail(output, sink.Original(), thumbnail);
}

RenderResult FullRoute(const QString &source, const QString &path, const QString &target, int rotation, bool converted,
                       const RenderSettings &s, const LogFunction &log, ThumbnailSource *thumbnail)
{
    // A converted photo's thumbnail is made from the photo itself, not from its JPEG copy.
    if (converted)
        thumbnail = nullptr;
    // The converted copy is ours to replace; the photo itself never is.
    if (SameFile(source, target) || (!converted && SameFile(path, target))) {
        RenderResult skipped{RenderOutcome::SkippedSameFile, target, SameFileMessage(source, target)};
        if (log)
            log(skipped.Message);
        return skipped;
    }
    // A failure below leaves no stale picture behind, as the album always did.
    if (!converted)
        QFile::remove(target);

    QImage output;
    if (s.Resample && NothingAfterResampling(rotation, s)) {
        DecodeResampleAndWrite(path, target, s, thumbnail);
        return {RenderOutcome::Rendered, target, {}};
    }
    if (s.Resample) {
        output = DecodeResampled(path, rotation, s, thumbnail);
    } else {
        const QImage original = picture::readJpeg(path);
        output = Resized(original, RenderedSize(original.size(), rotation, s), false);
    }
    if (s.SoftEdge)
        Mask(output, picture::readJpeg(s.ProgramFolder + QStringLiteral("mask.jpg")), s.WebPhotoBgColor);
    if (rotation >= 1 && rotation <= 3)
        output = Turned(rotation, output);
    if (s.Watermark.Kind == 1)
        DrawTextWatermark(output, s.Watermark);
    else if (s.Watermark.Kind == 2)
        DrawPictureWatermark(output, picture::LoadPicture(s.WatermarkImage), s.Watermark.Orientation);
    picture::writeJpeg(output, target, s.CompressionRatio);
    return {RenderOutcome::Rendered, target, {}};
}

QString ErrorText(const std::exception &e)
{
    if (const auto *p = dynamic_cast<const picture::PictureError *>(&e))
        return p->message();
    return QString::fromUtf8(e.what());
}

} // namespace

QSize RenderedSize(QSize original, int rotation, const RenderSettings &s)
{
    const int w0 = original.width(), h0 = original.height();
    int bw = s.RemotePhotoWidth, bh = s.RemotePhotoHeight;
    if (rotation == 1 || rotation == 2)
        std::swap(bw, bh);
    int w = w0, h = h0;
    if (s.RemoteResize == 1) {
        const float scale = static_cast<float>(std::min(static_cast<double>(bw) / w0, static_cast<double>(bh) / h0));
        w = static_cast<int>(w0 * static_cast<double>(scale));
        h = static_cast<int>(h0 * static_cast<double>(scale));
    } else if (s.RemoteResize == 2) {
        const double p = s.PhotoResizePercentage;
        w = static_cast<int>((w0 * p) * 0.01);
        h = static_cast<int>((h0 * p) * 0.01);
    }
    // A box or percentage that rounds a side to nothing still gives a picture.
    return {std::max(1, w), std::max(1, h)};
}

RenderResult GraphicToJPEG(FileStorage &photo, const RenderSettings &s, const LogFunction &log,
                           const MayReplaceFunction &mayReplace)
{
    const QString source = photo.SourcePath;
    if (IsWebPicture(source))
        return {RenderOutcome::AlreadyInPlace, source, {}};
    QImage image;
    QString readError;
    try {
        image = picture::LoadPicture(source);
    } catch (const std::exception &e) {
        readError = QStringLiteral("Error reading file ") + source + QStringLiteral("\r\n ") + ErrorText(e);
        if (log)
            log(readError);
    }
    const QString target = OutputPath(WithExtension(FileNamePart(source), QStringLiteral(".jpg")), s);
    // The record keeps its own picture rather than name a file that was not written for it.
    if (!SameFile(source, target) && Refused(mayReplace, target))
        return {RenderOutcome::SkippedProtected, target, ProtectedMessage(source, target)};
    photo.ConvertedToJPEG = true;
    photo.WorkingPath = target;
    try {
        if (SameFile(source, target))
            throw RenderError("the converted file would replace the photo itself");
        AllowReadWrite(target);
        QFile::remove(target);
        if (image.isNull())
            throw RenderError("no picture was read");
        picture::writeJpeg(image, target, s.Compression2);
    } catch (const std::exception &e) {
        const QString message = QStringLiteral("Error converting [") + source + QStringLiteral("] to JPEG \n\r")
                                + ErrorText(e);
        if (log)
            log(message);
        return {RenderOutcome::Failed, target, readError.isEmpty() ? message : readError};
    }
    return {RenderOutcome::Rendered, target, {}};
}

RenderResult RenderPhoto(FileStorage &photo, const RenderSettings &s, const LogFunction &log,
                         const MayReplaceFunction &mayReplace, ThumbnailSource *thumbnail)
{
    const QString source = photo.SourcePath;
    const int rotation = photo.Rotation;
    bool converted = false;
    QString path = source;
    if (!IsWebPicture(source)) {
        const RenderResult conversion = GraphicToJPEG(photo, s, log, mayReplace);
        if (!conversion.ok())
            return conversion;
        converted = true;
        path = photo.WorkingPath; // the JPEG just written, under the name it was written as
    }
    const QString target = OutputPath(path, s);
    // The photo's own file and its fresh JPEG copy are judged by the routes themselves.
    const bool ownFile = SameFile(source, target) || (converted && SameFile(path, target));
    if (!ownFile && Refused(mayReplace, target))
        return {RenderOutcome::SkippedProtected, target, ProtectedMessage(source, target)};
    const bool plain = !s.CompressJPEG && !s.SoftEdge && s.Watermark.Kind <= 0 && s.RemoteResize <= 0;
    const bool full = !plain && (path.toUpper().contains(QLatin1String(".JP")) || converted);
    try {
        if (full)
            return FullRoute(source, path, target, rotation, converted, s, log, thumbnail);
        return CopyOrTurn(source, path, target, rotation, s, log);
    } catch (const std::exception &e) {
        return {RenderOutcome::Failed, target, ErrorText(e)};
    }
}

} // namespace render
