#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

// A small picture with smooth gradients, hard edges and a few flat colours.
QImage makeTestPicture(int width, int height);

// Runs a peer program; nullopt when it cannot be started or fails. Standard output is returned.
std::optional<QByteArray> runTool(const QString &program, const QStringList &arguments);
bool toolAvailable(const QString &program);

// Parses a binary PPM (P6, maxval 255) or PGM (P5) into RGB32.
QImage parsePnm(const QByteArray &bytes);
// Raw 8-bit RGB triples (ImageMagick's "rgb:-") of a width x height picture into RGB32.
QImage fromRawRgb(const QByteArray &bytes, int width, int height);

// Largest difference of any channel between two RGB32 pictures of the same size, -1 if the
// sizes differ.
int maxChannelDifference(const QImage &a, const QImage &b);

// A test with a temporary folder of its own for the picture files it writes and reads.
class PictureFolderTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString path(const QString &name) const { return dir.filePath(name); }
};
