/*
 * Loads pictures as opaque, upright RGB32 images, choosing a reader by file extension alone. JPEG
 * goes to the JPEG codec, which also reports the orientation. BMP, PNG, GIF and TIFF go through
 * QImageReader with its own turning off, so Oriented applies the orientation the same way as for
 * every reader. PCX, PSD, PSP and TGA files are read whole into memory and parsed by the format
 * readers. ReadPictureSize gives the oriented size without decoding pixels, and LoadPictureForSize
 * lets a JPEG decode scaled down toward a wanted size.
 */
#include "platform/picture/pictureloader.h"

#include "platform/picture/formatreaders.h"
#include "platform/picture/jpegcodec.h"
#include "platform/picture/picturelimits.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace picture {
namespace {

enum class Reader { None, Jpeg, Qt, Pcx, Psd, Psp, Tga };

// qtFormat is filled only for Reader::Qt, as the format name handed to QImageReader.
struct Choice
{
    Reader reader = Reader::None;
    QByteArray qtFormat;
};

// Matches the lowercased suffix; an unknown or missing suffix gives Reader::None, which the
// loaders turn into an unsupported-format error.
Choice chooseReader(const QString &fileName)
{
    const QString ext = QFileInfo(fileName).suffix().toLower();
    if (ext == u"jpg" || ext == u"jpeg" || ext == u"jpe" || ext == u"jfif" || ext == u"jif")
        return {Reader::Jpeg, {}};
    if (ext == u"bmp" || ext == u"dib" || ext == u"rle")
        return {Reader::Qt, "bmp"};
    if (ext == u"png" || ext == u"gif")
        return {Reader::Qt, ext.toLatin1()};
    if (ext == u"tif" || ext == u"tiff")
        return {Reader::Qt, "tiff"};
    // Qt's Targa reader takes only uncompressed files with the version 2 footer.
    if (ext == u"tga")
        return {Reader::Tga, {}};
    if (ext == u"pcx")
        return {Reader::Pcx, {}};
    if (ext == u"psd" || ext == u"psb")
        return {Reader::Psd, {}};
    if (ext == u"psp" || ext == u"pspimage")
        return {Reader::Psp, {}};
    return {};
}

// Qt refuses pictures above 256 MB by default; ours stop at the shared pixel limit instead.
constexpr int QtAllocationLimitMb = int(MaxPicturePixels * 4 / (1024 * 1024)) + 1;

// Blends non-premultiplied ARGB over white, in place, and marks every pixel opaque.
void flattenOverWhite(QImage &argb)
{
    for (int y = 0; y < argb.height(); ++y) {
        auto *px = reinterpret_cast<QRgb *>(argb.scanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            const QRgb p = px[x];
            const int a = qAlpha(p);
            // Each channel becomes (c * a + 255 * (255 - a) + 127) / 255, rounded to nearest.
            // Alpha 0 gives 255 (white), alpha 255 keeps c, and alpha 128 over a black pixel gives
            // 127. qRgb then sets alpha to 255.
            const int w = 255 * (255 - a);
            px[x] = qRgb((qRed(p) * a + w + 127) / 255, (qGreen(p) * a + w + 127) / 255,
                         (qBlue(p) * a + w + 127) / 255);
        }
    }
}

// A picture without alpha is only converted. Any other is first made non-premultiplied ARGB32 so
// flattenOverWhite reads straight colour, then relabelled RGB32 in place, since both formats share
// one 32-bit layout.
QImage toOpaqueRgb32(const QImage &image)
{
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB32);
    QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    flattenOverWhite(argb);
    argb.reinterpretAsFormat(QImage::Format_RGB32);
    return argb;
}

// Qt's readers report a TIFF's (and any other file's) orientation tag as the transformation it
// asks for.
Orientation orientationOf(QImageIOHandler::Transformations transformation)
{
    // The table is indexed by the Transformation value: 4 (a 90-degree turn) gives EXIF 6 and 7
    // gives EXIF 8. The & 7 keeps the index inside the table.
    static constexpr int Exif[8] = {1, 2, 4, 3, 6, 7, 5, 8}; // by QImageIOHandler::Transformation
    return Orientation::fromExif(Exif[int(transformation) & 7]);
}

QImage readWithQt(const QString &fileName, const QByteArray &format)
{
    if (!QFileInfo::exists(fileName))
        throw PictureError(fileName, QStringLiteral("No such file"));
    QImageReader reader(fileName, format);
    // The limit is 1,600,000,000 bytes over 1,048,576, which is 1525.9, so it is set to 1526 MB:
    // room for MaxPicturePixels at 4 bytes each.
    reader.setAllocationLimit(QtAllocationLimitMb);
    // Turned here, as every other reader's picture is.
    reader.setAutoTransform(false);
    // An oversized picture is refused from its header, before read allocates anything. A handler
    // that reports no size is left to the allocation limit.
    const QSize size = reader.size();
    if (size.isValid() && !pictureSizeAllowed(size.width(), size.height()))
        throw PictureError(fileName,
                           QStringLiteral("Picture too large (%1 x %2 pixels)").arg(size.width()).arg(size.height()));
    // The first frame of an animation is the picture.
    const Orientation orientation = orientationOf(reader.transformation());
    QImage image = reader.read();
    if (image.isNull())
        throw PictureError(fileName, reader.errorString());
    return Oriented(toOpaqueRgb32(image), orientation);
}

