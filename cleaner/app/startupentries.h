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

class RegistryChanges;

// The start-up programs of the installation: the values of the machine's Run key and of its
// subkeys, and those the user parked. A parked entry lies in the settings store's section
// "Run", below a key named for the prefix it came from (its folder, as prefixIdentity() gives
// it), under the same subkey path, with its name, type and data exactly as they were, so putting
// it back restores it byte for byte. One store serves every prefix; each lists only its own.
// Entries an earlier version parked straight into section "Run" record no prefix.

inline const QString kRunKeyPath = QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run");

struct StartupEntry
{
    QString subKey; // the path below the Run key (or below the parked key); empty for the key itself
    registry::RegValue value;
    bool parked = false;
    bool prefixUnrecorded = false; // parked by an earlier version, for a prefix nobody knows
    QString listed;                // the command as listed
    bool ticked = false;           // runs at start-up (wanted to)

    // The entry's name below the Run key, subkeys included ("Sub\\Name").
    QString name() const;
};

// The value's text: strings as stored, variables unexpanded; a DWORD in decimal.
QString dataText(const registry::RegValue &value);
// Its text cut at its first "/" or "," and trimmed.
QString commandAsListed(const registry::RegValue &value);

// Every value whose command names a path on a drive (":\"): those of the Run key and its
// subkeys (ticked), then those parked from the prefix at prefixDir, then those parked without a
// recorded prefix (both unticked); a key that links lead to again is listed once. pump runs
// after each value.
QList<StartupEntry> listStartupEntries(const registry::Registry &prefix, const registry::SettingsStore &store,
                                       const QString &prefixDir, const std::function<void()> &pump = {});

struct StartupReport
{
    QString refusal; // why the registry may not be written now; nothing was changed
    int parked = 0;
    int unparked = 0;
    QStringList failures;  // the change failed as a whole: nothing was changed
    QStringList notes;     // the change was made, with these loose ends
    QList<int> keptParked; // rows of parked entries ticked to go back that stay parked (not replaced)

    bool changedNothing() const { return !refusal.isEmpty() || !failures.isEmpty(); }
    // Empty when everything went as asked.
    QString message() const;
};

// Asked before a parked entry replaces a different value of the same name that the Run key
// holds now (current: its data as text); true to replace it.
using ReplaceQuestion = std::function<bool(const StartupEntry &parked, const QString &current)>;

// Parks every unticked entry of the Run key (for the prefix at prefixDir) and puts back every
// ticked parked one: the parked copies are written first, then the registry is saved in one go,
// and only then do entries put back leave the store. A failure undoes the whole change. A
// parked entry whose name the Run key holds now with other data is put back only when
// replace says so (never without it); otherwise it stays parked, and the report says why.
StartupReport applyStartupTicks(const QList<StartupEntry> &entries, RegistryChanges &prefix,
                                registry::SettingsStore &store, const QString &prefixDir,
                                const ReplaceQuestion &replace = {});

} // namespace app
