#pragma once

#include "cleaner/app/prefixpaths.h"

class ScanEnvironment;

// The drives of the installation the scan looked at, as the repair and restore see them.
class EnvironmentPaths : public PrefixPaths
{
public:
    explicit EnvironmentPaths(ScanEnvironment &environment);

    QString hostPath(const QString &windowsPath) const override;
    QStringList driveRoots() const override;
    QString prefixFolder() const override;

private:
    ScanEnvironment &m_environment;
};
