#pragma once

#include "cleaner/app/prefixpaths.h"

#include <QString>

#include <memory>

class PathLookup;

// The drives of a Wine prefix (its dosdevices links) as the repair and restore see them.
class PrefixDrivePaths : public PrefixPaths
{
public:
    explicit PrefixDrivePaths(const QString &prefixDir);
    ~PrefixDrivePaths() override;

    QString hostPath(const QString &windowsPath) const override;
    QStringList driveRoots() const override;

private:
    QStringList m_roots;
    std::unique_ptr<PathLookup> m_lookup;
};
