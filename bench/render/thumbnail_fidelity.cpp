// How faithful each photo's thumbnail is, the way the album makes it now and the way it made it
// before, both measured against ImageMagick's Lanczos reduction of the whole photo to the
// thumbnail's size (PSNR over red, green and blue; higher is closer). Not a test: it prints.
//
//   thumbnail_fidelity [--cell WxH] photo.jpg ...
//
// before: the photo decoded at 1/2, 1/4 or 1/8 of its size (the largest denominator still giving
//         twice the cell), shrunk by PreScaleGraphic's plain stretch, then Lanczos3 to the
//         thumbnail bitmap;
// now:    RenderPhoto fitting the photo into 640 x 480 with Lanczos3 (the usual web settings; the
//         photos take the quarter turns 0, 1, 2, 3 in turn) keeps the thumbnail's reduction from
//         its decode, which the thumbnail step then resamples to the thumbnail bitmap, exactly as
//         the index page writer does. The thumbnail's own decode (DecodeForThumbnail, at the
//         smallest DCT scaling leaving twice the reduction), which a photo that is only copied
//         gets, is measured beside it.
// Both are compared before the turn, in the photo's own orientation.
// bench/make-photos.sh makes a varied set of photos.

#include "album/document/filestorage.h"
#include "album/document/photolist.h"
#include "album/render/photorenderer.h"
#include "album/render/resample.h"
#include "album/render/thumbnail.h"
#include "platform/picture/jpegcodec.h"

#include "bench/benchphotos.h"
#include "bench/benchquality.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace document;
using namespace render;

namespace {

QImage Lanczos(const QImage &from, QSize size)
{
    QImage out(size, QImage::Format_RGB32);
    StretchAndResample(from, out, Lanczos3Filter, 3.0f);
    return out;
}

// The old way: a scaled decode, the plain stretch of PreScaleGraphic, Lanczos3.
QImage Before(const QString &photo, QSize full, QSize cell, QSize bitmap)
{
    const QSize twice(std::max(80, cell.width() * 2), std::max(80, cell.height() * 2));
    QImage shrunk;
    PreScaleGraphic(picture::readJpeg(photo, picture::jpegScaleDenominatorFor(full, twice)), shrunk);
    return Lanczos(shrunk, bitmap);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList photos = app.arguments().mid(1);
    QSize cell(80, 80);
    if (photos.size() >= 2 && photos[0] == QLatin1String("--cell")) {
        const QStringList wh = photos[1].split(QLatin1Char('x'));
        cell = QSize(wh.value(0).toInt(), wh.value(1).toInt());
        photos = photos.mid(2);
    }
    if (photos.isEmpty() || cell.isEmpty()) {
        std::fprintf(stderr, "usage: thumbnail_fidelity [--cell WxH] photo.jpg ...\n");
        return 2;
    }
    QTemporaryDir dir;
    RenderSettings settings;
    settings.OutputFolder = dir.path() + QStringLiteral("/");
    settings.ProgramFolder = settings.OutputFolder;
    settings.RemoteResize = 1;
    settings.RemotePhotoWidth = 640;
    settings.RemotePhotoHeight = 480;
    settings.Resample = true;
    settings.CompressionRatio = 90;

    std::printf("PSNR against ImageMagick's Lanczos reduction of the whole photo, %d x %d cell\n", cell.width(),
                cell.height());
    std::printf("%-16s %11s %4s %6s %8s %8s %7s %8s\n", "photo", "size", "turn", "kind", "before", "now", "gain",
                "own dec.");
    int atLeast = 0, count = 0;
    double worstGain = 1e9, sumBefore = 0, sumNow = 0;
    for (const QString &photo : photos) {
        const QSize full = picture::readJpegSize(photo);
        const int rotation = count % 4;
        auto record = PhotoList::makeRecord(photo);
        record->Rotation = rotation;
        ThumbnailSource kept;
        kept.Cell = cell;
        kept.Rotation = rotation;
        const RenderResult result = RenderPhoto(*record, settings, {}, {}, &kept);
        if (!result.ok() || kept.Picture.isNull()) {
            std::printf("%-16s not rendered: %s\n", qPrintable(QFileInfo(photo).fileName()),
                        qPrintable(result.Message));
            continue;
        }
        ThumbnailSource own = kept;
        own.Picture = QImage();
        DecodeForThumbnail(photo, true, own);

        const QSize bitmap = FitThumbnail(full, rotation, cell.width(), cell.height(), 0, 0).Thumbnail;
        const QImage reference = MagickLanczos(photo, bitmap, dir.path() + QStringLiteral("/reference.png"));
        if (reference.isNull()) {
            std::fprintf(stderr, "ImageMagick's convert is needed for the reference.\n");
            return 1;
        }
        const double before = Psnr(Before(photo, full, cell, bitmap), reference);
        const double now = Psnr(Lanczos(kept.Picture, bitmap), reference);
        const double ownDecode = Psnr(Lanczos(own.Picture, bitmap), reference);
        QFile file(photo);
        file.open(QIODevice::ReadOnly);
        const bool progressive = file.read(65536).contains("\xFF\xC2");
        std::printf("%-16s %5dx%-5d %4d %6s %8.2f %8.2f %+7.2f %8.2f\n", qPrintable(QFileInfo(photo).fileName()),
                    full.width(), full.height(), rotation, progressive ? "progr" : "base", before, now, now - before,
                    ownDecode);
        std::fflush(stdout);
        ++count;
        atLeast += now >= before;
        worstGain = std::min(worstGain, now - before);
        sumBefore += before;
        sumNow += now;
    }
    if (count == 0)
        return 1;
    std::printf("%d photos: now at least as faithful on %d, smallest gain %+.2f dB; mean %.2f dB before, %.2f dB "
                "now\n",
                count, atLeast, worstGain, sumBefore / count, sumNow / count);
    return atLeast == count ? 0 : 1;
}
