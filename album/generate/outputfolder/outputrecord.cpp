/*
 * Names, reads, writes, moves and deletes the small record files the program keeps per output
 * folder in programFolder's temp folder. Each file is named by a hash of the folder's resolved
 * path, so two spellings of one existing folder share their records. read checks the heading and
 * the folder line, so a file of another kind, or of another folder whose name shares the key,
 * reads as None. followRename moves each kind of record to the key of the new name and rewrites
 * its folder line, and forget deletes all kinds.
 */
#include "album/generate/outputfolder/outputrecord.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace outputfolder::outputrecord {

QString folderName(const QString &outputFolder)
{
    // canonicalFilePath is empty for a folder that does not exist, so a gone folder is still named
    // by its cleaned absolute path.
    const QString canonical = QFileInfo(outputFolder).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QFileInfo(outputFolder).absoluteFilePath()) : canonical;
}

QString fileFor(const QString &programFolder, QLatin1String kind, const QString &outputFolder)
{
    return fileForName(programFolder, kind, folderName(outputFolder));
}

QString fileForName(const QString &programFolder, QLatin1String kind, const QString &name)
{
    // Only the first 20 hex digits of the SHA-1 are used, so two folders can share a file; the
    // folder line that read checks keeps them apart.
    const QByteArray key = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1);
    // For example, kind "generated" gives programFolder + "temp/generated-" + 20 hex digits +
    // ".txt", so programFolder must end in "/".
    return programFolder + QStringLiteral("temp/") + kind + QLatin1Char('-') + QString::fromLatin1(key.toHex().left(20))
           + QStringLiteral(".txt");
}

QByteArray opening(const QByteArray &heading, const QByteArray &folderLine)
{
    return heading + '\n' + folderLine + '\n';
}

Found read(const QString &file, const QByteArray &heading, const QByteArray &folderLine, qint64 maxBytes,
           QList<QByteArray> *lines)
{
    const QFileInfo info(file);
    // exists() follows links, so a dangling link reports as missing; checking isSymLink as well
    // makes it Unreadable rather than None.
    if (!info.exists() && !info.isSymLink())
        return Found::None;
    QFile in(file);
    if (info.isSymLink() || !info.isFile() || info.size() > maxBytes || !in.open(QIODevice::ReadOnly))
        return Found::Unreadable;
    // Read to one byte past the bound: a file that has grown since is refused, not cut short.
    const QByteArray data = in.read(maxBytes + 1);
    if (data.size() > maxBytes)
        return Found::Unreadable;
    QList<QByteArray> all = data.split('\n');
    // The split keeps an empty element after the final "\n", so a record of only its opening
    // leaves lines holding one empty entry.
    if (all.size() < 2 || all[0] != heading || all[1] != folderLine)
        return Found::None;
    all.remove(0, 2);
    *lines = std::move(all);
    return Found::Record;
}

bool write(const QString &file, const QByteArray &data, QString *error, fileio::Sync sync)
{
    // The temp folder is made on the first write; if that fails, the replace that follows cannot
    // write the file either.
    QDir().mkpath(QFileInfo(file).absolutePath());
    return fileio::replaceFile(file, data, error, fileio::LastLink::Refuse, sync);
}

namespace {

constexpr qint64 MaxMovedBytes = 16 * 1024 * 1024;

// The record at from, when it is one for the folder named oldLine, goes to to, naming newLine;
// the unsynced mark (mark) names its folder only in its text.
bool moveRecord(const QString &from, const QString &to, const QByteArray &oldLine, const QByteArray &newLine, bool mark,
                QString *error)
{
    const QFileInfo info(from);
    if (!info.exists() && !info.isSymLink())
        return true;
    QFile in(from);
    if (info.isSymLink() || !info.isFile() || info.size() > MaxMovedBytes || !in.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("the record %1 cannot be read").arg(from);
        return false;
    }
    QByteArray data = in.read(MaxMovedBytes + 1);
    in.close();
    // The unsynced mark is not matched by its folder line: its whole text is replaced with a
    // sentence naming the new folder.
    if (mark) {
        data = "A generation into " + newLine + " has not synced its files yet.\n";
    } else {
        const qsizetype first = data.indexOf('\n');
        const qsizetype second = first < 0 ? -1 : data.indexOf('\n', first + 1);
        // The second line must equal oldLine exactly: for "H\nOLD\nrest", first is 1, second is 5,
        // and mid(2, 3) is "OLD".
        if (second < 0 || data.mid(first + 1, second - first - 1) != oldLine)
            return true; // a record of another folder, whose name only shares the key
        // mid(second) starts at the second "\n", so "H\nOLD\nrest" becomes "H\nNEW\nrest".
        data = data.left(first + 1) + newLine + data.mid(second);
    }
    // The new record is written before the old one is removed, so if the write fails, the record
    // stays where it was.
    if (!write(to, data, error))
        return false;
    // A remove that fails because the file is already gone still counts as moved.
    if (!QFile::remove(from) && QFileInfo::exists(from)) {
        if (error)
            *error = QStringLiteral("the record %1 cannot be removed").arg(from);
        return false;
    }
    return true;
}

} // namespace

bool followRename(const QString &programFolder, const QString &oldName, const QString &newFolder, QString *error)
{
    const QString newName = folderName(newFolder);
    // Line breaks are refused because the folder line must fit on the record's second line.
    if (programFolder.isEmpty() || oldName == newName || oldName.contains(QLatin1Char('\n'))
        || newName.contains(QLatin1Char('\n')))
        return true;
    bool moved = true;
    for (const char *kind : {"rendered", "generated", "unsynced"}) {
        const QLatin1String k(kind);
        // moveRecord is evaluated before "&& moved", so each kind is still tried after an earlier
        // one has failed.
        moved = moveRecord(fileForName(programFolder, k, oldName), fileForName(programFolder, k, newName),
                           oldName.toUtf8(), newName.toUtf8(), k == QLatin1String("unsynced"), error)
                && moved;
    }
    return moved;
}

void forget(const QString &programFolder, const QString &name)
{
    if (programFolder.isEmpty())
        return;
    for (const char *kind : {"rendered", "generated", "unsynced"})
        QFile::remove(fileForName(programFolder, QLatin1String(kind), name));
}

} // namespace outputfolder::outputrecord
