#include "cleaner/app/startupentries.h"
#include "cleaner/app/productname.h"

#include "cleaner/app/repairregistry.h"
#include "cleaner/scan/pathhelpers.h"
#include "platform/registry/registry.h"
#include "platform/registry/settingsstore.h"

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

QString parkedPath(const QString &subKey)
{
    return below(SettingsStore::applicationKeyPath(productName) + QStringLiteral("\\Run"), subKey);
}

QString entryName(const StartupEntry &entry)
{
    return entry.subKey.isEmpty() ? entry.value.name() : entry.subKey + QLatin1Char('\\') + entry.value.name();
}

// Each key's values once, then its subkeys, depth first; subKey has been entered.
void walk(const Registry &registry, RegRoot root, const QString &base, const QString &subKey, bool parked,
          WalkedKeys &walked, QList<StartupEntry> &entries, const std::function<void()> &pump)
{
    for (const RegValue &value : registry.values(root, below(base, subKey))) {
        StartupEntry entry{subKey, value, parked, commandAsListed(value), !parked};
        if (entry.listed.contains(kDriveRoot, Qt::CaseInsensitive))
            entries.append(entry);
        if (pump)
            pump();
    }
    // Not a scan: a cancelled scan (blnCancelScan) does not cut the list short.
    for (const QString &name : registry.subKeyNames(root, below(base, subKey))) {
        const QString child = subKey.isEmpty() ? name : subKey + QLatin1Char('\\') + name;
        if (walked.enter(root, below(base, child)))
            walk(registry, root, base, child, parked, walked, entries, pump);
    }
}

void walkFrom(const Registry &registry, RegRoot root, const QString &base, bool parked, QList<StartupEntry> &entries,
              const std::function<void()> &pump)
{
    WalkedKeys walked(registry);
    if (walked.enter(root, base))
        walk(registry, root, base, QString(), parked, walked, entries, pump);
}

} // namespace

QString commandAsListed(const RegValue &value)
{
    QString text;
    if (value.isText())
        text = value.toText();
    else if (const std::optional<quint32> number = value.toDWord(); number && value.type() == REG_DWORD)
        text = QString::number(static_cast<qint32>(*number));
    return RemoveBackSlashandComma(text).trimmed();
}

QList<StartupEntry> listStartupEntries(const Registry &prefix, const SettingsStore &store,
                                       const std::function<void()> &pump)
{
    QList<StartupEntry> entries;
    walkFrom(prefix, RegRoot::LocalMachine, kRunKeyPath, false, entries, pump);
    walkFrom(store.registry(), SettingsStore::root(), parkedPath(QString()), true, entries, pump);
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

StartupReport applyStartupTicks(const QList<StartupEntry> &entries, RepairRegistry &prefix, SettingsStore &store)
{
    StartupReport report;
    QList<StartupEntry> toPark, toRestore;
    for (const StartupEntry &entry : entries) {
        if (!entry.parked && !entry.ticked)
            toPark.append(entry);
        else if (entry.parked && entry.ticked)
            toRestore.append(entry);
    }
    if (toPark.isEmpty() && toRestore.isEmpty())
        return report;
    report.refusal = prefix.writeRefusal();
    if (!report.refusal.isEmpty())
        return report;

    Registry &parking = store.registry();
    const RegRoot storeRoot = SettingsStore::root();
    // What each parked copy replaced, so a failure can put the store back as it was.
    QList<std::pair<StartupEntry, std::optional<RegValue>>> replaced;
    const auto undoCopies = [&] {
        for (const auto &[entry, previous] : replaced) {
            if (previous)
                parking.createKeyAndSetValue(storeRoot, parkedPath(entry.subKey), *previous);
            else
                parking.deleteValue(storeRoot, parkedPath(entry.subKey), entry.value.name());
        }
    };

    for (const StartupEntry &entry : toPark) {
        const QString path = parkedPath(entry.subKey);
        const std::optional<RegValue> previous = parking.queryValue(storeRoot, path, entry.value.name());
        if (parking.createKeyAndSetValue(storeRoot, path, entry.value) != RegResult::Success) {
            report.failures << QStringLiteral("%1 could not be parked in the settings: %2")
                                   .arg(entryName(entry), parking.errorString());
            undoCopies();
            return report;
        }
        replaced.append({entry, previous});
    }

    for (const StartupEntry &entry : toPark)
        if (!prefix.deleteValue(kLocalMachine, below(kRunKeyPath, entry.subKey), entry.value.name()))
            report.failures << QStringLiteral("%1 could not be removed from the start-up list.").arg(entryName(entry));
    for (const StartupEntry &entry : toRestore)
        if (!prefix.setValue(kLocalMachine, below(kRunKeyPath, entry.subKey), entry.value.name(), entry.value.type(),
                             entry.value.data(), true))
            report.failures << QStringLiteral("%1 could not be put back into the start-up list.").arg(entryName(entry));
    QString error;
    if (report.failures.isEmpty() && prefix.save(&error) != RepairRegistry::Saved::All)
        report.failures << error;
    if (!report.failures.isEmpty()) {
        prefix.discardChanges();
        undoCopies();
        return report;
    }
    report.parked = int(toPark.size());

    for (const StartupEntry &entry : toRestore) {
        if (parking.deleteValue(storeRoot, parkedPath(entry.subKey), entry.value.name()) != RegResult::Success)
            report.notes << QStringLiteral("%1 is back in the start-up list but still listed as parked: %2")
                                .arg(entryName(entry), parking.errorString());
        ++report.unparked;
    }
    return report;
}

} // namespace app
