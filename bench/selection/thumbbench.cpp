// Times the file list's thumbnails for a whole folder: ThumbnailLoader decoding on its worker threads and
// handing pixmaps to the GUI thread, beside ImageMagick making the same 100 x 100 thumbnails (with its
// JPEG size hint, so it also decodes at a fraction of the size), one process per file and all at once.
// Usage: selection_bench [folder]; without one it makes 16 photos of 8 megapixels.
//        selection_bench --scroll folder: the memory of one fast scroll through the folder's photos,
//        as the file list asks for them (a screenful at a time), before, at its peak and once the
//        decodes are over.

#include "album/ui/thumbnailloader.h"
#include "platform/core/memory.h"
#include "platform/picture/jpegcodec.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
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
    QElapsedTimer timer;
    timer.start();
    // As a list that shows them all would: each repaint asks for those not there yet.
    for (int missing = int(files.size()); missing > 0;) {
        missing = 0;
        for (const QString &file : files) {
            const QFileInfo info(file);
            missing += loader.thumbnail(file, info.size(), info.lastModified()).isNull() ? 1 : 0;
        }
        if (missing > 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return timer.nsecsElapsed() / 1e6;
}

double residentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

// One fast scroll: a screen of 12 thumbnails moves down by 6 every 10 ms, each screen asking for
// its thumbnails as a repaint does.
int scrollMemory(const QStringList &files)
{
    ThumbnailLoader loader;
    const double before = residentMb();
    double peak = before;
    QElapsedTimer step;
    for (int first = 0; first < files.size(); first += 6) {
        for (int i = first; i < std::min<int>(first + 12, files.size()); ++i) {
            const QFileInfo info(files[i]);
            loader.thumbnail(files[i], info.size(), info.lastModified());
        }
        step.start();
        while (step.elapsed() < 10)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        peak = std::max(peak, residentMb());
    }
    while (loader.pending() > 0) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        peak = std::max(peak, residentMb());
    }
    std::printf("%lld photos scrolled past: resident %.0f MB before, %.0f MB at the peak, %.0f MB after\n",
                static_cast<long long>(files.size()), before, peak, residentMb());
    return 0;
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
    // As the program itself does.
    core::useOneHeap();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const bool scroll = argc > 2 && QByteArray(argv[1]) == "--scroll";
    if (scroll) {
        --argc;
        ++argv;
    }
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
    if (scroll)
        return scrollMemory(files);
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
