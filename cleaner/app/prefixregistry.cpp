/*
 * Adapts a registry::Registry, held by reference and needing to outlive this object, to the
 * RegistryChanges interface. Each call turns the problem list's signed root handle into a RegRoot
 * and passes the request on. deleteValue() is judged by querying again afterwards. saveWith()
 * turns a failed flush into a Saved outcome and a text naming the hive files that were and were
 * not written.
 */
#include "cleaner/app/prefixregistry.h"

#include "cleaner/scan/registrywrappers.h"
#include "platform/registry/registry.h"

#include <QDir>
#include <QStringList>

using namespace registry;
using namespace scan;

namespace app {

namespace {

RegRoot rootOf(qint32 handle)
{
    // Through quint32 so a negative handle keeps its bit pattern: -2147483646 becomes 0x80000002.
    return static_cast<RegRoot>(static_cast<quint32>(handle));
}

} // namespace

PrefixRegistry::PrefixRegistry(Registry &registry) : m_registry(registry) {}

void PrefixRegistry::holdChangesUntilSave()
{
    m_registry.setWriteThrough(false);
}

QString PrefixRegistry::writeRefusal() const
{
    QString why;
    if (m_registry.canWrite(&why))
        return QString();
    // canWrite() may refuse without a reason, so a general text is given then.
    return why.isEmpty() ? QStringLiteral("The registry of the prefix may not be written now.") : why;
}

OriginalValue PrefixRegistry::value(qint32 root, const QString &path, const QString &name)
{
    const std::optional<RegValue> value = m_registry.queryValue(rootOf(root), path, name);
    if (!value)
        return {};
    // A missing value or key gives the default-constructed OriginalValue.
    return {true, value->type(), value->data()};
}

bool PrefixRegistry::keyExists(qint32 root, const QString &path)
{
    return m_registry.keyExists(rootOf(root), path);
}

QString PrefixRegistry::keyPlace(qint32 root, const QString &path)
{
    return m_registry.keyPlace(rootOf(root), path);
}

bool PrefixRegistry::deleteValue(qint32 root, const QString &path, const QString &name)
{
    // The engine's wrapper says nothing of failures; whether the value is gone tells.
    DeleteValue(m_registry, rootOf(root), path, name);
    return !m_registry.queryValue(rootOf(root), path, name).has_value();
}

bool PrefixRegistry::setValue(qint32 root, const QString &path, const QString &name, quint32 type,
                              const QByteArray &data, bool createKey)
{
    const RegValue value(name, type, data);
    if (createKey)
        return m_registry.createKeyAndSetValue(rootOf(root), path, value) == RegResult::Success;
    if (!m_registry.keyExists(rootOf(root), path))
        return true; // a key that is gone is left alone
    return m_registry.setValue(rootOf(root), path, value) == RegResult::Success;
}

RegistryRead PrefixRegistry::currentRead() const
{
    return m_registry.readStamp();
}

QStringList PrefixRegistry::changedSince(const RegistryRead &read) const
{
    return m_registry.changedSince(read);
}

bool PrefixRegistry::readAfresh(QString *error)
{
    // reloadChanged() does the rereading; on failure the registry's errorString() becomes the
    // reason.
    if (m_registry.reloadChanged())
        return true;
    if (error)
        *error = m_registry.errorString();
    return false;
}

RegistryChanges::Saved PrefixRegistry::saveWith(const QList<fileio::NewContent> &first, QString *error)
{
    // The modified hives are noted before flush(), because a hive that was written is no longer
    // modified afterwards; comparing before and after tells saved from unsaved.
    std::vector<HiveFile *> changed;
    for (HiveFile *hive : m_registry.hives())
        if (hive->isModified())
            changed.push_back(hive);
    if (m_registry.flush(first) == RegResult::Success)
        return Saved::All;
    QStringList saved, unsaved;
    for (HiveFile *hive : changed)
        (hive->isModified() ? unsaved : saved).append(QDir::toNativeSeparators(hive->path()));
    QString text = m_registry.errorString();
    // A full stop is added so the sentences appended below read on from the registry's own text.
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    // No hive was written, or none was modified: no lists are given.
    if (saved.isEmpty())
        text += QStringLiteral(" No registry file was changed.");
    else
        text += QStringLiteral(" Saved: %1. Not saved: %2.")
                    .arg(saved.join(QStringLiteral(", ")), unsaved.join(QStringLiteral(", ")));
    if (error)
        *error = text;
    // For example, two modified hives with one still modified after the failed flush give
    // Saved::InPart, naming one saved and one not saved.
    return saved.isEmpty() ? Saved::None : Saved::InPart;
}

void PrefixRegistry::discardChanges()
{
    // Reading the hive files again is what throws away the changes held in memory.
    m_registry.reload();
}

} // namespace app
