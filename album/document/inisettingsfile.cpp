/*
 * Adapts an INI object to the SettingsFile interface by plain forwarding. It also wraps the
 * config-file reader and writer so callers can pass a path: the path is checked, an INI object is
 * opened on it and the shared routine runs on the wrapper.
 */
#include "album/document/inisettingsfile.h"

using namespace ini;

namespace document {

QString IniSettingsFile::readString(const QString &section, const QString &key, const QString &defaultValue)
{
    return m_ini.ReadString(section, key, defaultValue);
}

int IniSettingsFile::readInteger(const QString &section, const QString &key, int defaultValue)
{
    return m_ini.ReadInteger(section, key, defaultValue);
}

void IniSettingsFile::writeString(const QString &section, const QString &key, const QString &value)
{
    m_ini.WriteString(section, key, value);
}

QStringList ReadConfigFile(const QString &path, bool full, SettingsControls &controls, const ProgramFiles &files,
                           SettingsMirrors &mirrors)
{
    CheckSettingsPath(path);
    IniFile ini(path);
    IniSettingsFile file(ini);
    return ReadConfigFile(file, full, controls, files, mirrors);
}

void WriteConfigFile(const QString &path, const SettingsControls &controls, const SettingsMirrors &mirrors)
{
    CheckSettingsPath(path);
    IniFile ini(path);
    IniSettingsFile file(ini);
    WriteConfigFile(file, controls, mirrors);
    // The writes above are made on the INI object; UpdateFile is called once, after all of them.
    ini.UpdateFile();
}

} // namespace document
