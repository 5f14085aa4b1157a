#pragma once

#include <QString>

#include <memory>

class QLockFile;

namespace app {

// One running cleaner per user: a lock file in the user's runtime folder ($XDG_RUNTIME_DIR,
// else the temporary folder with the user id in the name). A lock left by a program that
// died is taken over. The running instance is never told about a refused start.
class SingleInstance
{
public:
    // lockFolder empty: the user's runtime folder.
    explicit SingleInstance(const QString &lockFolder = QString());
    ~SingleInstance();

    // True when this process now holds the lock (or already held it).
    bool tryLock();
    QString lockFilePath() const { return m_path; }

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace app
