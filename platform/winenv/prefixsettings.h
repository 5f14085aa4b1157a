#pragma once

#include <QList>
#include <QString>

namespace registry {
class Registry;
}

namespace winenv {

struct PrefixSettingsValue
{
    QString name;
    QString text;
    bool expandable = false; // REG_EXPAND_SZ: holds %VARIABLES%
};

// What a prefix's registry says about the installation, read once when the
// prefix is opened. Only text values matter here.
struct PrefixSettings
{
    using Value = PrefixSettingsValue;

    bool machineHiveRead = false;
    bool is64Bit = false;
    QList<Value> driveTypes;          // HKLM\Software\Wine\Drives: "c:" = "hd", ...
    QString systemRoot;               // HKLM\...\Windows NT\CurrentVersion SystemRoot
    QList<Value> currentVersion;      // HKLM\Software\Microsoft\Windows\CurrentVersion
    QList<Value> profileList;         // HKLM\...\Windows NT\CurrentVersion\ProfileList
    QList<QList<Value>> userProfiles; // its subkeys, one per account
    QList<Value> systemEnvironment;   // HKLM\...\Session Manager\Environment
    QList<Value> volatileEnvironment; // HKCU\Volatile Environment
    QList<Value> userEnvironment;     // HKCU\Environment

    // The text of a named value, ignoring case; empty when absent.
    static QString find(const QList<Value> &values, const QString &name);
};

// Reads the settings from a prefix's registry, or from the hive files of the
// prefix folder (machineHiveRead is false when they cannot be read).
PrefixSettings readPrefixSettings(const registry::Registry &registry);
PrefixSettings readPrefixSettings(const QString &prefixDir);

} // namespace winenv
