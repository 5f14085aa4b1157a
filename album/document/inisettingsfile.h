#pragma once

#include "album/document/configfile.h"
#include "album/document/settingsaccess.h"

#include "platform/ini/inifile.h"

namespace document {

// A settings file over the INI object of album files and templates.
class IniSettingsFile : public SettingsFile
{
public:
    explicit IniSettingsFile(ini::IniFile &ini) : m_ini(ini) {}

    QString readString(const QString &section, const QString &key, const QString &defaultValue) override;
    int readInteger(const QString &section, const QString &key, int defaultValue) override;
    void writeString(const QString &section, const QString &key, const QString &value) override;

private:
    ini::IniFile &m_ini;
};

// ReadConfigFile and WriteConfigFile on a file path. A path over 255 bytes is
// refused; a file that cannot be written keeps its old content and the error
// is thrown.
QStringList ReadConfigFile(const QString &path, bool full, SettingsControls &controls, const ProgramFiles &files,
                           SettingsMirrors &mirrors);
void WriteConfigFile(const QString &path, const SettingsControls &controls, const SettingsMirrors &mirrors);

} // namespace document
