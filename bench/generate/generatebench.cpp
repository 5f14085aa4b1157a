// Generates an album from a folder of photos with the usual web settings (fit
// into 640 x 480 with Lanczos3, quality 90, 80-pixel thumbnails) and prints,
// from the same run, the whole generation beside three peers run over the same
// photos on all cores: djpeg (a plain decode: the floor), vipsthumbnail and
// ImageMagick. Then the peak memory of a generation of the folder's largest
// photos (20 Mpx and more), measured in a child process of its own, for those settings and for
// the photos only turned, at whole size.
//
//   generate_bench [folder of JPEG photos]
//
// Without a folder, 24 photos of 4000 x 3000 are made with ImageMagick.

#include "album/document/photolist.h"
#include "album/document/programvalues.h"
#include "album/generate/generatejob.h"
#include "album/generate/indexthumbnails.h"
#include "album/generate/photorenderhook.h"
#include "album/render/photorenderer.h"
#include "platform/picture/jpegcodec.h"

#include "bench/benchalbum.h"
#include "bench/benchphotos.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <sys/resource.h>

#include <cstdio>
#include <functional>
#include <list>
#include <memory>

using namespace core;
using namespace document;
using namespace generate;
using namespace picture;
using namespace render;

namespace {

// The real thumbnail steps, timed.
class TimedThumbnails final : public IndexPictures
{
public:
    QSize templateSize(const QString &path) override { return m_real.templateSize(path); }
    bool beginPage(PageContext &c) override
    {
        return timed([&] { return m_real.beginPage(c); });
    }
    bool decode(PageContext &c, int i, QString *reason) override
    {
        return timed([&] { return m_real.decode(c, i, reason); });
    }
    QSize decodedSize() const override { return m_real.decodedSize(); }
    bool thumbnail(PageContext &c, int i, int x, int y, QRect *area, QString *reason) override
    {
        return timed([&] { return m_real.thumbnail(c, i, x, y, area, reason); });
    }
    bool saveComposite(PageContext &c, const QString &path, QString *reason) override
    {
        return timed([&] { return m_real.saveComposite(c, path, reason); });
    }
    qint64 nanoseconds = 0;

private:
    template <typename Step>
    bool timed(Step step)
    {
        QElapsedTimer timer;
        timer.start();
        const bool ok = step();
        nanoseconds += timer.nsecsElapsed();
        return ok;
    }
    IndexThumbnails m_real;
};

double ms(qint64 ns)
{
    return double(ns) / 1e6;
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Generation
{
    qint64 total = 0, render = 0, thumbnails = 0;
    double cpu = 0;
    bool ok = false;
};

// One whole generation of photos into out with the usual web settings, or with every photo only
// turned a quarter (no resizing: the route that decodes and encodes whole-size pictures).
Generation generateAlbum(const QStringList &photos, const QString &programFolder, const QString &out,
                         bool turnedOnly = false)
{
    ProgramValues values = BenchAlbumValues(programFolder, out);
    PhotoList list;
    for (const QString &name : photos) {
        auto record = PhotoList::makeRecord(name);
        record->Caption = QStringLiteral("Photo %1").arg(list.count() + 1);
        if (turnedOnly)
            record->Rotation = 1 + list.count() % 3;
        list.append(QFileInfo(name).fileName(), std::move(record));
    }
    GenerateSettings settings;
    settings.AlbumTitle = QStringLiteral("Benchmark");

    RenderSettings renderSettings;
    renderSettings.ProgramFolder = programFolder;
    renderSettings.OutputFolder = out;
    renderSettings.RemoteResize = turnedOnly ? 0 : 1;
    renderSettings.RemotePhotoWidth = 640;
    renderSettings.RemotePhotoHeight = 480;
    renderSettings.Resample = true;
    renderSettings.CompressionRatio = 90;

    TimedThumbnails pictures;
    GenerateJob generator(values, list, pictures);
    QElapsedTimer clock;
    Generation g;
    GenerateHooks hooks;
    hooks.progress = [&](int, const QString &label) {
        if (label == QLatin1String("Generating Photo Album"))
            g.render = clock.nsecsElapsed();
    };
    hooks.renderPhoto = RenderPhotoHook(list, renderSettings);
    generator.setHooks(hooks);

    const double cpuBefore = cpuSeconds();
    clock.start();
    const GenerateReport report = generator.generate(settings);
    g.total = clock.nsecsElapsed();
    g.cpu = cpuSeconds() - cpuBefore;
    g.thumbnails = pictures.nanoseconds;
    for (const GenerateMessage &message : report.messages)
        std::fprintf(stderr, "%s\n", qPrintable(message.text));
    g.ok = report.outcome == GenerateJob::Outcome::Finished;
    return g;
}

// Runs program once per photo, as many at once as the machine has cores; the wall time, or -1
// when the program is missing or a run fails.
qint64 runOnAllCores(const QString &name, const QStringList &photos,
                     const std::function<QStringList(const QString &photo, int i)> &arguments)
{
    const QString program = QStandardPaths::findExecutable(name);
    if (program.isEmpty())
        return -1;
    const int cores = std::max(1, QThread::idealThreadCount());
    std::list<std::unique_ptr<QProcess>> running;
    bool failed = false;
    auto reap = [&](bool all) {
        for (auto it = running.begin(); it != running.end();) {
            if ((*it)->state() == QProcess::NotRunning || all) {
                (*it)->waitForFinished(-1);
                failed |= (*it)->exitStatus() != QProcess::NormalExit || (*it)->exitCode() != 0;
                it = running.erase(it);
            } else {
                ++it;
            }
        }
    };
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < photos.size(); ++i) {
        while (int(running.size()) >= cores) {
            running.front()->waitForFinished(2);
            reap(false);
        }
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->setStandardOutputFile(QProcess::nullDevice());
        p->start(program, arguments(photos[i], i));
        running.push_back(std::move(p));
    }
    reap(true);
    return failed ? -1 : clock.nsecsElapsed();
}

void printPeer(const char *what, qint64 peer, qint64 ours)
{
    if (peer < 0)
        std::printf("  %-44s  (not run: program missing or failed)\n", what);
    else
        std::printf("  %-44s %9.1f ms   ours / peer = %.2f\n", what, ms(peer), double(ours) / double(peer));
}

// The child's part: one generation of photos, then its own peak resident memory.
int peakOfGeneration(const QStringList &photos, bool turnedOnly)
{
    QTemporaryDir dir;
    const QString out = dir.path() + QStringLiteral("/out/");
    QDir().mkpath(out);
    const Generation g = generateAlbum(photos, dir.path() + QStringLiteral("/"), out, turnedOnly);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%ld\n", usage.ru_maxrss);
    return g.ok ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() > 2 && (args[1] == QLatin1String("--peak") || args[1] == QLatin1String("--peak-turned")))
        return peakOfGeneration(args.mid(2), args[1] == QLatin1String("--peak-turned"));

