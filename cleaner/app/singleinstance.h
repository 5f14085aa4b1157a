#pragma once

#include <QString>

namespace app {

// One running cleaner per Wine prefix: a lock file inside the prefix folder, so two instances
// never serve one prefix (each would report and undo the other's changes), while instances on
// other prefixes run side by side. When the prefix folder is missing or cannot be written, the
// lock lives in the user's runtime folder ($XDG_RUNTIME_DIR, else the temporary folder) under a
// name made from the prefix's path.
//
// The lock is the operating system's lock on the open file (flock), held for as long as the
// instance lives and dropped by the system when the process ends however it ends. The file's
// presence means nothing: one left by a program that died, or copied along with the prefix
// (while the program was running on the original), is taken over. The running instance is
// never told about a refused start.
class SingleInstance
{
public:
    // runtimeFolder empty: the user's runtime folder.
    explicit SingleInstance(const QString &prefixDir, const QString &runtimeFolder = QString());
    ~SingleInstance();
    SingleInstance(const SingleInstance &) = delete;
    SingleInstance &operator=(const SingleInstance &) = delete;

    // True when this instance now holds the lock (or already held it).
    bool tryLock();
    QString lockFilePath() const { return m_path; }

private:
    QString m_path;
    int m_fd = -1;
};

} // namespace app
