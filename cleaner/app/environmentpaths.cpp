/*
 * Implements PrefixPaths over a ScanEnvironment that it holds by reference, so the environment
 * must outlive this object. Host paths go straight to the environment, while the prefix folder and
 * the drive roots both come from the registry's prefix directory.
 */
#include "cleaner/app/environmentpaths.h"

#include "cleaner/scan/drivefolders.h"
#include "cleaner/scan/scanenvironment.h"

using namespace scan;
using namespace winenv;

namespace app {

EnvironmentPaths::EnvironmentPaths(ScanEnvironment &environment) : m_environment(environment) {}

QString EnvironmentPaths::hostPath(const QString &windowsPath) const
{
    return m_environment.hostPath(windowsPath);
}

QString EnvironmentPaths::prefixFolder() const
{
    return prefixIdentity(m_environment.registry().prefixDir());
}

QStringList EnvironmentPaths::driveRoots() const
{
    QStringList roots;
    for (const WinDrive &drive : ownDrives(m_environment.drives(), m_environment.registry().prefixDir()))
        roots.append(drive.hostRoot);
    return roots;
}

} // namespace app
