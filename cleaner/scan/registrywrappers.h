#pragma once

#include "platform/registry/registry.h"

#include <QString>
#include <QVariant>

namespace scan {

// The small set of registry routines the whole cleaner reads and writes through. Failures
// of the registry itself (a missing key or value, a refused write) are results, not errors.

// The value as text (REG_SZ text, REG_DWORD in signed decimal); false when the value cannot
// be read or has another type, leaving text untouched.
bool QueryValue(registry::Registry &registry, registry::RegRoot root, const QString &path, const QString &name,
                QString &text);

// 0 and the value (a QString for REG_SZ, a qint32 for REG_DWORD) on success; 2 (not found)
// when the value cannot be read; -1 for any other type.
qint32 ReadValueData(registry::Registry &registry, registry::RegRoot root, const QString &path, const QString &name,
                     QVariant &value);

// Creates the key and its missing parents; failures are ignored.
void CreateRegKey(registry::Registry &registry, registry::RegRoot root, const QString &path);

// Writes one value, creating the key when it is missing. type is REG_SZ or REG_DWORD.
void SetKeyValue(registry::Registry &registry, registry::RegRoot root, const QString &path, const QString &name,
                 const QVariant &value, quint32 type = registry::REG_SZ);

// Writes one value into an existing key: REG_SZ as text with its terminating NUL, REG_DWORD
// as a 32-bit integer; other types write nothing. Returns the registry's result (0 on
// success, and for a type that writes nothing).
qint32 SetValueEx(registry::Registry &registry, registry::RegRoot root, const QString &path, const QString &name,
                  quint32 type, const QVariant &value);

// Deletes the named value; an empty name deletes the key's unnamed value. Failures are ignored.
void DeleteValue(registry::Registry &registry, registry::RegRoot root, const QString &path, const QString &name);

// The platform family: 2 for the NT family (a registry that holds Windows NT's version
// key, as every Wine prefix does), 1 for the Windows 9x family, 0 when neither can be told.
qint32 GetVersion(registry::Registry &registry);

// The value's data as text: the first string of REG_SZ and REG_MULTI_SZ, REG_EXPAND_SZ as stored
// (its variables unexpanded), REG_DWORD in signed decimal; empty for every other type and for a
// value that cannot be read.
QString GetSubKeyValue(const registry::RegValue &value);
QString GetSubKeyValue(registry::Registry &registry, registry::RegRoot root, const QString &path, const QString &name);

} // namespace scan
