/*
 * Builds and recognises the names of a repair's backup file and of the archive beside it, both
 * derived from the time of day. freeBackupPath adds a numeric suffix until neither the .bkp nor
 * the .zip name exists.
 */
#include "cleaner/app/backupnames.h"

#include <QFileInfo>

namespace app {

namespace backupnames {

namespace {
const QString productPrefix = QStringLiteral("SaltruneBK");
const QString backupExtension = QStringLiteral(".bkp");
const QString archiveExtension = QStringLiteral(".zip");
} // namespace

QString secondsSinceMidnightText(QTime time)
{
    // Going through float rounds large values: 23:59:59.999 is 86399999 ms, which a float holds as
    // 86400000, so the text is "86400".
    const float seconds = static_cast<float>(time.msecsSinceStartOfDay()) / 1000.0f;
    // 'g' drops trailing zeros; below 10^7 seconds it never switches to an exponent.
    return QString::number(static_cast<double>(seconds), 'g', 7);
}

QString baseName(const QString &backupFolder, QTime time)
{
    return backupFolder + QLatin1Char('/') + productPrefix + secondsSinceMidnightText(time);
}

QString freeBackupPath(const QString &backupFolder, QTime time)
{
    const QString base = baseName(backupFolder, time);
    // Both names are checked, so a leftover archive without its backup still blocks its stem; the
    // first free stem is, for example, "<base>_2".
    for (int n = 1;; ++n) {
        const QString stem = n == 1 ? base : base + QLatin1Char('_') + QString::number(n);
        const QString backup = stem + backupExtension;
        if (!QFileInfo::exists(backup) && !QFileInfo::exists(stem + archiveExtension))
            return backup;
    }
}

QString archivePathFor(const QString &backupPath)
{
    // Cuts exactly the extension's length from the end, so "x.BKP" becomes "x.zip".
    if (backupPath.endsWith(backupExtension, Qt::CaseInsensitive))
        return backupPath.left(backupPath.size() - backupExtension.size()) + archiveExtension;
    return backupPath + archiveExtension;
}

bool isBackupFileName(const QString &fileName)
{
    // Both parts may sit anywhere in the name, so "SaltruneBK300_2.bkp" matches.
    return fileName.contains(productPrefix, Qt::CaseInsensitive)
           && fileName.contains(backupExtension, Qt::CaseInsensitive);
}

} // namespace backupnames

} // namespace app
