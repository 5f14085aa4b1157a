#pragma once

#include "platform/registry/registry.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace registry {

// The per-user program-settings store of the language run time: text values addressed by
// application, section and key. It is kept as a hive file of the program's own (in its
// program folder), laid out as the run time lays it out in the registry:
// HKEY_CURRENT_USER\Software\VB and VBA Program Settings\<application>\<section>, one
// REG_SZ value per key. Every change is written to the file at once, atomically.
class SettingsStore
{
public:
    SettingsStore();

    // Reads the store's file; a missing file is created by the first save.
    bool open(const QString &hiveFile);

    // The key's text, or `defaultValue` when the application, section or key is missing.
    QString getSetting(const QString &application, const QString &section, const QString &key,
                       const QString &defaultValue = {}) const;
    bool saveSetting(const QString &application, const QString &section, const QString &key, const QString &value);
    // Saves several keys of one section in one write of the file: all of them or none.
    bool saveSettings(const QString &application, const QString &section,
                      const QList<QPair<QString, QString>> &keysAndValues);
    // Deletes one key, or with an empty key the whole section; false when it is not there.
    bool deleteSetting(const QString &application, const QString &section, const QString &key = {});
    // Every key of the section with its text, in the store's order.
    QList<QPair<QString, QString>> getAllSettings(const QString &application, const QString &section) const;
    QStringList sections(const QString &application) const;

    // For walks that treat the store as registry keys: each section is a subkey of
    // applicationKeyPath(application) under root() of registry().
    Registry &registry() { return m_registry; }
    const Registry &registry() const { return m_registry; }
    static RegRoot root() { return RegRoot::CurrentUser; }
    static QString applicationKeyPath(const QString &application);

    QString errorString() const { return m_registry.errorString(); }
    QList<HiveWarning> warnings() const { return m_registry.warnings(); }

private:
    Registry m_registry;
};

} // namespace registry
