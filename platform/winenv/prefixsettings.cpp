/*
 * Reads the text values the prefix scan needs from a prefix's registry into a PrefixSettings.
 * Every key is under the local machine except the volatile and user environments, which are under
 * the current user. The folder overload opens the hive files and hands the registry to the
 * overload that does the reading. When opening fails, it returns a default PrefixSettings, whose
 * machineHiveRead is false.
 */
#include "platform/winenv/prefixsettings.h"

#include "platform/registry/registry.h"

using namespace registry;

namespace winenv {

namespace {

const QString DrivesKey = QStringLiteral("Software\\Wine\\Drives");
const QString NtCurrentVersionKey = QStringLiteral("Software\\Microsoft\\Windows NT\\CurrentVersion");
const QString CurrentVersionKey = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion");
const QString ProfileListKey = NtCurrentVersionKey + QStringLiteral("\\ProfileList");
const QString EnvironmentKey = QStringLiteral("System\\CurrentControlSet\\Control\\Session Manager\\Environment");

// The text values of a key; values of other types are passed over.
QList<PrefixSettingsValue> textValues(const Registry &registry, RegRoot root, const QString &key)
{
    QList<PrefixSettingsValue> out;
    for (const RegValue &v : registry.values(root, key)) {
        // Text is kept unexpanded; REG_EXPAND_SZ values are only flagged, and expansion is left to
        // the caller.
        if (v.type() == REG_SZ || v.type() == REG_EXPAND_SZ)
            out.append({v.name(), v.toText(), v.type() == REG_EXPAND_SZ});
    }
    return out;
}

} // namespace

// The first value whose name matches, ignoring case, wins.
QString PrefixSettings::find(const QList<Value> &values, const QString &name)
{
    for (const Value &v : values) {
        if (v.name.compare(name, Qt::CaseInsensitive) == 0)
            return v.text;
    }
    return {};
}

PrefixSettings readPrefixSettings(const Registry &registry)
{
    const RegRoot machine = RegRoot::LocalMachine;
    PrefixSettings s;
    // Set as soon as a registry is in hand, whatever the keys below hold.
    s.machineHiveRead = true;
    // Only a 64-bit prefix keeps a separate view for 32-bit programs.
    s.is64Bit = registry.keyExists(machine, QStringLiteral("Software\\Wow6432Node"));
    s.driveTypes = textValues(registry, machine, DrivesKey);
    s.systemRoot = PrefixSettings::find(textValues(registry, machine, NtCurrentVersionKey),
                                        QStringLiteral("SystemRoot"));
    s.currentVersion = textValues(registry, machine, CurrentVersionKey);
    s.profileList = textValues(registry, machine, ProfileListKey);
    // One list per account subkey, in the order subKeyNames gives, without the subkey names
    // themselves.
    for (const QString &account : registry.subKeyNames(machine, ProfileListKey))
        s.userProfiles.append(textValues(registry, machine, ProfileListKey + u'\\' + account));
    s.systemEnvironment = textValues(registry, machine, EnvironmentKey);
    s.volatileEnvironment = textValues(registry, RegRoot::CurrentUser, QStringLiteral("Volatile Environment"));
    s.userEnvironment = textValues(registry, RegRoot::CurrentUser, QStringLiteral("Environment"));
    return s;
}

PrefixSettings readPrefixSettings(const QString &prefixDir)
{
    Registry registry;
    if (!registry.openPrefix(prefixDir))
        return {};
    return readPrefixSettings(registry);
}

} // namespace winenv
