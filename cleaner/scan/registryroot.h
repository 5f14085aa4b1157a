#pragma once

#include <QString>
#include <QtGlobal>

// A registry root as the cleaner names it: by its Win32 handle value, which the problem
// list and the backup files keep as signed decimal text, and by its name text.
enum class RegRoot : quint32 {
    ClassesRoot = 0x80000000u,
    CurrentUser = 0x80000001u,
    LocalMachine = 0x80000002u,
};

// "-2147483648" for the classes root: the handle read as a signed 32-bit integer.
QString mainKeyText(RegRoot root);
// "HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE".
QString mainKeyName(RegRoot root);
// The root whose handle the text gives in signed (or unsigned) decimal; false for any other text.
bool rootFromMainKey(const QString &text, RegRoot *root);
