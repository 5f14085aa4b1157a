/*
 * Holds two fixed tables of TCP/IP registry strings, one for dial-up and one for broadband, and
 * writes the chosen table through RegistryChanges as a single unit. The refusal check, the row
 * writes and the save run in that order, and any failure discards the pending changes.
 */
#include "cleaner/app/connectiontuning.h"

#include "cleaner/app/registrychanges.h"
#include "platform/registry/regvalue.h"

using namespace registry;

namespace app {

namespace {

constexpr qint32 kLocalMachine = qint32(0x80000002u);
// Row keys are appended directly, so "VxD\\MSTCP" becomes
// "SYSTEM\\CurrentControlSet\\Services\\VxD\\MSTCP".
const QString servicesKey = QStringLiteral("SYSTEM\\CurrentControlSet\\Services\\");

} // namespace

QList<TuningRow> tuningTable(bool dialUp)
{
    const QString vxd = QStringLiteral("VxD\\MSTCP");
    // The dial-up rows use Class\MSTCP for MaxMSS and MaxMTU; the broadband rows use
    // Class\NetTrans.
    if (dialUp)
        return {{vxd, QStringLiteral("DefaultRcvWindow"), QStringLiteral("8192")},
                {vxd, QStringLiteral("DefaultTTL"), QStringLiteral("128")},
                {QStringLiteral("Class\\MSTCP"), QStringLiteral("MaxMSS"), QStringLiteral("536")},
                {QStringLiteral("Class\\MSTCP"), QStringLiteral("MaxMTU"), QStringLiteral("576")}};
    return {{vxd, QStringLiteral("DefaultRcvWindow"), QStringLiteral("372300")},
            {vxd, QStringLiteral("DefaultTTL"), QStringLiteral("128")},
            {QStringLiteral("Class\\NetTrans"), QStringLiteral("MaxMSS"), QStringLiteral("1460")},
            {QStringLiteral("Class\\NetTrans"), QStringLiteral("MaxMTU"), QStringLiteral("1500")}};
}

TuningReport writeTuning(RegistryChanges &registry, bool dialUp)
{
    TuningReport report;
    // A refusal returns before anything is set, so no discard is needed.
    report.failure = registry.writeRefusal();
    if (!report.failure.isEmpty())
        return report;
    for (const TuningRow &row : tuningTable(dialUp)) {
        // Each row's text is converted to the value's bytes and written as REG_SZ.
        const RegValue value = RegValue::fromString(row.name, row.data);
        if (!registry.setValue(kLocalMachine, servicesKey + row.key, row.name, REG_SZ, value.data(), true)) {
            report.failure = QStringLiteral("HKEY_LOCAL_MACHINE\\%1%2 \"%3\" could not be written.")
                                 .arg(servicesKey, row.key, row.name);
            // The first row that fails stops the loop; later rows are not tried.
            break;
        }
    }
    QString error;
    // Saving happens only when every row was set, and any result other than Saved::All counts as a
    // failure, with save's own error text.
    if (report.failure.isEmpty() && registry.save(&error) != RegistryChanges::Saved::All)
        report.failure = error;
    // Both a failed row and a failed save end here, so no half-written table is kept pending.
    if (!report.failure.isEmpty())
        registry.discardChanges();
    return report;
}

} // namespace app
