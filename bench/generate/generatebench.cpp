// Generates an album of real-size photos and prints where the time goes:
// the render-and-copy pass, the thumbnails, and the pages. ImageMagick makes
// the photos and, as the peer, thumbnails of the same photos.
//
//   generate_bench [photo count = 36] [width = 4000] [height = 3000]

#include "album/document/photolist.h"
#include "album/document/programvalues.h"
#include "album/generate/generatejob.h"
#include "album/generate/indexthumbnails.h"
#include "album/generate/photorenderhook.h"
#include "album/render/photorenderer.h"

#include "bench/benchphotos.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

using namespace document;
using namespace generate;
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
        const qint64 before = nanoseconds;
        const bool ok = timed([&] { return m_real.decode(c, i, reason); });
        decoding += nanoseconds - before;
        return ok;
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
    qint64 decoding = 0;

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

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 36;
    const int width = argc > 2 ? std::atoi(argv[2]) : 4000;
    const int height = argc > 3 ? std::atoi(argv[3]) : 3000;
    QTemporaryDir dir;
    const QString photos = dir.path() + QStringLiteral("/photos/");
    const QString out = dir.path() + QStringLiteral("/out/");
    QDir().mkpath(photos);
    QDir().mkpath(out);
    const QStringList made = MakeBenchPhotos(photos, count, width, height);
    if (made.isEmpty())
        return 1;
    ProgramValues values;
    PhotoList list;
    for (const QString &name : made) {
        auto record = PhotoList::makeRecord(name);
        record->Caption = QStringLiteral("Photo %1").arg(list.count() + 1);
        list.append(QFileInfo(name).fileName(), std::move(record));
    }

    values.ProgramFolder = dir.path() + QStringLiteral("/");
    values.OutputFolder = out;
    values.IndexPageName = out + QStringLiteral("myalbum.htm");
    values.FramePageName = out + QStringLiteral("myalbum_frame.htm");
    values.IndexPictureName = out + QStringLiteral("myalbum_thumb.jpg");
    values.ThumbWidth = values.ThumbHeight = 80;
    values.SpacingRows = values.SpacingCols = 15;
    values.ThumbsPerRow = values.RowsPerPage = 4;
    values.LabelHeight = 15;
    values.RenderNeeded = true;
    GenerateSettings settings;
    settings.AlbumTitle = QStringLiteral("Benchmark");

    render::RenderSettings renderSettings;
    renderSettings.ProgramFolder = values.ProgramFolder;
    renderSettings.OutputFolder = out;
    renderSettings.RemoteResize = 1; // fit into 600 x 400, resampled: the usual web album
    renderSettings.Resample = true;

    TimedThumbnails pictures;
    GenerateJob generator(values, list, pictures);
    QElapsedTimer clock;
    qint64 renderDone = 0;
    GenerateHooks hooks;
    hooks.progress = [&](int, const QString &label) {
        if (label == QLatin1String("Generating Photo Album"))
            renderDone = clock.nsecsElapsed();
    };
    hooks.renderPhoto = RenderPhotoHook(list, renderSettings);
    generator.setHooks(hooks);

    clock.start();
    const GenerateReport report = generator.generate(settings);
    const qint64 total = clock.nsecsElapsed();
    const auto outcome = report.outcome;
    for (const GenerateMessage &message : report.messages)
        std::fprintf(stderr, "%s\n", qPrintable(message.text));
    const qint64 pages = total - renderDone - pictures.nanoseconds;

    // The peer: ImageMagick's thumbnails of the same photos.
    QStringList magick{QStringLiteral("mogrify"),    QStringLiteral("-path"), dir.path() + QStringLiteral("/magick"),
                       QStringLiteral("-thumbnail"), QStringLiteral("80x80"), QStringLiteral("-quality"),
                       QStringLiteral("80")};
    QDir().mkpath(dir.path() + QStringLiteral("/magick"));
    for (const QString &f : QDir(photos).entryList({QStringLiteral("*.jpg")}))
        magick << photos + f;
    QElapsedTimer peer;
    peer.start();
    const QString mogrify = QStandardPaths::findExecutable(QStringLiteral("magick"));
    const bool peerRan = mogrify.isEmpty()
                             ? RunProgram(QStandardPaths::findExecutable(QStringLiteral("mogrify")), magick.mid(1))
                             : RunProgram(mogrify, magick);
    const qint64 peerTime = peer.nsecsElapsed();

    std::printf("%d photos of %d x %d, outcome %d\n", count, width, height, int(outcome));
    std::printf("  render-and-copy pass   %9.1f ms  (%6.1f ms a photo)\n", ms(renderDone), ms(renderDone) / count);
    std::printf("  thumbnails             %9.1f ms  (%6.1f ms a photo)\n", ms(pictures.nanoseconds),
                ms(pictures.nanoseconds) / count);
    std::printf("    of which decoding    %9.1f ms\n", ms(pictures.decoding));
    std::printf("  pages                  %9.1f ms\n", ms(pages));
    std::printf("  total                  %9.1f ms\n", ms(total));
    if (peerRan)
        std::printf("  peer: ImageMagick -thumbnail 80x80 of the same photos  %9.1f ms (%6.1f ms a photo)\n",
                    ms(peerTime), ms(peerTime) / count);
    return outcome == GenerateJob::Outcome::Failed ? 1 : 0;
}
