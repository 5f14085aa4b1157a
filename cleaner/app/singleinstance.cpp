#include "cleaner/app/singleinstance.h"

#include <QDir>
#include <QLockFile>

#include <unistd.h>

namespace app {

namespace {

QString runtimeFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(runtime).exists())
        return runtime;
    return QDir::tempPath();
}

} // namespace

SingleInstance::SingleInstance(const QString &lockFolder)
{
    const QString folder = lockFolder.isEmpty() ? runtimeFolder() : lockFolder;
    m_path = folder + QStringLiteral("/saltrune-") + QString::number(::getuid()) + QStringLiteral(".lock");
    m_lock = std::make_unique<QLockFile>(m_path);
    m_lock->setStaleLockTime(0); // only a dead owner makes a lock stale, never its age
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::tryLock()
{
    return m_lock->isLocked() || m_lock->tryLock(0);
}

} // namespace app
