#pragma once

#include "cleaner/app/backupfile.h"
#include "platform/fileio/atomicfile.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace app {

// Names the reads of a registry's hive files (RegistryChanges::currentRead()).
using RegistryRead = QList<quint64>;

// The registry as the repair, the restore, the connection tuning and the start-up tools
// change it: values addressed by the root's handle (as the problem list keeps it), the key
// path below it and the value name (empty for the unnamed value). Changes stay in memory
// until save() writes them all in one go.
class RegistryChanges
{
public:
    virtual ~RegistryChanges();

    // Why the registry may not be written now (Wine running on the prefix, no prefix...);
    // empty when it may.
    virtual QString writeRefusal() const = 0;

    // The value's type and bytes; existed false when there is no such value (or key).
    virtual OriginalValue value(qint32 root, const QString &path, const QString &name) = 0;
    virtual bool keyExists(qint32 root, const QString &path) = 0;
    // Names the place of a key in the hive files: two paths that reach the same key (through
    // HKEY_CLASSES_ROOT and through HKEY_LOCAL_MACHINE\Software\Classes, say) give the same text;
    // a key that is gone, the place it would be made again.
    virtual QString keyPlace(qint32 root, const QString &path) = 0;

    // DeleteValue: true when the value is gone afterwards, also when it never existed.
    virtual bool deleteValue(qint32 root, const QString &path, const QString &name) = 0;

    // Writes the value. createKey: SetKeyValue, which makes a missing key; otherwise
    // SetRegistryValue, which writes only into an existing key and reports true without
    // writing when the key is missing. False when the registry refused the write.
    virtual bool setValue(qint32 root, const QString &path, const QString &name, quint32 type, const QByteArray &data,
                          bool createKey) = 0;

    // Names the reads of the hive files that the registry holds now. A change built on what was
    // seen in one read (a scan's results, a backup's original values) is made only while the
    // registry still holds that read.
    virtual RegistryRead currentRead() const = 0;
    // The hive files (host paths) that changed since `read`: read again, saved, or written on
    // disk by another program. Empty when the registry still holds `read` as the files are.
    virtual QStringList changedSince(const RegistryRead &read) const = 0;
    // Reads again the hive files that changed on disk since they were read. False, with the
    // reason in error, when one cannot be read.
    virtual bool readAfresh(QString *error) = 0;

    enum class Saved {
        All,    // every changed hive file holds its changes
        None,   // no hive file was changed
        InPart, // some hive files hold their changes, others do not; error names them
    };
    // Writes every changed hive file, all or none; error says why when not all.
    Saved save(QString *error) { return saveWith({}, error); }
    // The same, with the files of first replaced in the same set ahead of the hive files (see
    // registry::Registry::flush()), even when no value changed. Saved::None: neither they nor
    // any hive file was replaced; Saved::InPart: some hive files were.
    virtual Saved saveWith(const QList<fileio::NewContent> &first, QString *error) = 0;
    // Forgets every change not saved.
    virtual void discardChanges() = 0;
};

// The root handle of a MainKey text ("-2147483646"); nothing for any other text.
std::optional<qint32> rootHandle(const QString &mainKey);

} // namespace app
