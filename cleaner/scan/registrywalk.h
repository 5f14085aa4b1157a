#pragma once

#include "cleaner/scan/scancontext.h"

namespace scan {

// The walks a scan section makes over registry areas. Each hands the values it reads to
// the check dispatcher of the section, shows what it visits, lets pending events run after
// every subkey and value, and returns as soon as blnCancelScan is set.

// Every subkey below path at every depth, each subkey's values before its own subkeys.
// The values of path itself are not read. A key that links lead to again is walked once.
void EnumerateRegKeys(ScanContext &context, registry::RegRoot root, const QString &path, const QString &section);

// The values of path alone. A key that holds no value at all is reported by the empty-key
// rules (help folders below TypeLib, open-with lists below FileExts).
void EnumerateRegKeyValues(ScanContext &context, registry::RegRoot root, const QString &path, const QString &section);

// The text a check gets of a value: GetSubKeyValue, and for an expandable string its variables
// expanded, as Windows expands them when it uses the value.
QString CheckedText(ScanEnvironment &environment, const registry::RegValue &value);

// Only shows the subkey names of path.
void EnumerateRegKeyNames(ScanContext &context, registry::RegRoot root, const QString &path);

} // namespace scan
