#include "cleaner/app/startupentries.h"
#include "cleaner/app/productname.h"

#include "cleaner/app/prefixpaths.h"
#include "cleaner/app/registrychanges.h"
#include "cleaner/scan/pathhelpers.h"
#include "platform/registry/registry.h"
#include "platform/registry/settingsstore.h"

#include <algorithm>
#include <optional>

using namespace registry;
using namespace scan;

namespace app {

namespace {

constexpr qint32 kLocalMachine = qint32(0x80000002u);

QString below(const QString &base, const QString &subKey)
{
    return subKey.isEmpty() ? base : base + QLatin1Char('\\') + subKey;
}

QString parkedSection()
{
    return SettingsStore::applicationKeyPath(productName) + QStringLiteral("\\Run");
}

// A prefix's folder as a key name: a path is absolute, so its key starts with "/", which no
// subkey of a Run key parked without a prefix is taken to do. "\" would split the name.
QString prefixKeyName(const QString &prefixDir)
{
    QString name = prefixIdentity(prefixDir);
    return name.replace(QLatin1Char('%'), QStringLiteral("%25")).replace(QLatin1Char('\\'), QStringLiteral("%5C"));
}

bool isPrefixKey(const QString &name)
{
    return name.startsWith(QLatin1Char('/'));
}

// Where a parked entry lies in the store (or goes when it is parked now).
QString parkedPath(const StartupEntry &entry, const QString &prefixDir)
{
    return below(entry.prefixUnrecorded ? parkedSection()
                                        : parkedSection() + QLatin1Char('\\') + prefixKeyName(prefixDir),
                 entry.subKey);
}

struct WalkOf
{
    const Registry &registry;
    RegRoot root;
    QString base;
    bool parked;
    bool prefixUnrecorded;
};

// Each key's values once, then its subkeys, depth first; subKey has been entered.
void walk(const WalkOf &of, const QString &subKey, WalkedKeys &walked, QList<StartupEntry> &entries,
          const std::function<void()> &pump)
{
    for (const RegValue &value : of.registry.values(of.root, below(of.base, subKey))) {
        StartupEntry entry{subKey, value, of.parked, of.prefixUnrecorded, commandAsListed(value), !of.parked};
        if (entry.listed.contains(kDriveRoot, Qt::CaseInsensitive))
            entries.append(entry);
        if (pump)
            pump();
    }
    // Not a scan: a cancelled scan (blnCancelScan) does not cut the list short.
    for (const QString &name : of.registry.subKeyNames(of.root, below(of.base, subKey))) {
        // The parked entries of each prefix lie in keys of their own beside those parked without one.
        if (of.prefixUnrecorded && subKey.isEmpty() && isPrefixKey(name))
            continue;
        const QString child = subKey.isEmpty() ? name : subKey + QLatin1Char('\\') + name;
        if (walked.enter(of.root, below(of.base, child)))
            walk(of, child, walked, entries, pump);
    }
}

void walkFrom(const WalkOf &of, QList<StartupEntry> &entries, const std::function<void()> &pump)
{
    WalkedKeys walked(of.registry);
    if (walked.enter(of.root, of.base))
        walk(of, QString(), walked, entries, pump);
}

bool sameAddress(const StartupEntry &a, const StartupEntry &b)
{
    return a.subKey.compare(b.subKey, Qt::CaseInsensitive) == 0
           && a.value.name().compare(b.value.name(), Qt::CaseInsensitive) == 0;
}

} // namespace

QString StartupEntry::name() const
{
    return subKey.isEmpty() ? value.name() : subKey + QLatin1Char('\\') + value.name();
}

QString dataText(const RegValue &value)
{
    if (value.isText())
        return value.toText();
    if (const std::optional<quint32> number = value.toDWord(); number && value.type() == REG_DWORD)
        return QString::number(static_cast<qint32>(*number));
    return QString();
}

QString commandAsListed(const RegValue &value)
{
    return RemoveBackSlashandComma(dataText(value)).trimmed();
}

QList<StartupEntry> listStartupEntries(const Registry &prefix, const SettingsStore &store, const QString &prefixDir,
                                       const std::function<void()> &pump)
{
    QList<StartupEntry> entries;
    walkFrom({prefix, RegRoot::LocalMachine, kRunKeyPath, false, false}, entries, pump);
    const QString section = parkedSection();
    walkFrom(
        {store.registry(), SettingsStore::root(), section + QLatin1Char('\\') + prefixKeyName(prefixDir), true, false},
        entries, pump);
    walkFrom({store.registry(), SettingsStore::root(), section, true, true}, entries, pump);
    return entries;
}

QString StartupReport::message() const
{
    if (!refusal.isEmpty())
        return QStringLiteral("The start-up programs were not changed.\r\n\r\n") + refusal;
    if (!failures.isEmpty())
        return QStringLiteral("The start-up programs were not changed.\r\n\r\n")
               + failures.join(QStringLiteral("\r\n"));
    return notes.join(QStringLiteral("\r\n"));
}

namespace {

// What the ticks ask for: the Run key's unticked entries to park, the ticked parked ones to put
// back (with their rows in the list).
struct Ticks
{
    QList<StartupEntry> toPark;
    QList<StartupEntry> toRestore;
    QList<int> restoreRows;

