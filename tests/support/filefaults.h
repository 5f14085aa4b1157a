#pragma once

// Faults of the file system for tests that must see a write fail, also when they run as root
// (who may write any file whatever its mode).

#include <QFile>
#include <QProcess>
#include <QString>

#include <csignal>
#include <sys/resource.h>

namespace testsupport {

// Makes writes beyond a few bytes fail as on a full disk.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

// `chattr +i`: the file can be neither replaced nor renamed nor linked, by root either.
// active() is false where the file system or the user cannot set the flag; tests skip then.
class ImmutableFile
{
public:
    explicit ImmutableFile(const QString &path) : m_path(path) { m_active = chattr(QStringLiteral("+i")); }
    ~ImmutableFile()
    {
        if (m_active)
            chattr(QStringLiteral("-i"));
    }
    ImmutableFile(const ImmutableFile &) = delete;
    ImmutableFile &operator=(const ImmutableFile &) = delete;

    bool active() const { return m_active; }

private:
    bool chattr(const QString &flag) const
    {
        QProcess p;
        p.start(QStringLiteral("chattr"), {flag, m_path});
        return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    QString m_path;
    bool m_active = false;
};

} // namespace testsupport
