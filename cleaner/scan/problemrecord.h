#pragma once

#include <QString>

namespace scan {

// KeyName of a record of a key's unnamed value.
inline const QString defaultValueName = QStringLiteral("(Default)");

// One row of the hidden problem list `lvwErrors`: a registry value that names a missing
// file or folder, an empty key, or a broken shortcut. The six texts are also the keys
// under which a backup file stores the row, in this order.
struct ProblemRecord
{
    QString MainKey;     // root handle as signed decimal; the section name for a shortcut
    QString KeyName;     // value name, "(Default)" for the unnamed value; empty for a shortcut
    QString KeyValue;    // what was found missing, as the check formed it
    QString Section;     // the scan section that found it
    QString FullKeyPath; // key path below the root; the shortcut's path for a shortcut
    QString MainKeyName; // "HKEY_LOCAL_MACHINE" ...; empty for a shortcut
    bool ticked = false;

    bool isBrokenShortcut() const { return KeyName.isEmpty(); }
    bool operator==(const ProblemRecord &other) const = default;
};

} // namespace scan
