#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace app {

class RegistryChanges;

// The TCP/IP parameters written for a dial-up or a broadband (cable or DSL) connection, all
// REG_SZ under HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Services.
struct TuningRow
{
    QString key; // below Services
    QString name;
    QString data;
};

QList<TuningRow> tuningTable(bool dialUp);

struct TuningReport
{
    QString failure; // nothing was written
    bool succeeded() const { return failure.isEmpty(); }
};

// Writes the table's rows in order and saves the registry in one go; on any failure nothing
// is written.
TuningReport writeTuning(RegistryChanges &registry, bool dialUp);

} // namespace app
