#pragma once

#include <QString>

#include <memory>

class QLockFile;

namespace app {

// One running cleaner per Wine prefix: a lock file inside the prefix folder, so two instances
// never serve one prefix (each would report and undo the other's changes), while instances on
// other prefixes run side by side. When the prefix folder is missing or cannot be written, the
// lock lives in the user's runtime folder ($XDG_RUNTIME_DIR, else the temporary folder) under a
// name made from the prefix's path. A lock left by a program that died is taken over. The
// running instance is never told about a refused start.
class SingleInstance
{
public:
    // runtimeFolder empty: the user's runtime folder.
    explicit SingleInstance(const QString &prefixDir, const QString &runtimeFolder = QString());
    ~SingleInstance();

    // True when this process now holds the lock (or already held it).
    bool tryLock();
    QString lockFilePath() const { return m_path; }

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace app
