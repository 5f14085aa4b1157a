#pragma once

#include "platform/winenv/pathlookup.h"
#include "platform/winenv/windrive.h"

#include <QList>
#include <QPair>

#include <QString>

namespace registry {
class Registry;
}

namespace winenv {

struct PrefixSettings;
struct PrefixSettingsValue;

// A Wine prefix seen as a Windows installation: its drives, its folders as
// its registry names them, and the environment its programs see.
class WinPrefix
{
public:
    // $WINEPREFIX, else ~/.wine.
    static QString defaultPath();

    // Reads the prefix. When the folder is not a prefix, isValid() is false and
    // errorString() says so in a sentence for the user.
    static WinPrefix open(const QString &prefixDir = defaultPath());
    // The same over the prefix's registry that the caller has opened already.
    static WinPrefix open(const QString &prefixDir, const registry::Registry &registry);

    bool isValid() const { return m_valid; }
    QString errorString() const { return m_error; }
    QString path() const { return m_path; }
    bool is64Bit() const { return m_is64Bit; }

    // In letter order, typed by Wine's drive settings (no setting: fixed).
    QList<WinDrive> drives() const { return m_drives; }

    // Windows form, without a trailing "\": C:\windows, C:\windows\system32.
    QString windowsDirectory() const { return m_windowsDirectory; }
    QString systemDirectory() const { return m_systemDirectory; }
    // ProgramFilesDir and CommonFilesDir of HKLM\Software\Microsoft\Windows\CurrentVersion;
    // empty when the registry does not hold them.
    QString programFilesDir() const { return m_programFilesDir; }
    QString commonFilesDir() const { return m_commonFilesDir; }

    // The variables a program on the prefix sees, in the order they were set.
    QList<QPair<QString, QString>> environment() const { return m_environment; }
    // Empty when the variable is not set; names ignore case.
    QString environmentVariable(const QString &name) const;
    // %NAME% replaced for every variable that is set; the others stay as written.
    QString expandEnvironment(const QString &text) const;

    // A lookup over this prefix's drives; make one per scan and drop it after.
    PathLookup createLookup() const;

private:
    static WinPrefix fromSettings(const QString &prefixDir, const PrefixSettings &settings);
    void readDrives(const PrefixSettings &settings);
    void readFolders(const PrefixSettings &settings);
    void setWineVariables(const PrefixSettings &settings);
    void setRegistryVariables(const QList<PrefixSettingsValue> &values);
    void setVariable(const QString &name, const QString &value);

    bool m_valid = false;
    QString m_error;
    QString m_path;
    bool m_is64Bit = false;
    QList<WinDrive> m_drives;
    QString m_windowsDirectory;
    QString m_systemDirectory;
    QString m_programFilesDir;
    QString m_commonFilesDir;
    QList<QPair<QString, QString>> m_environment;
};

} // namespace winenv
