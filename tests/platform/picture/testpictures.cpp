/*
 * Helpers shared by the picture tests: a synthetic test picture, running external tools such as
 * ImageMagick, reading their output back as pictures, and comparing pictures channel by channel.
 * parsePnm and fromRawRgb turn the standard output that runTool returns into RGB32 images that
 * maxChannelDifference can compare.
 */
#include "testpictures.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <cstdlib>

QImage makeTestPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // Red rises from 0 at the left edge to 255 at the right and green from top to bottom;
            // std::max keeps a one-pixel side from dividing by zero.
            int r = x * 255 / std::max(width - 1, 1);
            int g = y * 255 / std::max(height - 1, 1);
            // Blue alternates 40 and 200 in 8 x 8 squares, giving hard edges.
            int b = ((x / 8 + y / 8) % 2) ? 200 : 40;
            // Past the middle in both directions, the lower-right quarter is flat grey 128.
            if (x > width / 2 && y > height / 2)
                r = g = b = 128;
            row[x] = qRgb(r, g, b);
        }
    }
    return image;
}

bool toolAvailable(const QString &program)
{
    return !QStandardPaths::findExecutable(program).isEmpty();
}

std::optional<QByteArray> runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // A tool that cannot start or runs past 60 seconds gives nullopt, as does a crash or a nonzero
    // exit code.
    if (!process.waitForStarted() || !process.waitForFinished(60000))
        return std::nullopt;
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

// Skips whitespace and # comments up to the end of their line, then reads decimal digits; with no
// digits the result is 0.
static int readHeaderNumber(const QByteArray &bytes, qsizetype &pos)
{
    while (pos < bytes.size()) {
        if (bytes[pos] == '#') {
            while (pos < bytes.size() && bytes[pos] != '\n')
                ++pos;
        } else if (isspace(static_cast<unsigned char>(bytes[pos]))) {
            ++pos;
        } else {
            break;
        }
    }
    int value = 0;
    while (pos < bytes.size() && isdigit(static_cast<unsigned char>(bytes[pos])))
        value = value * 10 + (bytes[pos++] - '0');
    return value;
}

QImage parsePnm(const QByteArray &bytes)
{
    if (bytes.size() < 2 || bytes[0] != 'P' || (bytes[1] != '6' && bytes[1] != '5'))
        return {};
    const int channels = bytes[1] == '6' ? 3 : 1;
    qsizetype pos = 2;
    const int width = readHeaderNumber(bytes, pos);
    const int height = readHeaderNumber(bytes, pos);
    const int maxval = readHeaderNumber(bytes, pos);
    // Steps over the single whitespace byte that ends the header, where the pixel data begins.
    ++pos;
    // Only 8-bit samples are accepted, and data shorter than width x height x channels gives a
    // null image; extra bytes are ignored.
    if (maxval != 255 || bytes.size() - pos < qsizetype(width) * height * channels)
        return {};
    QImage image(width, height, QImage::Format_RGB32);
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData() + pos);
    for (int y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        // A PGM grey level is copied into all three channels.
        for (int x = 0; x < width; ++x, p += channels)
            row[x] = channels == 3 ? qRgb(p[0], p[1], p[2]) : qRgb(p[0], p[0], p[0]);
    }
    return image;
}

QImage fromRawRgb(const QByteArray &bytes, int width, int height)
{
    // The byte count has to match three bytes per pixel exactly, or a null image is returned.
    if (bytes.size() != qsizetype(width) * height * 3)
        return {};
    QImage image(width, height, QImage::Format_RGB32);
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData());
    for (int y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x, p += 3)
            row[x] = qRgb(p[0], p[1], p[2]);
    }
    return image;
}

int maxChannelDifference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return -1;
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *ra = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *rb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            // Only red, green and blue are compared; alpha plays no part.
            worst = std::max({worst, std::abs(qRed(ra[x]) - qRed(rb[x])), std::abs(qGreen(ra[x]) - qGreen(rb[x])),
                              std::abs(qBlue(ra[x]) - qBlue(rb[x]))});
        }
    }
    return worst;
}
