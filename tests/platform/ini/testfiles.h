/*
 * Reads and writes a whole file as bytes, and builds paths to files under the test source fixtures
 * folder.
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

inline QByteArray readBytes(const QString &path)
{
    QFile file(path);
    /* A file that cannot be opened reads as an empty array. */
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

inline QString fixture(const char *name)
{
    return QStringLiteral(TEST_SOURCE_DIR "/fixtures/") + QLatin1String(name);
}
