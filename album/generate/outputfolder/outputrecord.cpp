#include "album/generate/outputfolder/outputrecord.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace outputfolder::outputrecord {

QString folderName(const QString &outputFolder)
{
    const QString canonical = QFileInfo(outputFolder).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QFileInfo(outputFolder).absoluteFilePath()) : canonical;
}

QString fileFor(const QString &programFolder, QLatin1String kind, const QString &outputFolder)
{
    const QByteArray key = QCryptographicHash::hash(folderName(outputFolder).toUtf8(), QCryptographicHash::Sha1);
    return programFolder + QStringLiteral("temp/") + kind + QLatin1Char('-') + QString::fromLatin1(key.toHex().left(20))
           + QStringLiteral(".txt");
}

QByteArray opening(const QByteArray &heading, const QByteArray &folderLine)
{
    return heading + '\n' + folderLine + '\n';
}

Found read(const QString &file, const QByteArray &heading, const QByteArray &folderLine, qint64 maxBytes,
           QList<QByteArray> *lines)
{
    const QFileInfo info(file);
    if (!info.exists() && !info.isSymLink())
        return Found::None;
    QFile in(file);
    if (info.isSymLink() || !info.isFile() || info.size() > maxBytes || !in.open(QIODevice::ReadOnly))
        return Found::Unreadable;
    // Read to one byte past the bound: a file that has grown since is refused, not cut short.
    const QByteArray data = in.read(maxBytes + 1);
    if (data.size() > maxBytes)
        return Found::Unreadable;
    QList<QByteArray> all = data.split('\n');
    if (all.size() < 2 || all[0] != heading || all[1] != folderLine)
        return Found::None;
    all.remove(0, 2);
    *lines = std::move(all);
    return Found::Record;
}

bool write(const QString &file, const QByteArray &data, QString *error, fileio::Sync sync)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    return fileio::replaceFile(file, data, error, fileio::LastLink::Refuse, sync);
}

} // namespace outputfolder::outputrecord
