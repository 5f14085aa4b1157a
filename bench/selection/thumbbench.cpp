// Times the file list's thumbnails for a whole folder: ThumbnailLoader decoding on its worker threads and
// handing pixmaps to the GUI thread, beside ImageMagick making the same 100 x 100 thumbnails (with its
// JPEG size hint, so it also decodes at a fraction of the size), one process per file and all at once.
// Usage: selection_bench [folder]; without one it makes 16 photos of 8 megapixels.

#include "album/ui/thumbnailloader.h"
#include "platform/picture/jpegcodec.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QThread>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace albumui;
using namespace core;
using namespace picture;

namespace {

QImage makePhoto(int width, int height, int seed)
{
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random{quint32(seed)};
    for (int y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int n = int(random.bounded(24));
            const double wave = 60 * std::sin(x * 0.004 + seed) * std::cos(y * 0.003);
            row[x] = qRgb(std::clamp(int(120 + wave) + n, 0, 255), std::clamp(100 + x * 80 / width + n, 0, 255),
                          std::clamp(90 + y * 100 / height + n, 0, 255));
        }
    }
    return image;
}

double loaderMs(const QStringList &files)
{
    ThumbnailLoader loader;
    int ready = 0;
    QObject::connect(&loader, &ThumbnailLoader::thumbnailReady, [&ready] { ++ready; });
    QElapsedTimer timer;
    timer.start();
    for (const QString &file : files) {
        const QFileInfo info(file);
        loader.thumbnail(file, info.size(), info.lastModified());
    }
    while (ready < files.size())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return timer.nsecsElapsed() / 1e6;
}

double magickMs(const QStringList &files, const QString &out, bool parallel)
{
    QElapsedTimer timer;
    timer.start();
    QList<QProcess *> running;
    for (int i = 0; i < files.size(); ++i) {
        auto *p = new QProcess;
        p->start(QStringLiteral("convert"), {QStringLiteral("-define"), QStringLiteral("jpeg:size=200x200"), files[i],
                                             QStringLiteral("-thumbnail"), QStringLiteral("100x100"),
                                             QDir(out).filePath(QStringLiteral("t%1.png").arg(i))});
        if (parallel) {
            running << p;
        } else {
            p->waitForFinished(-1);
            delete p;
        }
    }
    for (QProcess *p : running) {
        p->waitForFinished(-1);
        delete p;
    }
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    QStringList files;
    if (argc > 1) {
        const QDir folder(QString::fromLocal8Bit(argv[1]));
        for (const QString &name : folder.entryList({QStringLiteral("*.jpg"), QStringLiteral("*.JPG")}, QDir::Files))
            files << folder.filePath(name);
    } else {
        for (int i = 0; i < 16; ++i) {
            const QString file = dir.filePath(QStringLiteral("photo-%1.jpg").arg(i));
            picture::writeJpeg(makePhoto(3264, 2448, i), file, 90);
            files << file;
        }
    }
    if (files.isEmpty()) {
        std::printf("no JPEG files\n");
        return 1;
    }
    std::printf("%lld photos, %d worker threads\n", static_cast<long long>(files.size()),
                qMax(1, QThread::idealThreadCount() - 1));
    // Best of three, each with a new loader so nothing comes from its cache.
    double ours = 1e30;
    for (int i = 0; i < 3; ++i)
        ours = std::min(ours, loaderMs(files));
    std::printf("%-40s %9.1f ms\n", "ThumbnailLoader (background, pixmaps)", ours);
    if (QStandardPaths::findExecutable(QStringLiteral("convert")).isEmpty()) {
        std::printf("ImageMagick convert not found: no peer\n");
        return 0;
    }
    QTemporaryDir out;
    const double one = magickMs(files, out.path(), false);
    const double all = magickMs(files, out.path(), true);
    std::printf("%-40s %9.1f ms  (ours x%.2f)\n", "convert -thumbnail, one after another", one, one / ours);
    std::printf("%-40s %9.1f ms  (ours x%.2f)\n", "convert -thumbnail, all at once", all, all / ours);
    return 0;
}