QByteArray readWholeFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw PictureError(fileName, file.errorString());
    QByteArray bytes = file.readAll();
    // readAll reports no failure itself, so the device error is checked after it. An empty file
    // passes here and is left to the format reader.
    if (file.error() != QFileDevice::NoError)
        throw PictureError(fileName, file.errorString());
    return bytes;
}

} // namespace

QImage LoadPicture(const QString &fileName)
{
    const Choice choice = chooseReader(fileName);
    switch (choice.reader) {
    case Reader::Jpeg: {
        Orientation orientation;
        // Scale denominator 1 decodes at full size, and the codec fills orientation from the file.
        const QImage stored = readJpeg(fileName, 1, &orientation);
        return Oriented(stored, orientation);
    }
    case Reader::Qt: return readWithQt(fileName, choice.qtFormat);
    case Reader::Pcx: return readPcx(readWholeFile(fileName), fileName);
    case Reader::Psd: return readPsd(readWholeFile(fileName), fileName);
    case Reader::Psp: return readPsp(readWholeFile(fileName), fileName);
    case Reader::Tga: return readTga(readWholeFile(fileName), fileName);
    case Reader::None: break;
    }
    throw PictureError(fileName, QStringLiteral("Unsupported picture format"));
}

QSize ReadPictureSize(const QString &fileName)
{
    const Choice choice = chooseReader(fileName);
    switch (choice.reader) {
    case Reader::Jpeg: {
        Orientation orientation;
        const QSize stored = readJpegSize(fileName, &orientation);
        // A swapping orientation reports width and height traded.
        return orientation.apply(stored);
    }
    case Reader::Qt: {
        if (!QFileInfo::exists(fileName))
            throw PictureError(fileName, QStringLiteral("No such file"));
        QImageReader reader(fileName, choice.qtFormat);
        reader.setAutoTransform(false);
        const QSize size = reader.size();
        // Unlike in readWithQt, a header that gives no size is refused here, since there is then
        // no size to return.
        if (!size.isValid())
            throw PictureError(fileName, reader.errorString());
        return orientationOf(reader.transformation()).apply(size);
    }
    case Reader::Pcx: return readPcxSize(readWholeFile(fileName), fileName);
    case Reader::Psd: return readPsdSize(readWholeFile(fileName), fileName);
    case Reader::Psp: return readPspSize(readWholeFile(fileName), fileName);
    case Reader::Tga: return readTgaSize(readWholeFile(fileName), fileName);
    case Reader::None: break;
    }
    throw PictureError(fileName, QStringLiteral("Unsupported picture format"));
}

QImage LoadPictureForSize(const QString &fileName, QSize wanted, QSize *fullSize)
{
    if (chooseReader(fileName).reader != Reader::Jpeg) {
        QImage image = LoadPicture(fileName);
        // For other formats the full size is that of the oriented picture just loaded.
        if (fullSize)
            *fullSize = image.size();
        return image;
    }
    Orientation orientation;
    const QSize full = readJpegSize(fileName, &orientation);
    // The wanted size is in output coordinates, so for a swapping orientation it is transposed to
    // match the stored one. For example, stored 4000 x 3000 turned a quarter with wanted 300 x 400
    // compares 400 x 300 against 4000 x 3000.
    const QImage stored = readJpeg(
        fileName, jpegScaleDenominatorFor(full, orientation.swap ? wanted.transposed() : wanted), &orientation);
    // fullSize is the unscaled, oriented size, not the size of the returned picture.
    if (fullSize)
        *fullSize = orientation.apply(full);
    return Oriented(stored, orientation);
}

bool canLoadPicture(const QString &fileName)
{
    // This is judged by extension only; the file is never opened.
    return chooseReader(fileName).reader != Reader::None;
}

QStringList PhotoExtensions()
{
    // These suffixes carry a leading dot. .jfif, .jif, .dib, .rle, .tiff, .psb and .pspimage load
    // through chooseReader but are not listed here.
    return {QStringLiteral(".jpg"), QStringLiteral(".jpeg"), QStringLiteral(".jpe"), QStringLiteral(".gif"),
            QStringLiteral(".bmp"), QStringLiteral(".png"),  QStringLiteral(".tif"), QStringLiteral(".psp"),
            QStringLiteral(".pcx"), QStringLiteral(".psd"),  QStringLiteral(".tga")};
}

} // namespace picture
