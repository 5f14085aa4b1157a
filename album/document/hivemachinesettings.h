#pragma once

#include "album/document/programsettings.h"

#include "platform/registry/registry.h"

namespace document {

// The per-machine settings in the program's own hive file (its HKEY_LOCAL_MACHINE).
class HiveMachineSettings : public MachineSettings
{
public:
    // The hive file is created by the first write.
    explicit HiveMachineSettings(const QString &hiveFile);

    std::optional<QString> value(const QString &name) const override;
    bool exists(const QString &name) const override;
    // A write that fails (a read-only program folder) is passed over: the
    // setting keeps its default for this run.
    void write(const QString &name, const QString &value) override;
    // One save of the hive file; when it fails, the settings read as before.
    bool writeAllChecked(const QList<std::pair<QString, QString>> &settings, QString *error) override;

    static QString keyPath(const QString &name);

private:
    registry::Registry m_registry;
};

} // namespace document
