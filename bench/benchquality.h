#pragma once

#include "bench/benchphotos.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <cmath>

// What the benchmarks that weigh a picture's quality share.

// The peak signal-to-noise ratio of b against a over their colour channels, in dB; 99 for equal
// pictures, 0 for pictures of different sizes.
inline double Psnr(const QImage &a, const QImage &b)
{
    if (a.size() != b.size() || a.isNull())
        return 0;
    double squares = 0;
    qint64 n = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *p = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *q = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            for (int d : {qRed(p[x]) - qRed(q[x]), qGreen(p[x]) - qGreen(q[x]), qBlue(p[x]) - qBlue(q[x])}) {
                squares += double(d) * d;
                ++n;
            }
        }
    }
    return squares == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 * double(n) / squares);
}

// ImageMagick's Lanczos reduction of the whole photo to exactly size, made by way of png.
inline QImage MagickLanczos(const QString &photo, QSize size, const QString &png)
{
    if (!RunProgram(QStringLiteral("convert"),
                    {photo, QStringLiteral("-filter"), QStringLiteral("Lanczos"), QStringLiteral("-resize"),
                     QStringLiteral("%1x%2!").arg(size.width()).arg(size.height()), png}))
        return {};
    return QImage(png).convertToFormat(QImage::Format_RGB32);
}
