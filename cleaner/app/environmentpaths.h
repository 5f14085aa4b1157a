#pragma once

#include "cleaner/app/prefixpaths.h"

namespace scan {
class ScanEnvironment;
}

namespace app {

// The drives of the installation the scan looked at, as the repair and restore see them.
class EnvironmentPaths : public PrefixPaths
{
public:
    explicit EnvironmentPaths(scan::ScanEnvironment &environment);

    QString hostPath(const QString &windowsPath) const override;
    QStringList driveRoots() const override;
    QString prefixFolder() const override;

private:
    scan::ScanEnvironment &m_environment;
};

} // namespace app
