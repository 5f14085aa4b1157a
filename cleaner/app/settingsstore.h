#pragma once

#include <QString>

// The per-user program-settings store: text values by application, section and key.
class SettingsStore
{
public:
    virtual ~SettingsStore();

    virtual QString GetSetting(const QString &appName, const QString &section, const QString &key,
                               const QString &defaultValue = QString()) = 0;
    virtual bool SaveSetting(const QString &appName, const QString &section, const QString &key,
                             const QString &value) = 0;
};
