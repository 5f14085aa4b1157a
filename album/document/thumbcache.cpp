#include "album/document/thumbcache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace document {

namespace {

QString tempFolder(const QString &programFolder)
{
    return programFolder + QLatin1String("temp/");
}

// A plain rename that does not replace an existing target, as the cache moves
// expect; failures are passed over.
void moveFile(const QString &from, const QString &to)
{
    QFile::rename(from, to);
}

} // namespace

QString ThumbCacheFileName(const QString &programFolder, int position)
{
    return tempFolder(programFolder) + QLatin1String("thumb") + QString::number(position) + QLatin1String(".bmp");
}

void DeleteTempFiles(const QString &programFolder)
{
    QDir dir(tempFolder(programFolder));
    const QFileInfoList all = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &info : all) {
        // The pattern matches without regard to case, as on the file system
        // the cache was designed for.
        if (info.suffix().compare(QLatin1String("bmp"), Qt::CaseInsensitive) == 0)
            QFile::remove(info.absoluteFilePath());
    }
}

void ExchangeThumbnails(const QString &programFolder, int a, int b)
{
    const QString temp = tempFolder(programFolder) + QLatin1String("_temp.bmp");
    QFile::remove(temp);
    moveFile(ThumbCacheFileName(programFolder, a), temp);
    moveFile(ThumbCacheFileName(programFolder, b), ThumbCacheFileName(programFolder, a));
    moveFile(temp, ThumbCacheFileName(programFolder, b));
}

void RemoveThumbnail(const QString &programFolder, int i, int count)
{
    QFile::remove(ThumbCacheFileName(programFolder, i));
    for (int k = i + 1; k < count; ++k)
        moveFile(ThumbCacheFileName(programFolder, k), ThumbCacheFileName(programFolder, k - 1));
}

} // namespace document
