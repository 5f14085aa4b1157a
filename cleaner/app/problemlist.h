#pragma once

#include "cleaner/scan/problemrecord.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace app {

// The list of problems as a text file: "Saltrune", an empty line, then "1->" and the first
// row's KeyValue, an empty line, and so on; every line ends with CR LF.
namespace problemlist {

QByteArray text(const QList<scan::ProblemRecord> &rows);

// Appends the list to the file (made when missing); the file is replaced atomically, so a
// failure leaves it as it was. False with the reason in *error.
bool append(const QString &path, const QList<scan::ProblemRecord> &rows, QString *error);

} // namespace problemlist

} // namespace app
