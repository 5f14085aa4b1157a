/*
 * Maps Windows paths of a prefix to host paths. The constructor lists the drive folders once. It
 * keeps the non-empty host roots for driveRoots() and builds one PathLookup over all the drives.
 * hostPath() then asks that lookup.
 */
#include "cleaner/app/prefixdrivepaths.h"

#include "platform/winenv/pathlookup.h"
#include "platform/winenv/windrive.h"

PrefixDrivePaths::PrefixDrivePaths(const QString &prefixDir)
{
    const QList<WinDrive> drives = listDriveFolders(prefixDir);
    // Drives without a host root still reach the lookup; only the roots list leaves them out.
    for (const WinDrive &drive : drives)
        if (!drive.hostRoot.isEmpty())
            m_roots.append(drive.hostRoot);
    m_lookup = std::make_unique<PathLookup>(drives, QStringLiteral("C:\\windows"), false);
}

PrefixDrivePaths::~PrefixDrivePaths() = default;

QString PrefixDrivePaths::hostPath(const QString &windowsPath) const
{
    // Each question looks at the disk afresh: files come and go during a repair.
    m_lookup->clearCache();
    return m_lookup->hostPath(windowsPath);
}

QStringList PrefixDrivePaths::driveRoots() const
{
    return m_roots;
}
