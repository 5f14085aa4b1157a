/*
 * Binds the scanner's environment interface to a Wine prefix. open loads the prefix's registry
 * first, opens the prefix against that registry, and then builds a path lookup. pathState, isFile
 * and hostPath go through that lookup, and dropFileSystemCache swaps in a new one.
 * openWinePrefixEnvironment opens the prefix at WinPrefix::defaultPath() and points the error log
 * at a file in its Windows folder.
 */
#include "cleaner/scan/wineprefixenvironment.h"

#include "cleaner/scan/errorlog.h"
#include "platform/shelllink/shelllink.h"

#include <QFileInfo>

using namespace shelllink;
using namespace winenv;

namespace scan {

std::unique_ptr<WinePrefixEnvironment> WinePrefixEnvironment::open(const QString &prefixDir, QString *error)
{
    std::unique_ptr<WinePrefixEnvironment> environment(new WinePrefixEnvironment);
    // The registry comes first because WinPrefix::open is given it.
    if (!environment->m_registry.openPrefix(prefixDir)) {
        // Without a folder the prefix's own text says what to do; in one, the registry names the
        // hive file it refused and why.
        *error = QFileInfo(prefixDir).isDir() ? environment->m_registry.errorString()
                                              : WinPrefix::open(prefixDir).errorString();
        return nullptr;
    }
    environment->m_prefix = WinPrefix::open(prefixDir, environment->m_registry);
    if (!environment->m_prefix.isValid()) {
        *error = environment->m_prefix.errorString();
        return nullptr;
    }
    // This must run before any path query: until now m_lookup is an empty optional, which
    // pathState and hostPath would dereference.
    environment->dropFileSystemCache();
    return environment;
}

PathState WinePrefixEnvironment::pathState(const QString &windowsPath)
{
    return m_lookup->exists(windowsPath);
}

bool WinePrefixEnvironment::isFile(const QString &windowsPath)
{
    // A path the lookup does not report as existing is never a file here, even when a copy sits
    // under syswow64.
    if (m_lookup->exists(windowsPath) != PathState::Exists)
        return false;
    if (QFileInfo(m_lookup->hostPath(windowsPath)).isFile())
        return true;
    // Found only where a 32-bit program's system folder really is.
    const QString system = m_prefix.systemDirectory() + QLatin1Char('\\');
    if (!m_prefix.is64Bit() || !windowsPath.startsWith(system, Qt::CaseInsensitive))
        return false;
    const QString wow = m_prefix.windowsDirectory() + QStringLiteral("\\syswow64\\") + windowsPath.mid(system.size());
    return QFileInfo(m_lookup->hostPath(wow)).isFile();
}

QString WinePrefixEnvironment::hostPath(const QString &windowsPath)
{
    return m_lookup->hostPath(windowsPath);
}

QString WinePrefixEnvironment::shortcutTarget(const QString &hostPath)
{
    return ShellLink::fromFile(hostPath).targetPath();
}

void WinePrefixEnvironment::dropFileSystemCache()
{
    m_lookup.emplace(m_prefix.createLookup());
}

std::unique_ptr<ScanEnvironment> openWinePrefixEnvironment(QString *error)
{
    std::unique_ptr<WinePrefixEnvironment> environment = WinePrefixEnvironment::open(WinPrefix::defaultPath(), error);
    // The error log moves only when the prefix opened; on failure the caller gets nullptr and the
    // log stays where it was.
    if (environment)
        setErrorLogFile(environment->hostPath(environment->windowsDirectory() + QStringLiteral("\\ErrSaltrune.txt")));
    return environment;
}

} // namespace scan
