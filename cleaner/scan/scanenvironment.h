#pragma once

#include "platform/registry/registry.h"
#include "platform/winenv/pathlookup.h"
#include "platform/winenv/windrive.h"

#include <QList>
#include <QString>

namespace scan {

// The Windows installation a scan looks at: its registry, its file system seen through
// Windows paths, its drives and its shortcut reader.
class ScanEnvironment
{
public:
    virtual ~ScanEnvironment() = default;

    // The installation's registry. Its changes reach the hive files as its write-through
    // setting says; it refuses them while Wine runs on the installation (canWrite()).
    virtual registry::Registry &registry() = 0;

    // Existence of a file or folder, whatever its attributes. "*" and "?" in the last
    // component match as in a directory search.
    virtual winenv::PathState pathState(const QString &windowsPath) = 0;

    // True when the path names an existing file (not a folder).
    virtual bool isFile(const QString &windowsPath) = 0;

    // The Windows folder and the system folder in Windows form, without a trailing "\".
    virtual QString windowsDirectory() = 0;
    virtual QString systemDirectory() = 0;

    // Host path of a Windows path, empty when it maps to nothing (for the error log and
    // the repair of shortcut files).
    virtual QString hostPath(const QString &windowsPath) = 0;

    // A 64-bit installation keeps what 32-bit programs register in a second view of the
    // registry (Wow6432Node), which the scan walks beside the first.
    virtual bool is64Bit() { return false; }

    // The text with its %NAME% variables replaced as the installation's programs see them;
    // names it does not know stay as they are.
    virtual QString expandEnvironment(const QString &text) { return text; }

    // The drive list in the installation's order.
    virtual QList<winenv::WinDrive> drives() = 0;

    // The target of the shortcut file at a host path; empty when the file cannot be read as
    // one (only a regular file is opened, non-blocking), when it points to a network place or
    // when it is an advertised shortcut.
    virtual QString shortcutTarget(const QString &hostPath) = 0;
    // The same for the bytes of a shortcut file read already.
    virtual QString shortcutTargetOf(const QByteArray &bytes);

    // Drops anything cached about the file system: a scan begins, or a repair or a restore
    // must see the drives as they are now.
    virtual void dropFileSystemCache() {}
};

} // namespace scan
