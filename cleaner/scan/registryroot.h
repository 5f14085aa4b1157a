#pragma once

#include "platform/registry/registry.h"

#include <QString>

namespace scan {

// A root is named by its handle value (platform/registry's RegRoot), which the problem list and
// the backup files keep as signed decimal text, and by its name text.

// "-2147483648" for the classes root: the handle read as a signed 32-bit integer.
QString mainKeyText(registry::RegRoot root);
// "HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE".
QString mainKeyName(registry::RegRoot root);
// The root whose handle the text gives in signed (or unsigned) decimal; false for any other text.
bool rootFromMainKey(const QString &text, registry::RegRoot *root);

} // namespace scan
