/*
 * Decides from a file's name whether the file list shows it, and from its size on disk whether an
 * add command takes it. It also packs last-write times into the 32-bit DOS date-time that the add
 * commands store with each album record.
 */
#include "album/ui/photofilter.h"

#include "album/document/programvalues.h"
#include "platform/picture/pictureloader.h"

#include <QFile>
#include <QFileInfo>

#include <limits>

using namespace document;

namespace albumui {

bool isPhotoFileName(const QString &fileName)
{
    // Only the text from the last dot on counts, lower-cased: "Beach.Trip.JPG" gives ".jpg". A
    // name with no dot is never a photo.
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    const QString ext = fileName.mid(dot).toLower();
    static const QStringList extensions = picture::PhotoExtensions();
    return extensions.contains(ext);
}

std::int32_t packDosDateTime(const QDateTime &local)
{
    if (!local.isValid())
        return 0;
    const QDate d = local.date();
    const QTime t = local.time();
    // 2107 is 1980 plus 127, the most the 7 year bits can hold.
    if (d.year() < 1980 || d.year() > 2107)
        return 0;
    const auto date = std::uint32_t(((d.year() - 1980) << 9) | (d.month() << 5) | d.day());
    const auto time = std::uint32_t((t.hour() << 11) | (t.minute() << 5) | (t.second() / 2));
    return std::int32_t((date << 16) | time);
}

std::int32_t fileDosDateTime(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return -1;
    return packDosDateTime(info.lastModified());
}

PhotoFileCheck checkPhotoFile(const QString &path, const MachineValues &values)
{
    PhotoFileCheck check;
    const QFileInfo info(path);
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly))
        return check;
    const qint64 size = file.size();
    check.size = std::int32_t(qMin<qint64>(size, std::numeric_limits<std::int32_t>::max()));
    check.date = packDosDateTime(info.lastModified());
    file.close();
    // The limits are kilobytes, widened to 64 bits before multiplying. With SmallFileSize 10, a
    // file of exactly 10240 bytes passes.
    if (values.SkipSmallFiles && size < qint64(values.SmallFileSize) * 1024) {
        check.refusedBySize = true;
        return check;
    }
    if (values.SkipLargeFiles && size > qint64(values.LargeFileSize) * 1024) {
        check.refusedBySize = true;
        return check;
    }
    check.accepted = true;
    return check;
}

} // namespace albumui
