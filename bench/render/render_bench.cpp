// Usage: render_bench [--runs N] [--out folder] [photo.jpg ...]
// Without photos it makes a set of 2 to 24 megapixels with ImageMagick (plasma, JPEG quality 92)
// once, cached beside the program. Each photo is fitted into 640 x 480 with resampling by
// RenderPhoto, by `convert -filter Lanczos -resize 640x480 -quality 90`, and only decoded by
// `djpeg`; each time is the best of N runs (default 7), the three taking turns so that a load
// that comes and goes falls on all of them alike. Outputs go to /dev/shm unless --out names a
// folder (on a disk, the fsync of our atomic writes then counts too).

#include "album/document/filestorage.h"
#include "album/render/photorenderer.h"
#include "platform/picture/jpegcodec.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace document;

namespace {

double CpuMs()
{
    rusage self{}, children{};
    getrusage(RUSAGE_SELF, &self);
    getrusage(RUSAGE_CHILDREN, &children);
    auto ms = [](const timeval &t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(self.ru_utime) + ms(self.ru_stime) + ms(children.ru_utime) + ms(children.ru_stime);
}

// Best wall time of a few runs, and the processor time (all threads and child processes) of that run.
struct Timing
{
    double Wall = -1; // -1: not run yet, -2: failed
    double Cpu = -1;
};

void KeepBest(Timing &best, const std::function<bool()> &run)
{
    if (best.Wall == -2)
        return; // failed before
    const double cpu = CpuMs();
    QElapsedTimer t;
    t.start();
    if (!run()) {
        best.Wall = -2;
        return;
    }
    const double wall = t.nsecsElapsed() / 1e6;
    if (best.Wall < 0 || wall < best.Wall)
        best = {wall, CpuMs() - cpu};
}

bool Run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(program, args);
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QString LoadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("unknown");
    return QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2);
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
    int runs = 7;
    QString outFolder;
    while (photos.size() >= 2 && photos.first().startsWith(QLatin1String("--"))) {
        const QString option = photos.takeFirst();
        const QString value = photos.takeFirst();
        if (option == QLatin1String("--runs"))
            runs = std::max(1, value.toInt());
        else if (option == QLatin1String("--out"))
            outFolder = value;
    }
    if (photos.isEmpty())
        photos = MakePhotos(convert);

    // Outputs go to memory when it can, so the disk's flush of each file (ours are written
    // atomically, with fsync) does not swamp what is measured: decoding, resampling, encoding.
    const QString base = !outFolder.isEmpty()        ? outFolder
                         : QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm")
                                                     : QDir::tempPath();
    QTemporaryDir out(base + QStringLiteral("/render_bench-XXXXXX"));
    std::printf("outputs in %s, best of %d runs, load average %s\n", qPrintable(base), runs, qPrintable(LoadAverage()));
    render::RenderSettings s;
    s.OutputFolder = out.path() + "/";
    s.RemoteResize = 1;
    s.RemotePhotoWidth = 640;
    s.RemotePhotoHeight = 480;
    s.Resample = true;
    s.CompressionRatio = 90;

    std::printf("%-24s %5s | %8s %8s %8s | %7s %10s | %8s %8s %8s\n", "photo", "MP", "ours ms", "IM ms", "djpeg ms",
                "IM/ours", "ours/djpeg", "ours cpu", "IM cpu", "djpeg cpu");
    double sumOurs = 0, sumIm = 0, sumDjpeg = 0;
    for (const QString &file : photos) {
        const QSize size = picture::readJpegSize(file);
        Timing ours, im, dj;
        for (int i = 0; i < runs; ++i) {
            KeepBest(ours, [&] {
                FileStorage photo;
                photo.SourcePath = file;
                photo.WorkingPath = file;
                return render::RenderPhoto(photo, s, {}).Outcome == render::RenderOutcome::Rendered;
            });
            KeepBest(im, [&] {
                return Run(convert, {file, "-filter", "Lanczos", "-resize", "640x480", "-quality", "90",
                                     out.filePath("im.jpg")});
            });
            KeepBest(dj, [&] { return Run(djpeg, {"-outfile", "/dev/null", file}); });
        }
        if (ours.Wall < 0 || im.Wall < 0 || dj.Wall < 0) {
            std::printf("%-24s failed\n", qPrintable(QFileInfo(file).fileName()));
            continue;
        }
        sumOurs += ours.Wall;
        sumIm += im.Wall;
        sumDjpeg += dj.Wall;
        std::printf("%-24s %5.1f | %8.1f %8.1f %8.1f | %7.2f %10.2f | %8.1f %8.1f %8.1f\n",
                    qPrintable(QFileInfo(file).fileName()), size.width() * double(size.height()) / 1e6, ours.Wall,
                    im.Wall, dj.Wall, im.Wall / ours.Wall, ours.Wall / dj.Wall, ours.Cpu, im.Cpu, dj.Cpu);
    }
    if (sumOurs > 0)
        std::printf("%-24s %5s | %8.1f %8.1f %8.1f | %7.2f %10.2f |\n", "all", "", sumOurs, sumIm, sumDjpeg,
                    sumIm / sumOurs, sumOurs / sumDjpeg);
    std::printf("targets: IM/ours >= 2, ours/djpeg <= 1.3; load average after: %s\n", qPrintable(LoadAverage()));
    return 0;
}
