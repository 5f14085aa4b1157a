#pragma once

#include <QChar>
#include <QList>
#include <QString>

#include <optional>

namespace winenv {

// One drive of a prefix: a letter whose folder is a link in dosdevices.
struct WinDrive
{
    // The drive kinds as the file-system object numbers them.
    enum class Type { Unknown = 0, Removable = 1, Fixed = 2, Remote = 3, CdRom = 4, RamDisk = 5 };

    QChar letter; // upper case: 'C'
    Type type = Type::Fixed;
    QString hostRoot;   // the folder the drive opens, links resolved; empty when it does not resolve
    bool ready = false; // the folder opens

    QString rootPath() const { return QString(letter) + QLatin1String(":\\"); }
};

struct VolumeSpace
{
    quint64 totalBytes = 0;
    quint64 freeBytes = 0; // free for an unprivileged user
    quint64 blockSize = 0;
    quint64 maxNameLength = 0;
};

// The drive type Wine's drive settings give for a text such as "hd" or "cdrom";
// no text means a fixed disk.
WinDrive::Type driveTypeFromWineSetting(const QString &setting);

// The drive letters of <prefix>/dosdevices in letter order, each a fixed
// disk until the prefix's settings say otherwise; the device links beside
// them (c::, com1, ...) are not drives.
QList<WinDrive> listDriveFolders(const QString &prefixPath);

// statvfs of the drive's folder; nothing when the volume cannot be queried.
std::optional<VolumeSpace> queryVolume(const WinDrive &drive);

} // namespace winenv
