#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <functional>

// What the benchmarks share: timing work, running a peer program and making photos.

// Best of a few runs of work, in milliseconds.
inline double timeIt(const std::function<void()> &work, int runs = 3)
{
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

// Runs program to its end; true when it exited normally with code 0.
inline bool RunProgram(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.start(program, arguments);
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// count photo-like JPEGs of width x height in folder (photo001.jpg, ...),
// made with ImageMagick: one picture of plasma and noise, then each copy
// turned in colour a little. Their paths; empty (after saying why) when
// ImageMagick is missing or fails.
inline QStringList MakeBenchPhotos(const QString &folder, int count, int width, int height)
{
    const QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
    if (convert.isEmpty()) {
        std::fprintf(stderr, "ImageMagick's convert is needed to make the photos.\n");
        return {};
    }
    std::printf("Making %d photos of %d x %d ...\n", count, width, height);
    std::fflush(stdout);
    const QString base = folder + QStringLiteral("base.jpg");
    if (!RunProgram(convert,
                    {QStringLiteral("-size"), QStringLiteral("%1x%2").arg(width).arg(height), QStringLiteral("plasma:"),
                     QStringLiteral("-attenuate"), QStringLiteral("0.3"), QStringLiteral("+noise"),
                     QStringLiteral("Gaussian"), QStringLiteral("-quality"), QStringLiteral("90"), base})) {
        std::fprintf(stderr, "convert failed\n");
        return {};
    }
    QStringList photos;
    for (int i = 0; i < count; ++i) {
        const QString name = folder + QStringLiteral("photo%1.jpg").arg(i + 1, 3, 10, QLatin1Char('0'));
        RunProgram(convert, {base, QStringLiteral("-modulate"), QStringLiteral("100,100,%1").arg(90 + i % 20), name});
        photos << name;
    }
    QFile::remove(base);
    return photos;
}
