/*
 * Finds a prefix's drives from the letter links in its dosdevices folder, maps Wine's drive-type
 * setting text to WinDrive::Type, and reports a drive's space through statvfs. listDriveFolders
 * leaves each drive with the default Fixed type, for the caller to set from the registry
 * afterwards.
 */
#include "platform/winenv/windrive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dirent.h>
#include <sys/statvfs.h>

namespace winenv {

WinDrive::Type driveTypeFromWineSetting(const QString &setting)
{
    // Trimmed and lower-cased first, so " CDROM " gives CdRom; any unrecognised text gives
    // Unknown.
    const QString s = setting.trimmed().toLower();
    if (s.isEmpty() || s == QLatin1String("hd"))
        return WinDrive::Type::Fixed;
    if (s == QLatin1String("cdrom"))
        return WinDrive::Type::CdRom;
    if (s == QLatin1String("network"))
        return WinDrive::Type::Remote;
    if (s == QLatin1String("floppy"))
        return WinDrive::Type::Removable;
    if (s == QLatin1String("ramdisk"))
        return WinDrive::Type::RamDisk;
    return WinDrive::Type::Unknown;
}

namespace {

bool folderOpens(const QString &path)
{
    DIR *dir = ::opendir(QFile::encodeName(path).constData());
    if (!dir)
        return false;
    ::closedir(dir);
    return true;
}

} // namespace

QList<WinDrive> listDriveFolders(const QString &prefixPath)
{
    const QDir devices(prefixPath + QLatin1String("/dosdevices"));
    QList<WinDrive> drives;
    // Only single letters a to z are tried, so entries such as c:: or com1 are never read as
    // drives.
    for (char16_t c = u'a'; c <= u'z'; ++c) {
        const QString name = QString(QChar(c)) + u':';
        const QFileInfo link(devices.filePath(name));
        // exists follows the link, so isSymLink is needed to keep a dangling letter link; that
        // drive gets an empty hostRoot and is not ready.
        if (!link.exists() && !link.isSymLink())
            continue;
        WinDrive drive;
        drive.letter = QChar(c).toUpper();
        drive.hostRoot = link.canonicalFilePath();
        drive.ready = !drive.hostRoot.isEmpty() && folderOpens(drive.hostRoot);
        drives.append(drive);
    }
    return drives;
}

std::optional<VolumeSpace> queryVolume(const WinDrive &drive)
{
    if (drive.hostRoot.isEmpty())
        return std::nullopt;
    struct statvfs st
    {
    };
    if (::statvfs(QFile::encodeName(drive.hostRoot).constData(), &st) != 0)
        return std::nullopt;
    VolumeSpace space;
    // f_frsize is the unit f_blocks and f_bavail count in, with f_bsize used when it is zero. For
    // example, 1000 blocks of 4096 bytes give 4,096,000 total bytes.
    space.blockSize = st.f_frsize ? st.f_frsize : st.f_bsize;
    space.totalBytes = quint64(st.f_blocks) * space.blockSize;
    space.freeBytes = quint64(st.f_bavail) * space.blockSize;
    space.maxNameLength = st.f_namemax;
    return space;
}

} // namespace winenv
