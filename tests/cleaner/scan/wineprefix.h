#pragma once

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

    // The shared fresh prefix, made on first use (under a lock, so parallel tests wait for it).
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
    // Waits until the wineserver has written the hives back and ended.
    bool settle();
    // Writes a host file below drive_c (folders made as needed).
    bool writeFile(const QString &driveCPath, const QByteArray &bytes);
    bool removeFile(const QString &driveCPath);

private:
    explicit TestWinePrefix(const QString &home, bool ownsServer);
    bool run(const QString &program, const QStringList &arguments, int timeoutMs);

    QString m_home;
    std::unique_ptr<QTemporaryDir> m_temporary;
    QString m_error;
    bool m_ownsServer = false;
};
