/*
 * Keeps the per-machine settings in a registry hive file opened as the machine root, each setting
 * a subkey holding one string value of its own name. Batch writes are collected with write-through
 * off and saved by a single flush. When any step of a batch fails, the hive is reloaded and the
 * reason handed back.
 */
#include "album/document/hivemachinesettings.h"

using namespace registry;

namespace document {

HiveMachineSettings::HiveMachineSettings(const QString &hiveFile)
{
    m_registry.openHiveFile(hiveFile, HKEY_LOCAL_MACHINE);
}

QString HiveMachineSettings::keyPath(const QString &name)
{
    return QStringLiteral("SOFTWARE\\Morvane Software\\Thumbs\\") + name;
}

std::optional<QString> HiveMachineSettings::value(const QString &name) const
{
    const std::optional<RegValue> value = m_registry.queryValue(HKEY_LOCAL_MACHINE, keyPath(name), name);
    // A key without its value still reads as set, with empty text, so value() and exists() agree.
    if (!value)
        return m_registry.keyExists(HKEY_LOCAL_MACHINE, keyPath(name)) ? std::optional<QString>(QString())
                                                                       : std::nullopt;
    return value->toText();
}

bool HiveMachineSettings::exists(const QString &name) const
{
    return m_registry.keyExists(HKEY_LOCAL_MACHINE, keyPath(name));
}

void HiveMachineSettings::write(const QString &name, const QString &value)
{
    writeChecked(name, value, nullptr);
}

bool HiveMachineSettings::writeAllChecked(const QList<std::pair<QString, QString>> &settings, QString *error)
{
    m_registry.setWriteThrough(false);
    RegResult result = RegResult::Success;
    for (const auto &[name, value] : settings) {
        result = m_registry.createKeyAndSetValue(HKEY_LOCAL_MACHINE, keyPath(name), RegValue::fromString(name, value));
        // The first failing setting ends the loop, and the flush is then skipped.
        if (result != RegResult::Success)
            break;
    }
    if (result == RegResult::Success)
        result = m_registry.flush();
    // Write-through is restored on both outcomes, before the early return.
    m_registry.setWriteThrough(true);
    if (result == RegResult::Success)
        return true;
    if (error)
        *error = m_registry.errorString();
    m_registry.reload(); // what was not stored is not kept in memory either
    return false;
}

} // namespace document
