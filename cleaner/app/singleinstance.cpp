#include "cleaner/app/singleinstance.h"

#include "cleaner/app/prefixpaths.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>

#include <unistd.h>

namespace app {

namespace {

QString userRuntimeFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(runtime).exists())
        return runtime;
    return QDir::tempPath();
}

} // namespace

SingleInstance::SingleInstance(const QString &prefixDir, const QString &runtimeFolder)
{
    const QString prefix = prefixIdentity(prefixDir);
    const QFileInfo folder(prefix);
    if (folder.isDir() && folder.isWritable()) {
        m_path = prefix + QStringLiteral("/.saltrune.lock");
    } else {
        m_path = (runtimeFolder.isEmpty() ? userRuntimeFolder() : runtimeFolder) + QStringLiteral("/saltrune-")
                 + QString::number(::getuid()) + QLatin1Char('-') + prefixKey(prefix) + QStringLiteral(".lock");
    }
    m_lock = std::make_unique<QLockFile>(m_path);
    m_lock->setStaleLockTime(0); // only a dead owner makes a lock stale, never its age
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::tryLock()
{
    return m_lock->isLocked() || m_lock->tryLock(0);
}

} // namespace app
