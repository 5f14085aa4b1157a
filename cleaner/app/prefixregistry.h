#pragma once

#include "cleaner/app/registrychanges.h"

namespace registry {
class Registry;
}

namespace app {

// The repair's and the restore's view of a Wine prefix's registry. Once holdChangesUntilSave()
// has turned the registry's write-through off, every change stays in memory until save()
// writes the changed hive files (each atomically) in one go; discardChanges() reads the files
// again.
class PrefixRegistry : public RegistryChanges
{
public:
    explicit PrefixRegistry(registry::Registry &registry);

    // Turns the registry's write-through off for good: changes wait for save().
    void holdChangesUntilSave();

    QString writeRefusal() const override;
    OriginalValue value(qint32 root, const QString &path, const QString &name) override;
    bool keyExists(qint32 root, const QString &path) override;
    QString keyPlace(qint32 root, const QString &path) override;
    bool deleteValue(qint32 root, const QString &path, const QString &name) override;
    bool setValue(qint32 root, const QString &path, const QString &name, quint32 type, const QByteArray &data,
                  bool createKey) override;
    RegistryRead currentRead() const override;
    QStringList changedSince(const RegistryRead &read) const override;
    bool readAfresh(QString *error) override;
    Saved saveWith(const QList<fileio::NewContent> &first, QString *error) override;
    void discardChanges() override;

private:
    registry::Registry &m_registry;
};

} // namespace app
