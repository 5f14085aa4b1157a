#pragma once

#include "cleaner/scan/registryroot.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Value types the cleaner reads and writes.
enum RegType : quint32 {
    REG_NONE = 0,
    REG_SZ = 1,
    REG_EXPAND_SZ = 2,
    REG_BINARY = 3,
    REG_DWORD = 4,
    REG_MULTI_SZ = 7,
};

// One value as Windows stores it: strings are UTF-16LE with their terminating NUL.
struct RegValue
{
    QString name; // empty for the key's unnamed value
    quint32 type = REG_NONE;
    QByteArray data;

    static RegValue text(const QString &name, const QString &text, quint32 type = REG_SZ);
    static RegValue multiText(const QString &name, const QStringList &texts);
    static RegValue dword(const QString &name, quint32 value);
};

// The registry the cleaner scans and repairs. Paths are below the root, components joined
// by "\", names compared without regard to case. A key that cannot be opened reads as
// nullopt; writes report false when the key is missing or the registry may not be written.
class ScanRegistry
{
public:
    virtual ~ScanRegistry() = default;

    virtual std::optional<QStringList> subKeyNames(RegRoot root, const QString &path) = 0;
    // Every value of the key, whole, in the key's order.
    virtual std::optional<QList<RegValue>> values(RegRoot root, const QString &path) = 0;
    virtual std::optional<RegValue> value(RegRoot root, const QString &path, const QString &name) = 0;

    // Creates the key and its missing parents.
    virtual bool createKey(RegRoot root, const QString &path) = 0;
    // Writes one value into an existing key.
    virtual bool setValue(RegRoot root, const QString &path, const RegValue &value) = 0;
    virtual bool deleteValue(RegRoot root, const QString &path, const QString &name) = 0;

    // Why writes are refused (for example a wineserver running on the prefix); empty when
    // the registry may be written.
    virtual QString writeRefusal() const { return QString(); }
};