    QTemporaryDir dir;
    QStringList photos;
    if (args.size() > 1) {
        const QDir folder(args[1]);
        for (const QString &f : folder.entryList(
                 {QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"), QStringLiteral("*.JPG"), QStringLiteral("*.JPEG")},
                 QDir::Files, QDir::Name))
            photos << folder.absoluteFilePath(f);
    } else {
        QDir().mkpath(dir.path() + QStringLiteral("/photos"));
        photos = MakeBenchPhotos(dir.path() + QStringLiteral("/photos/"), 24, 4000, 3000);
    }
    if (photos.isEmpty()) {
        std::fprintf(stderr, "No photos.\n");
        return 1;
    }
    qint64 pixels = 0;
    QStringList large;
    for (const QString &photo : photos) {
        const QSize size = picture::readJpegSize(photo);
        pixels += qint64(size.width()) * size.height();
        if (qint64(size.width()) * size.height() >= 20'000'000)
            large << photo;
    }

    const QString out = dir.path() + QStringLiteral("/out/");
    QDir().mkpath(out);
    const Generation g = generateAlbum(photos, dir.path() + QStringLiteral("/"), out);

    const QString peers = dir.path() + QStringLiteral("/peers/");
    QDir().mkpath(peers);
    const qint64 djpeg = runOnAllCores(QStringLiteral("djpeg"), photos, [](const QString &photo, int) {
        return QStringList{QStringLiteral("-outfile"), QProcess::nullDevice(), photo};
    });
    const qint64 vips = runOnAllCores(QStringLiteral("vipsthumbnail"), photos, [&](const QString &photo, int i) {
        return QStringList{photo, QStringLiteral("-s"), QStringLiteral("640x480"), QStringLiteral("-o"),
                           peers + QStringLiteral("vips%1.jpg[Q=90]").arg(i)};
    });
    const qint64 magick = runOnAllCores(QStringLiteral("convert"), photos, [&](const QString &photo, int i) {
        return QStringList{photo,
                           QStringLiteral("-filter"),
                           QStringLiteral("Lanczos"),
                           QStringLiteral("-resize"),
                           QStringLiteral("640x480"),
                           QStringLiteral("-quality"),
                           QStringLiteral("90"),
                           peers + QStringLiteral("magick%1.jpg").arg(i)};
    });

    std::printf("%lld photos, %.0f Mpx in all; fit 640x480, Lanczos3, quality 90, 80-px thumbnails; %d cores\n",
                qlonglong(photos.size()), double(pixels) / 1e6, QThread::idealThreadCount());
    std::printf("  our whole generation                         %9.1f ms   (%.1f s CPU: %.1f cores busy)%s\n",
                ms(g.total), g.cpu, g.cpu / (double(g.total) / 1e9), g.ok ? "" : "  NOT FINISHED");
    std::printf("    render-and-copy pass                       %9.1f ms\n", ms(g.render));
    std::printf("    thumbnails                                 %9.1f ms\n", ms(g.thumbnails));
    std::printf("    pages                                      %9.1f ms\n", ms(g.total - g.render - g.thumbnails));
    printPeer("djpeg of every photo on all cores (floor)", djpeg, g.total);
    printPeer("vipsthumbnail -s 640x480 on all cores", vips, g.total);
    printPeer("convert -filter Lanczos -resize 640x480", magick, g.total);

    if (large.isEmpty()) {
        std::printf("  peak memory: no photo of 20 Mpx or more in the folder\n");
    } else {
        auto peak = [&](const QString &mode) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(QCoreApplication::applicationFilePath(), QStringList{mode} + large);
            child.waitForFinished(-1);
            return QString::fromLatin1(child.readAllStandardOutput()).trimmed().toLong() / 1024.0;
        };
        std::printf("  peak memory of a generation of %lld photos of 20 Mpx or more: %.0f MiB resident;\n"
                    "    with the photos only turned (whole size): %.0f MiB\n",
                    qlonglong(large.size()), peak(QStringLiteral("--peak")), peak(QStringLiteral("--peak-turned")));
    }
    return g.ok ? 0 : 1;
}