    bool isEmpty() const { return toPark.isEmpty() && toRestore.isEmpty(); }
};

Ticks changesAsked(const QList<StartupEntry> &entries)
{
    Ticks ticks;
    for (qsizetype row = 0; row < entries.size(); ++row) {
        const StartupEntry &entry = entries[row];
        if (!entry.parked && !entry.ticked) {
            ticks.toPark.append(entry);
        } else if (entry.parked && entry.ticked) {
            ticks.toRestore.append(entry);
            ticks.restoreRows.append(int(row));
        }
    }
    return ticks;
}

// A parked entry never replaces unasked what the Run key holds now under its name, unless that
// value is being parked in the same go. One that replace does not allow stays parked.
void keepNewerValues(Ticks &ticks, RegistryChanges &prefix, const ReplaceQuestion &replace, StartupReport &report)
{
    for (qsizetype i = 0; i < ticks.toRestore.size();) {
        const StartupEntry &entry = ticks.toRestore[i];
        const OriginalValue now = prefix.value(kLocalMachine, below(kRunKeyPath, entry.subKey), entry.value.name());
        const RegValue current(entry.value.name(), now.type, now.data);
        const bool parkedNow = std::any_of(ticks.toPark.cbegin(), ticks.toPark.cend(),
                                           [&](const StartupEntry &other) { return sameAddress(other, entry); });
        const bool differs = now.existed && (now.type != entry.value.type() || now.data != entry.value.data());
        if (differs && !parkedNow) {
            const QString text = dataText(current);
            if (!replace || !replace(entry, text)) {
                report.notes << QStringLiteral("%1 stays parked: the start-up list holds \"%2\" under that name now.")
                                    .arg(entry.name(), text);
                report.keptParked << ticks.restoreRows[i];
                ticks.toRestore.removeAt(i);
                ticks.restoreRows.removeAt(i);
                continue;
            }
        }
        ++i;
    }
}

// The copies of the entries parked now, written into the store before the Run key changes, so
// that no entry is ever in neither place; undo() takes them out again when the change fails.
class ParkedCopies
{
public:
    ParkedCopies(SettingsStore &store, const QString &prefixDir) : m_store(store), m_prefixDir(prefixDir) {}

    // False, with the failure in report and every copy undone, when one cannot be written.
    bool write(const QList<StartupEntry> &toPark, StartupReport &report)
    {
        Registry &parking = m_store.registry();
        for (const StartupEntry &entry : toPark) {
            const QString path = parkedPath(entry, m_prefixDir);
            const std::optional<RegValue> previous = parking.queryValue(SettingsStore::root(), path,
                                                                        entry.value.name());
            if (parking.createKeyAndSetValue(SettingsStore::root(), path, entry.value) != RegResult::Success) {
                report.failures << QStringLiteral("%1 could not be parked in the settings: %2")
                                       .arg(entry.name(), parking.errorString());
                undo();
                return false;
            }
            m_copies.append({path, entry.value.name(), previous});
        }
        return true;
    }

