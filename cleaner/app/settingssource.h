#pragma once

#include <QString>

// Where the cleaner reads its options: the per-user program-settings store, text values by
// application, section and key.
class SettingsSource
{
public:
    virtual ~SettingsSource();

    virtual QString GetSetting(const QString &appName, const QString &section, const QString &key,
                               const QString &defaultValue = QString()) = 0;
    virtual bool SaveSetting(const QString &appName, const QString &section, const QString &key,
                             const QString &value) = 0;
};
