// Usage: render_bench [photo.jpg ...]
// Without photos it makes a set of 2 to 24 megapixels with ImageMagick (plasma, JPEG quality 92)
// once, cached beside the program. Each photo is fitted into 640 x 480 with resampling by
// RenderPhoto, by `convert -filter Lanczos -resize 640x480 -quality 90`, and only decoded by
// `djpeg`; each time is the best of a few runs.

#include "album/document/filestorage.h"
#include "album/render/photorenderer.h"
#include "platform/picture/jpegcodec.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr int kRuns = 3;

double BestOf(const std::function<bool()> &run)
{
    double best = 1e30;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer t;
        t.start();
        if (!run())
            return -1;
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

bool Run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(program, args);
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QStringList MakePhotos(const QString &convert)
{
    const QSize sizes[] = {{1632, 1224}, {2592, 1944}, {3264, 2448}, {4000, 3000}, {4608, 3456}, {6000, 4000}};
    QDir().mkpath(BENCH_CACHE_DIR);
    QStringList files;
    for (QSize s : sizes) {
        const QString file = QStringLiteral(BENCH_CACHE_DIR "/plasma_%1x%2.jpg").arg(s.width()).arg(s.height());
        if (!QFileInfo::exists(file)) {
            std::printf("making %s ...\n", qPrintable(file));
            std::fflush(stdout);
            if (!Run(convert, {"-seed", "1", "-size", QStringLiteral("%1x%2").arg(s.width()).arg(s.height()),
                               "plasma:", "-quality", "92", file}))
                continue;
        }
        files << file;
    }
    return files;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString convert = QStandardPaths::findExecutable("convert");
    const QString djpeg = QStandardPaths::findExecutable("djpeg");
    if (convert.isEmpty() || djpeg.isEmpty()) {
        std::fprintf(stderr, "render_bench needs ImageMagick's convert and djpeg (libjpeg-turbo-progs)\n");
        return 2;
    }
    QStringList photos = app.arguments().mid(1);
    if (photos.isEmpty())
        photos = MakePhotos(convert);

    QTemporaryDir out;
    render::RenderSettings s;
    s.OutputFolder = out.path() + "/";
    s.RemoteResize = 1;
    s.RemotePhotoWidth = 640;
    s.RemotePhotoHeight = 480;
    s.Resample = true;
    s.CompressionRatio = 90;

    std::printf("%-34s %6s %9s %9s %9s %9s %9s\n", "photo", "MP", "ours ms", "IM ms", "djpeg ms", "IM/ours",
                "ours/djpeg");
    double sumOurs = 0, sumIm = 0, sumDjpeg = 0;
    for (const QString &file : photos) {
        const QSize size = picture::readJpegSize(file);
        const double ours = BestOf([&] {
            FileStorage photo;
            photo.SourcePath = file;
            photo.WorkingPath = file;
            return render::RenderPhoto(photo, s, {}).Outcome == render::RenderOutcome::Rendered;
        });
        const double im = BestOf([&] {
            return Run(convert, {file, "-filter", "Lanczos", "-resize", "640x480", "-quality", "90",
                                 out.filePath("im.jpg")});
        });
        const double dj = BestOf([&] { return Run(djpeg, {"-outfile", "/dev/null", file}); });
        if (ours < 0 || im < 0 || dj < 0) {
            std::printf("%-34s failed\n", qPrintable(QFileInfo(file).fileName()));
            continue;
        }
        sumOurs += ours;
        sumIm += im;
        sumDjpeg += dj;
        std::printf("%-34s %6.1f %9.1f %9.1f %9.1f %9.2f %9.2f\n", qPrintable(QFileInfo(file).fileName()),
                    size.width() * double(size.height()) / 1e6, ours, im, dj, im / ours, ours / dj);
    }
    if (sumOurs > 0)
        std::printf("%-34s %6s %9.1f %9.1f %9.1f %9.2f %9.2f\n", "all", "", sumOurs, sumIm, sumDjpeg,
                    sumIm / sumOurs, sumOurs / sumDjpeg);
    std::printf("targets: IM/ours >= 2, ours/djpeg <= 1.3\n");
    return 0;
}
