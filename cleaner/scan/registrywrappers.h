#pragma once

#include "cleaner/scan/scanregistry.h"

#include <QString>
#include <QVariant>

// The small set of registry routines the whole cleaner reads and writes through. Failures
// of the registry itself (a missing key or value, a refused write) are results, not errors.

// The value as text (REG_SZ text, REG_DWORD in signed decimal); false when the value cannot
// be read or has another type, leaving text untouched.
bool QueryValue(ScanRegistry &registry, RegRoot root, const QString &path, const QString &name, QString &text);

// 0 and the value (a QString for REG_SZ, a qint32 for REG_DWORD) on success; 2 (not found)
// when the value cannot be read; -1 for any other type.
qint32 ReadValueData(ScanRegistry &registry, RegRoot root, const QString &path, const QString &name,
                     QVariant &value);

// Creates the key and its missing parents; failures are ignored.
void CreateRegKey(ScanRegistry &registry, RegRoot root, const QString &path);

// Writes one value, creating the key when it is missing. type is REG_SZ or REG_DWORD.
void SetKeyValue(ScanRegistry &registry, RegRoot root, const QString &path, const QString &name,
                 const QVariant &value, quint32 type = REG_SZ);

// Writes one value into an existing key: REG_SZ as text with its terminating NUL, REG_DWORD
// as a 32-bit integer; other types write nothing. Returns 0 on success (or for an
// unwritten type), non-zero when the write failed.
qint32 SetValueEx(ScanRegistry &registry, RegRoot root, const QString &path, const QString &name, quint32 type,
                  const QVariant &value);

// Deletes the named value; an empty name deletes the key's unnamed value. Failures are ignored.
void DeleteValue(ScanRegistry &registry, RegRoot root, const QString &path, const QString &name);

// The platform family: 2 for the NT family (a registry that holds Windows NT's version
// key), 1 for the Windows 9x family, 0 when neither can be told.
qint32 GetVersion(ScanRegistry &registry);

// The value's data as text: the first string of REG_SZ and REG_MULTI_SZ, REG_DWORD in signed
// decimal; empty for other types and for a value that cannot be read.
QString GetSubKeyValue(const RegValue &value);
QString GetSubKeyValue(ScanRegistry &registry, RegRoot root, const QString &path, const QString &name);
