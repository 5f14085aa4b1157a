#pragma once

#include "cleaner/scan/scanregistry.h"

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QString>

// Whether a Windows path names something on disk. Only Missing is ever reported: whatever
// cannot be decided (an unready or absent drive, a network path, a denied lookup, a
// variable left unexpanded) is Unknown.
enum class PathState { Exists, Missing, Unknown };

// One drive of the installation, as its drive list gives it.
struct WindowsDrive
{
    enum Type { Undetermined = 0, Removable = 1, Fixed = 2, Remote = 3, CdRom = 4, RamDisk = 5 };

    QChar letter;     // upper case
    int type = Undetermined;
    bool ready = false;
    QString hostRoot; // the host folder the drive's root maps to
};

// The Windows installation a scan looks at: its registry, its file system seen through
// Windows paths, its drives and its shortcut reader.
class ScanEnvironment
{
public:
    virtual ~ScanEnvironment() = default;

    virtual ScanRegistry &registry() = 0;

    // Existence of a file or folder, whatever its attributes. "*" and "?" in the last
    // component match as in a directory search.
    virtual PathState pathState(const QString &windowsPath) = 0;

    // The Windows folder and the system folder in Windows form, without a trailing "\".
    virtual QString windowsDirectory() = 0;
    virtual QString systemDirectory() = 0;

    // Host path of a Windows path, empty when it maps to nothing (for the error log and
    // the repair of shortcut files).
    virtual QString hostPath(const QString &windowsPath) = 0;

    // The drive list in the installation's order.
    virtual QList<WindowsDrive> drives() = 0;

    // The target of a shortcut file's contents; empty when the file cannot be read as one,
    // when it points to a network place or when it is an advertised shortcut.
    virtual QString shortcutTarget(const QByteArray &shortcutFile) = 0;

    // A scan begins: anything cached about the file system is dropped.
    virtual void beginScan() {}
};
