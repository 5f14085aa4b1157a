// Times readJpeg (full size and DCT-scaled) beside djpeg on the same files and prints the ratios.
// Usage: picture_bench [photo.jpg ...]; without files it makes photos of 2, 8 and 24 megapixels.

#include "platform/picture/jpegcodec.h"

#include "bench/benchphotos.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

// Smooth shading with fine noise: compresses about like a photo, unlike a flat test card.
QImage makePhoto(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // The fixed seed makes every run draw the same noise, so the generated photos and their
    // timings can be compared between runs.
    QRandomGenerator random(42);
    for (int y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int n = int(random.bounded(24));
            const double wave = 60 * std::sin(x * 0.004) * std::cos(y * 0.003);
            // Noise of 0 to 23 is added to each channel; green rises by up to 80 across the width
            // and blue by up to 100 down the height, so the photo has gradients in every
            // direction.
            row[x] = qRgb(std::clamp(int(120 + wave) + n, 0, 255), std::clamp(100 + x * 80 / width + n, 0, 255),
                          std::clamp(90 + y * 100 / height + n, 0, 255));
        }
    }
    return image;
}

// Waits with no time limit, so the measured time covers the process start as well as the decode.
void runDjpeg(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("djpeg"), args);
    p.waitForFinished(-1);
}

} // namespace

int main(int argc, char **argv)
{
    // Holds the generated photos; they are removed when main returns.
    QTemporaryDir dir;
    QStringList files;
    for (int i = 1; i < argc; ++i)
        files << QString::fromLocal8Bit(argv[i]);
    if (files.isEmpty()) {
        // 1632 x 1224 is about 2.0 megapixels, 3264 x 2448 about 8.0, and 6000 x 4000 exactly 24.
        for (const QSize size : {QSize(1632, 1224), QSize(3264, 2448), QSize(6000, 4000)}) {
            const QString file = dir.filePath(QStringLiteral("photo-%1x%2.jpg").arg(size.width()).arg(size.height()));
            picture::writeJpeg(makePhoto(size.width(), size.height()), file, 90);
            files << file;
        }
    }
    // Without djpeg its two time columns print 0, and the ratios print 0 instead of dividing by
    // zero.
    const bool haveDjpeg = !QStandardPaths::findExecutable(QStringLiteral("djpeg")).isEmpty();
    const QString nullOut = QStringLiteral("/dev/null");
    std::printf("%-28s %10s %10s %8s %10s %10s %8s\n", "photo", "ours ms", "djpeg ms", "ratio", "ours 1/8", "djpeg 1/8",
                "ratio");
    for (const QString &file : files) {
        const QSize size = picture::readJpegSize(file);
        const double ours = timeIt([&] { picture::readJpeg(file); });
        // The decode scaled to 1/8, compared with djpeg's -scale 1/8.
        const double oursEighth = timeIt([&] { picture::readJpeg(file, 8); });
        double theirs = 0, theirsEighth = 0;
        if (haveDjpeg) {
            theirs = timeIt([&] { runDjpeg({"-outfile", nullOut, file}); });
            theirsEighth = timeIt([&] { runDjpeg({"-scale", "1/8", "-outfile", nullOut, file}); });
        }
        // The base name is cut to 18 characters so that, with " (24.0 Mpx)" appended, it stays
        // within the 28-wide column.
        const QString name = QStringLiteral("%1 (%2 Mpx)")
                                 .arg(QFileInfo(file).completeBaseName().left(18))
                                 .arg(size.width() * double(size.height()) / 1e6, 0, 'f', 1);
        std::printf("%-28s %10.1f %10.1f %8.2f %10.1f %10.1f %8.2f\n", qPrintable(name), ours, theirs,
                    theirs > 0 ? ours / theirs : 0.0, oursEighth, theirsEighth,
                    theirsEighth > 0 ? oursEighth / theirsEighth : 0.0);
    }
    const QImage web = makePhoto(640, 480);
    std::printf("encode 640x480 at quality 90: %.2f ms\n", timeIt([&] { picture::encodeJpeg(web, 90); }, 10));
    return 0;
}
