#pragma once

#include "cleaner/app/prefixpaths.h"

#include <QDir>
#include <QFileInfo>

// Drive C: is one host folder; every other drive maps to nothing.
class TestPaths : public app::PrefixPaths
{
public:
    explicit TestPaths(QString driveC) : m_driveC(std::move(driveC)) {}

    QString hostPath(const QString &windowsPath) const override
    {
        if (!windowsPath.startsWith(QLatin1String("C:\\"), Qt::CaseInsensitive))
            return QString();
        QString rest = windowsPath.mid(3);
        rest.replace(QLatin1Char('\\'), QLatin1Char('/'));
        return QDir::cleanPath(m_driveC + QLatin1Char('/') + rest);
    }
    QStringList driveRoots() const override { return {m_driveC}; }
    // The folder that holds drive C:, as a prefix does.
    QString prefixFolder() const override { return app::prefixIdentity(QFileInfo(m_driveC).absolutePath()); }

private:
    QString m_driveC;
};
