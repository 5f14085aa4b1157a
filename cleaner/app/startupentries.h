#pragma once

#include "platform/registry/regvalue.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace registry {
class Registry;
class SettingsStore;
} // namespace registry

namespace app {

class RepairRegistry;

// The start-up programs of the installation: the values of the machine's Run key and of its
// subkeys, and those the user parked. A parked entry lies in the settings store's section
// "Run" under the same subkey path, with its name, type and data exactly as they were, so
// putting it back restores it byte for byte.

inline const QString kRunKeyPath = QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run");

struct StartupEntry
{
    QString subKey; // the path below the Run key (or below the parked section); empty for the key itself
    registry::RegValue value;
    bool parked = false;
    QString listed;      // the command as listed
    bool ticked = false; // runs at start-up (wanted to)
};

// The value's text (strings as stored, variables unexpanded; a DWORD in decimal) cut at its
// first "/" or "," and trimmed.
QString commandAsListed(const registry::RegValue &value);

// Every value whose command names a path on a drive (":\"): those of the Run key and its
// subkeys (ticked), then the parked ones (unticked); a key that links lead to again is listed
// once. pump runs after each value.
QList<StartupEntry> listStartupEntries(const registry::Registry &prefix, const registry::SettingsStore &store,
                                       const std::function<void()> &pump = {});

struct StartupReport
{
    QString refusal; // why the registry may not be written now; nothing was changed
    int parked = 0;
    int unparked = 0;
    QStringList failures; // the change failed as a whole: nothing was changed
    QStringList notes;    // the change was made, with these loose ends

    bool changedNothing() const { return !refusal.isEmpty() || !failures.isEmpty(); }
    // Empty when everything went as asked.
    QString message() const;
};

// Parks every unticked entry of the Run key and puts back every ticked parked one: the parked
// copies are written first, then the registry is saved in one go, and only then do entries
// put back leave the store. A failure undoes the whole change.
StartupReport applyStartupTicks(const QList<StartupEntry> &entries, RepairRegistry &prefix,
                                registry::SettingsStore &store);

} // namespace app
