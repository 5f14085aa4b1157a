#pragma once

// Reading and writing whole files in tests.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace testsupport {

// What readBytes() returns for a file that cannot be read: it equals no content, not even an
// empty one, so a missing file fails every comparison with what the file should hold.
inline const QByteArray Missing = QByteArrayLiteral("<missing>");

// The whole content of the file at path, or Missing.
inline QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : Missing;
}

// Writes bytes as the whole content of the file at path, making its folder first; false
// unless every byte is written.
[[nodiscard]] inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() && file.flush();
}

} // namespace testsupport
