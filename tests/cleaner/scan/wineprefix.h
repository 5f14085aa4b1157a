#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// Wine prefixes for the tests. wineboot makes one fresh prefix per build folder, shared by the
// tests of this program (they only read it); a test that changes a prefix takes a private copy.
// Each prefix lies in its own home folder, which its user folders link to, so a drive search
// meets the prefix again through those links. No wineserver outlives a prefix.
class TestWinePrefix
{
public:
    static bool wineAvailable();

    // The shared fresh prefix, made on first use; it stays as it is while the returned object (or a
    // copy taken from it) is being made and read: parallel tests wait for one another.
    // nullptr, with the reason in *error, when wineboot fails.
    static std::shared_ptr<TestWinePrefix> fresh(QString *error);
    // A private copy of the fresh prefix (hard links: wine replaces the files it changes).
    static std::unique_ptr<TestWinePrefix> copyOfFresh(QString *error);

    ~TestWinePrefix();

    QString error() const { return m_error; }
    QString home() const { return m_home; }
    QString path() const { return m_home + QStringLiteral("/.wine"); }
    QString driveC() const { return path() + QStringLiteral("/drive_c"); }
    QProcessEnvironment environment() const;

    // Runs a Windows program of the prefix (wine <arguments>). False with error() when it fails.
    bool wine(const QStringList &arguments);
    // wine reg add <key> /v <name> (or /ve for an empty name) /t <type> /d <data> /f [options]
    bool regAdd(const QString &key, const QString &name, const QString &data,
                const QString &type = QStringLiteral("REG_SZ"), const QStringList &options = {});
    // A key without any value: wine reg add gives a new key an empty unnamed value, which
    // wine reg delete /va then removes.
    bool regAddEmptyKey(const QString &key);
    // Keeps a Windows program (cmd reading from a pipe) running on the prefix until settle(), so
    // that the commands in between run in one Wine session. Otherwise every command that ends
    // the last program starts the session's shutdown (services, devices) while the next one
    // starts, and a command may then fail to start at all under load.
    bool beginSession();
    // Ends the session, if one was begun, and waits until the wineserver has written the hives
    // back and ended.
    bool settle();
    // Writes a host file below drive_c (folders made as needed).
    bool writeFile(const QString &driveCPath, const QByteArray &bytes);
    bool removeFile(const QString &driveCPath);

private:
    class CacheLock;

    explicit TestWinePrefix(const QString &home, bool ownsServer);
    static bool make(const QString &home, const QString &stampPath, const QString &version, QString *error);
    bool run(const QString &program, const QStringList &arguments, int timeoutMs);

    std::shared_ptr<CacheLock> m_cacheLock;
    std::unique_ptr<QProcess> m_session;
    QString m_home;
    std::unique_ptr<QTemporaryDir> m_temporary;
    QString m_error;
    bool m_ownsServer = false;
};