    void undo()
    {
        Registry &parking = m_store.registry();
        for (const Copy &copy : std::as_const(m_copies)) {
            if (copy.previous)
                parking.createKeyAndSetValue(SettingsStore::root(), copy.path, *copy.previous);
            else
                parking.deleteValue(SettingsStore::root(), copy.path, copy.name);
        }
        m_copies.clear();
    }

    // An entry parked now went into this slot.
    bool filled(const QString &path, const QString &name) const
    {
        return std::any_of(m_copies.cbegin(), m_copies.cend(), [&](const Copy &copy) {
            return copy.path.compare(path, Qt::CaseInsensitive) == 0
                   && copy.name.compare(name, Qt::CaseInsensitive) == 0;
        });
    }

private:
    struct Copy
    {
        QString path, name;
        std::optional<RegValue> previous; // what the copy replaced, to put the store back on failure
    };

    SettingsStore &m_store;
    QString m_prefixDir;
    QList<Copy> m_copies;
};

// The Run key loses the entries parked and gets back those put back, saved in one go; nothing
// of it is kept when any part fails.
bool changeRunKey(const Ticks &ticks, RegistryChanges &prefix, StartupReport &report)
{
    for (const StartupEntry &entry : ticks.toPark)
        if (!prefix.deleteValue(kLocalMachine, below(kRunKeyPath, entry.subKey), entry.value.name()))
            report.failures << QStringLiteral("%1 could not be removed from the start-up list.").arg(entry.name());
    for (const StartupEntry &entry : ticks.toRestore)
        if (!prefix.setValue(kLocalMachine, below(kRunKeyPath, entry.subKey), entry.value.name(), entry.value.type(),
                             entry.value.data(), true))
            report.failures << QStringLiteral("%1 could not be put back into the start-up list.").arg(entry.name());
    QString error;
    if (report.failures.isEmpty() && prefix.save(&error) != RegistryChanges::Saved::All)
        report.failures << error;
    if (report.failures.isEmpty())
        return true;
    prefix.discardChanges();
    return false;
}

// Entries back in the Run key leave the store, unless an entry parked in the same go took the slot.
void dropPutBack(const Ticks &ticks, const ParkedCopies &copies, SettingsStore &store, const QString &prefixDir,
                 StartupReport &report)
{
    Registry &parking = store.registry();
    for (const StartupEntry &entry : ticks.toRestore) {
        const QString path = parkedPath(entry, prefixDir);
        if (!copies.filled(path, entry.value.name())
            && parking.deleteValue(SettingsStore::root(), path, entry.value.name()) != RegResult::Success)
            report.notes << QStringLiteral("%1 is back in the start-up list but still listed as parked: %2")
                                .arg(entry.name(), parking.errorString());
        ++report.unparked;
    }
}

} // namespace

StartupReport applyStartupTicks(const QList<StartupEntry> &entries, RegistryChanges &prefix, SettingsStore &store,
                                const QString &prefixDir, const ReplaceQuestion &replace)
{
    StartupReport report;
    Ticks ticks = changesAsked(entries);
    if (ticks.isEmpty())
        return report;
    report.refusal = prefix.writeRefusal();
    if (!report.refusal.isEmpty())
        return report;
    keepNewerValues(ticks, prefix, replace, report);
    if (ticks.isEmpty())
        return report;

    ParkedCopies copies(store, prefixDir);
    if (!copies.write(ticks.toPark, report))
        return report;
    if (!changeRunKey(ticks, prefix, report)) {
        copies.undo();
        return report;
    }
    report.parked = int(ticks.toPark.size());
    dropPutBack(ticks, copies, store, prefixDir, report);
    return report;
}

} // namespace app
