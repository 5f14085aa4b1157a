#pragma once

#include "album/document/naming.h"
#include "album/render/colorref.h"
#include "album/render/outputfiles.h"
#include "album/render/thumbnail.h"
#include "album/render/watermark.h"
#include "platform/fileio/atomicfile.h"
#include "platform/picture/orientation.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <functional>

namespace document {
class FileStorage;
}

namespace render {

// The album settings that rendering reads; the preferences dialog and the program values feed them.
struct RenderSettings
{
    bool CompressJPEG = false;           // cbCompressJPEG
    int RemoteResize = 0;                // rgRemoteResize: 0 keep, 1 fit into the box, 2 percentage
    int RemotePhotoWidth = 600;          // edRemotePhotoWidth
    int RemotePhotoHeight = 400;         // edRemotePhotoHeight
    double PhotoResizePercentage = 100;  // edPhotoResizePercentage
    bool Resample = false;               // cbResample
    bool SoftEdge = false;               // cbSoftEdge
    WatermarkSettings Watermark;         // rgWatermark, rgWatermarkOrientation, edWatermarkText, edWatermarkFontSize
    QString WatermarkImage;              // edWatermarkImage
    int CompressionRatio = 90;           // JPEG quality of rendered photos
    int Compression2 = 97;               // JPEG quality of photos converted to JPEG
    ColorRef WebPhotoBgColor = 0xFFFFFF; // the soft edge fades into it
    QString ProgramFolder;               // ends in "/"; holds mask.jpg
    QString OutputFolder;                // ends in "/"
    document::NamingOptions Naming;      // cbUnderscore, cbLowercase
    // Output files are synced one by one, unless the caller syncs the whole output at its end.
    fileio::Sync OutputSync = fileio::Sync::EachFile;
    // The output folder as the caller opened it, which every file goes into; left empty, the
    // folder at OutputFolder is opened for each call.
    OutputFiles *Output = nullptr;
};

// Reports an error to the user: the album shows an error box and appends a line to error.log.
using LogFunction = std::function<void(const QString &message)>;

// Whether the renderer may delete or replace the file at path. A generation answers false for
// every file of the album it must keep (any photo or sound file of the album), so converting
// a.bmp beside another photo a.jpg cannot replace that photo. Left empty, only the photo being
// rendered is kept.
using MayReplaceFunction = std::function<bool(const QString &path)>;

enum class RenderOutcome {
    Copied,           // the photo was copied byte for byte
    AlreadyInPlace,   // the output is the photo itself and nothing had to change
    Turned,           // copy route with a quarter turn
    Rendered,         // the full route wrote a new JPEG
    CopiedUnturned,   // a picture in a format we cannot write was copied without its turn (reported)
    SkippedSameFile,  // writing would have replaced the photo itself (reported)
    SkippedProtected, // writing would have replaced a file mayReplace keeps (left to the caller to report)
    Failed,           // nothing new was written; Message says why
};

struct RenderResult
{
    RenderOutcome Outcome = RenderOutcome::Failed;
    QString Target;  // the output file
    QString Message; // for Failed: the error; otherwise what was reported, if anything
    bool ok() const
    {
        return Outcome != RenderOutcome::Failed && Outcome != RenderOutcome::SkippedSameFile
               && Outcome != RenderOutcome::SkippedProtected;
    }
};

// Renders one photo (its SourcePath and Rotation) into the output folder: a byte copy when nothing
// changes it, else resize, soft edge, turn and watermark into a JPEG. Never deletes or overwrites
// the photo itself, nor a file mayReplace refuses. Converts other formats first (GraphicToJPEG),
// which updates the record. Every route that decodes the photo turns it as its file asks (a camera's
// EXIF Orientation) before the quarter turn; a byte copy keeps the file as it is, tag and all, for
// browsers turn it themselves.
// With thumbnail, every route that decodes the photo also keeps its thumbnail's reduction
// there (a copy decodes nothing, and a PNG is left to the thumbnail's own decode).
RenderResult RenderPhoto(document::FileStorage &photo, const RenderSettings &settings, const LogFunction &log,
                         const MayReplaceFunction &mayReplace = {}, ThumbnailSource *thumbnail = nullptr);

// Converts a photo that is not JPEG, PNG or GIF into a JPEG in the output folder (quality
// Compression2) and points the record's WorkingPath at it. Read and conversion failures are
// reported through log, as the album always did; the result carries them too. A JPEG name that
// mayReplace refuses is left alone (SkippedProtected, not logged). With thumbnail, the picture
// read also gives the thumbnail's reduction.
RenderResult GraphicToJPEG(document::FileStorage &photo, const RenderSettings &settings, const LogFunction &log,
                           const MayReplaceFunction &mayReplace = {}, ThumbnailSource *thumbnail = nullptr);

// The size a photo of w0 x h0 gets under the resize settings (rotation 1 and 2 swap the box).
// Each side is at least 1 and, however large the box or percentage, no more than fits an int.
QSize RenderedSize(QSize original, int rotation, const RenderSettings &settings);
// The same for a picture as stored that is then turned: the box is swapped when the turn does.
QSize RenderedSize(QSize original, picture::Orientation turn, const RenderSettings &settings);

// Bytes of a 32-bit picture of width x height, saturating far beyond any memory.
qint64 PictureBytes(qint64 width, qint64 height);

// The most memory RenderPhoto holds at once for the photo, in bytes, from the photo's decoded
// size (original) and what its decoder keeps besides the rows (decoderBytes, the coefficients of
// a progressive JPEG), for the route the settings give it: the decoder's rows, the resampler's
// rows or the whole decoded photo, the pictures it makes, the watermark picture, the encoder's
// coefficients and file, and the picture a conversion reads. A photo that is only copied needs
// what decoding it for its thumbnail needs.
qint64 RenderMemoryNeed(const document::FileStorage &photo, QSize original, qint64 decoderBytes,
                        const RenderSettings &settings);
// The most memory decoding a picture of size for its thumbnail alone holds at once, in bytes: a
// JPEG strip by strip beside its decoder's coefficients, any other format whole.
qint64 ThumbnailMemoryNeed(QSize size, qint64 decoderBytes, bool jpeg);

} // namespace render
