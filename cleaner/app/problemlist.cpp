/*
 * Builds the problem list's text and appends it to a file. append() reads the whole existing file,
 * adds the new text after it and replaces the file with the joined bytes, so rows from earlier
 * saves stay ahead of the new ones.
 */
#include "cleaner/app/problemlist.h"

#include "platform/fileio/atomicfile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

using namespace scan;

namespace app {

namespace problemlist {

QByteArray text(const QList<ProblemRecord> &rows)
{
    QByteArray list = "Saltrune\r\n\r\n";
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // Numbering restarts at 1 for each call: three rows give "1->", "2->" and "3->".
        list += QByteArray::number(i + 1) + "->" + rows[i].KeyValue.toUtf8() + "\r\n\r\n";
        // Lets the event loop run while a long list is built.
        QCoreApplication::processEvents();
    }
    return list;
}

bool append(const QString &path, const QList<ProblemRecord> &rows, QString *error)
{
    QByteArray contents;
    QFile existing(path);
    if (existing.exists()) {
        // error is written without a check, so callers must pass one.
        if (!existing.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("%1 could not be read: %2").arg(path, existing.errorString());
            return false;
        }
        contents = existing.readAll();
    }
    return fileio::replaceFile(path, contents + text(rows), error);
}

} // namespace problemlist

} // namespace app
