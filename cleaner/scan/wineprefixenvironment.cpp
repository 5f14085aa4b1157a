#include "cleaner/scan/wineprefixenvironment.h"

#include "cleaner/scan/errorlog.h"
#include "platform/shelllink/shelllink.h"

std::unique_ptr<WinePrefixEnvironment> WinePrefixEnvironment::open(const QString &prefixDir, QString *error)
{
    std::unique_ptr<WinePrefixEnvironment> environment(new WinePrefixEnvironment);
    environment->m_prefix = WinPrefix::open(prefixDir);
    if (!environment->m_prefix.isValid()) {
        *error = environment->m_prefix.errorString();
        return nullptr;
    }
    if (!environment->m_registry.openPrefix(prefixDir)) {
        *error = environment->m_registry.errorString();
        return nullptr;
    }
    environment->beginScan();
    return environment;
}

PathState WinePrefixEnvironment::pathState(const QString &windowsPath)
{
    return m_lookup->exists(windowsPath);
}

QString WinePrefixEnvironment::hostPath(const QString &windowsPath)
{
    return m_lookup->hostPath(windowsPath);
}

QString WinePrefixEnvironment::shortcutTarget(const QString &hostPath)
{
    return ShellLink::fromFile(hostPath).targetPath();
}

void WinePrefixEnvironment::beginScan()
{
    m_lookup.emplace(m_prefix.createLookup());
}

std::unique_ptr<ScanEnvironment> openWinePrefixEnvironment(QString *error)
{
    std::unique_ptr<WinePrefixEnvironment> environment = WinePrefixEnvironment::open(WinPrefix::defaultPath(), error);
    if (environment)
        setErrorLogFile(environment->hostPath(environment->windowsDirectory() + QStringLiteral("\\ErrSaltrune.txt")));
    return environment;
}
