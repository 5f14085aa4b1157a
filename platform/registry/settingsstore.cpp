/*
 * Stores program settings as text values in one Registry loaded from a hive file, under the
 * current-user root. Every call first checks the application and section names, then builds the
 * key path Software\VB and VBA Program Settings\<application>\<section> and passes it to a query,
 * set, delete or listing on m_registry. Reads return only text values. saveSettings turns
 * write-through off for its batch, flushes once, and reloads from the file when any step fails.
 */
#include "platform/registry/settingsstore.h"

namespace registry {

namespace {

// Names with a backslash would name another key; the run time refuses empty names too.
bool validName(const QString &name)
{
    // Each name becomes one key component, so a backslash would reach a deeper key: section "a\b"
    // would address subkey b of section a.
    return !name.isEmpty() && !name.contains(QLatin1Char('\\'));
}

QString sectionPath(const QString &application, const QString &section)
{
    // Application "App" and section "Main" give "Software\VB and VBA Program Settings\App\Main".
    return SettingsStore::applicationKeyPath(application) + QLatin1Char('\\') + section;
}

} // namespace

SettingsStore::SettingsStore() = default;

bool SettingsStore::open(const QString &hiveFile)
{
    return m_registry.openHiveFile(hiveFile, root());
}

QString SettingsStore::applicationKeyPath(const QString &application)
{
    return QStringLiteral("Software\\VB and VBA Program Settings\\") + application;
}

QString SettingsStore::getSetting(const QString &application, const QString &section, const QString &key,
                                  const QString &defaultValue) const
{
    // Invalid names give the default, the same result as a missing key.
    if (!validName(application) || !validName(section))
        return defaultValue;
    const auto value = m_registry.queryValue(root(), sectionPath(application, section), key);
    // A value of another type, such as REG_DWORD, counts as missing.
    if (!value || !value->isText())
        return defaultValue;
    return value->toText();
}

bool SettingsStore::saveSetting(const QString &application, const QString &section, const QString &key,
                                const QString &value)
{
    // An empty key would name the unnamed default value, which getAllSettings skips and
    // deleteSetting reads as the whole section.
    if (!validName(application) || !validName(section) || key.isEmpty())
        return false;
    return m_registry.createKeyAndSetValue(root(), sectionPath(application, section), RegValue::fromString(key, value))
           == RegResult::Success;
}

bool SettingsStore::saveSettings(const QString &application, const QString &section,
                                 const QList<QPair<QString, QString>> &keysAndValues)
{
    if (!validName(application) || !validName(section))
        return false;
    // Every key is checked before anything is written, so one empty key leaves the store
    // untouched.
    for (const auto &[key, value] : keysAndValues)
        if (key.isEmpty())
            return false;
    // The current setting is saved here and restored at the end. With write-through off, each set
    // stays in memory until the single flush below.
    const bool writeThrough = m_registry.writeThrough();
    m_registry.setWriteThrough(false);
    bool ok = true;
    // Because of the && chain, no further key is written after the first failure.
    for (const auto &[key, value] : keysAndValues)
        ok = ok
             && m_registry.createKeyAndSetValue(root(), sectionPath(application, section),
                                                RegValue::fromString(key, value))
                    == RegResult::Success;
    ok = ok && m_registry.flush() == RegResult::Success;
    if (!ok)
        m_registry.reload(); // what the file holds, without the part that was not written
    m_registry.setWriteThrough(writeThrough);
    return ok;
}

bool SettingsStore::deleteSetting(const QString &application, const QString &section, const QString &key)
{
    if (!validName(application) || !validName(section))
        return false;
    const QString path = sectionPath(application, section);
    // With an empty key, the whole section key is deleted together with all of its values.
    if (key.isEmpty())
        return m_registry.deleteKey(root(), path) == RegResult::Success;
    return m_registry.deleteValue(root(), path, key) == RegResult::Success;
}

QList<QPair<QString, QString>> SettingsStore::getAllSettings(const QString &application, const QString &section) const
{
    QList<QPair<QString, QString>> all;
    if (!validName(application) || !validName(section))
        return all;
    // The unnamed value and non-text values are skipped.
    for (const RegValue &v : m_registry.values(root(), sectionPath(application, section)))
        if (v.isText() && !v.name().isEmpty())
            all.append({v.name(), v.toText()});
    return all;
}

QStringList SettingsStore::sections(const QString &application) const
{
    if (!validName(application))
        return {};
    return m_registry.subKeyNames(root(), applicationKeyPath(application));
}

} // namespace registry
