/*
 * Turns the records of one repair into an INI backup text and reads such texts back. toBytes
 * builds a new document with the info section (time, prefix, the two stage flags) and one
 * "Restore: <row>" section per entry, and write passes those bytes to fileio::replaceFile. read
 * and readInfo load the file through a size-capped regular-file read. read then walks the sections
 * in order: each MainKey opens a row, and the keys after it fill the same index of records,
 * originals and archived.
 */
#include "cleaner/app/backupfile.h"

#include "platform/fileio/atomicfile.h"
#include "platform/fileio/folder.h"
#include "platform/ini/inidocument.h"
#include "platform/ini/inierror.h"

#include <QFile>
#include <QUrl>

using namespace ini;
using namespace scan;

namespace app {

namespace backupfile {

namespace {

// The key names that writeEntry writes and read matches in any letter case; renaming one makes
// read ignore that key in files already written.
const QString mainKeyKey = QStringLiteral("MainKey");
const QString keyNameKey = QStringLiteral("KeyName");
const QString keyValueKey = QStringLiteral("KeyValue");
const QString sectionKey = QStringLiteral("Section");
const QString fullKeyPathKey = QStringLiteral("FullKeyPath");
const QString mainKeyNameKey = QStringLiteral("MainKeyName");
const QString existsKey = QStringLiteral("OriginalExists");
const QString typeKey = QStringLiteral("OriginalType");
const QString dataKey = QStringLiteral("OriginalData");
const QString archivedKey = QStringLiteral("Archived");
const QString trueText = QStringLiteral("True");
const QString falseText = QStringLiteral("False");

// Only "False" in any case, with surrounding spaces allowed, counts as false; "" or "no" read as
// true.
bool isFalse(const QString &text)
{
    return text.trimmed().compare(falseText, Qt::CaseInsensitive) == 0;
}

// Decides between the plain Prefix key and PrefixEncoded in toBytes.
bool holdsLineBreak(const QString &text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

// Drops every U+0000, so "a\0b" is stored as "ab".
QString withoutNul(QString text)
{
    text.remove(QChar(0));
    return text;
}

void writeEntry(IniDocument &doc, const BackupEntry &entry)
{
    // Row 7 is written to section "Restore: 7".
    const QString section = QLatin1String(RestorePrefix) + QString::number(entry.row);
    const ProblemRecord &r = entry.record;
    doc.setValue(section, mainKeyKey, withoutNul(r.MainKey));
    doc.setValue(section, keyNameKey, withoutNul(r.KeyName));
    doc.setValue(section, keyValueKey, withoutNul(r.KeyValue));
    doc.setValue(section, sectionKey, withoutNul(r.Section));
    doc.setValue(section, fullKeyPathKey, withoutNul(r.FullKeyPath));
    doc.setValue(section, mainKeyNameKey, withoutNul(r.MainKeyName));
    // The three original keys are written together or not at all, so a file from this writer gives
    // PendingOriginal all three or none.
    if (entry.original) {
        doc.setValue(section, existsKey, entry.original->existed ? trueText : falseText);
        doc.setValue(section, typeKey, QString::number(entry.original->type));
        // toHex writes lowercase, so bytes 0x01 0xAB become "01ab", which is the form that
        // PendingOriginal::value compares against.
        doc.setValue(section, dataKey, QString::fromLatin1(entry.original->data.toHex()));
    }
    if (entry.archived)
        doc.setValue(section, archivedKey, *entry.archived ? trueText : falseText);
}

// The prefix as recorded; a line break would be written as a blank and the path lost.
QString recordedPrefix(const IniDocument &doc)
{
    // PrefixEncoded takes precedence over Prefix; for example, "C%3A%0Ax" decodes from UTF-8 to
    // "C:", a line break and "x".
    const std::optional<QString> encoded = doc.value(QLatin1String(InfoSection), QLatin1String(PrefixEncodedKey));
    if (encoded)
        return QUrl::fromPercentEncoding(encoded->trimmed().toLatin1());
    // With neither key present, the prefix is empty.
    return doc.value(QLatin1String(InfoSection), QLatin1String(PrefixKey)).value_or(QString());
}

bool recordsFinished(const IniDocument &doc)
{
    return !isFalse(doc.value(QLatin1String(InfoSection), QLatin1String(FinishedKey)).value_or(QString()));
}

// Three outcomes: nullopt when the key is absent, false for "False", and true for any other text.
std::optional<bool> recordsRegistrySaved(const IniDocument &doc)
{
    const std::optional<QString> saved = doc.value(QLatin1String(InfoSection), QLatin1String(RegistrySavedKey));
    if (!saved)
        return std::nullopt;
    return !isFalse(*saved);
}

// A backup of some thousands of records holds a few megabytes; anything in the Backup folder is
// read only when it is a regular file of at most this.
constexpr qint64 kLargestBackup = qint64(64) << 20;

std::optional<IniDocument> load(const QString &path)
{
    QByteArray bytes;
    // A file that is not regular, is too large or cannot be read gives nullopt, which read turns
    // into empty Contents.
    if (!fileio::readRegularFile(path, kLargestBackup, &bytes, nullptr))
        return std::nullopt;
    return IniDocument::fromBytes(bytes);
}

// Fills the original value of a row from the three extra keys; half a set is ignored.
struct PendingOriginal
{
    std::optional<QString> exists, type, data;

    // Needs all three parts. The hex text must decode and re-encode to the same lowercase text, so
    // "abc" (odd length) or "0g" (not hex) drops the whole original.
    std::optional<OriginalValue> value() const
    {
        if (!exists || !type || !data)
            return std::nullopt;
        bool ok = false;
        OriginalValue v;
        // Only "True" makes existed true; any other text, including "yes", gives false.
        v.existed = exists->trimmed().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
        // A type that does not parse as an unsigned number drops the original instead of storing
        // 0.
        v.type = type->trimmed().toUInt(&ok);
        if (!ok)
            return std::nullopt;
        const QByteArray hex = data->trimmed().toLatin1();
        v.data = QByteArray::fromHex(hex);
        if (v.data.toHex() != hex.toLower())
            return std::nullopt; // damaged: better the old text road than wrong bytes
        return v;
    }
};

} // namespace

QByteArray toBytes(const QString &timeText, const QString &prefix, const QList<BackupEntry> &entries, Stage stage)
{
    // Starting from an empty document means only the keys set below appear in the file.
    IniDocument doc = IniDocument::fromBytes(QByteArray());
    doc.setValue(QLatin1String(InfoSection), QLatin1String(TimeKey), timeText);
    // A prefix with a line break is stored only as PrefixEncoded, any other non-empty prefix as
    // Prefix, and an empty prefix gets no key, so it reads back empty.
    if (holdsLineBreak(prefix))
        doc.setValue(QLatin1String(InfoSection), QLatin1String(PrefixEncodedKey),
                     QString::fromLatin1(QUrl::toPercentEncoding(prefix)));
    else if (!prefix.isEmpty())
        doc.setValue(QLatin1String(InfoSection), QLatin1String(PrefixKey), withoutNul(prefix));
    // Stage::RegistrySaved, for example, writes Finished=False and RegistrySaved=True, and
    // Stage::Finished writes True to both.
    doc.setValue(QLatin1String(InfoSection), QLatin1String(FinishedKey),
                 stage == Stage::Finished ? trueText : falseText);
    doc.setValue(QLatin1String(InfoSection), QLatin1String(RegistrySavedKey),
                 stage == Stage::Started ? falseText : trueText);
    for (const BackupEntry &entry : entries)
        writeEntry(doc, entry);
    return doc.toBytes();
}

bool write(const QString &path, const QString &timeText, const QString &prefix, const QList<BackupEntry> &entries,
           Stage stage, QString *error)
{
    // The whole text is built before replaceFile sees any of it.
    return fileio::replaceFile(path, toBytes(timeText, prefix, entries, stage), error);
}

Contents read(const QString &path)
{
    Contents contents;
    const std::optional<IniDocument> doc = load(path);
    if (!doc)
        return contents;
    contents.time = doc->value(QLatin1String(InfoSection), QLatin1String(TimeKey)).value_or(QString());
    contents.prefix = recordedPrefix(*doc);
    contents.finished = recordsFinished(*doc);
    contents.registrySaved = recordsRegistrySaved(*doc);

    // -1 means no row is open yet, so keys that come before the first MainKey are skipped.
    qsizetype current = -1;
    PendingOriginal pending;
    // Stores the gathered original for the row being closed. It runs at each new MainKey and once
    // after the loop, so the last row also gets its value.
    auto settleOriginal = [&] {
        if (current >= 0)
            contents.originals[current] = pending.value();
    };
    for (const QString &section : doc->sectionNames()) {
        // A substring match: "old restore: 3" is read, while "Backup Info" is skipped.
        if (!section.contains(QLatin1String("Restore:"), Qt::CaseInsensitive))
            continue;
        for (const QString &key : doc->keys(section)) {
            const QString value = doc->value(section, key).value_or(QString());
            // A second MainKey in the same section starts another row. All three lists grow
            // together so that one index serves all of them.
            if (key.compare(mainKeyKey, Qt::CaseInsensitive) == 0) {
                settleOriginal();
                // Cleared so that one row's original never takes keys from the previous row.
                pending = {};
                ProblemRecord record;
                record.MainKey = value;
                contents.records.append(record);
                contents.originals.append(std::nullopt);
                contents.archived.append(std::nullopt);
                current = contents.records.size() - 1;
                continue;
            }
            if (current < 0)
                continue;
            ProblemRecord &r = contents.records[current];
            if (key.compare(keyNameKey, Qt::CaseInsensitive) == 0)
                r.KeyName = value;
            else if (key.compare(keyValueKey, Qt::CaseInsensitive) == 0)
                r.KeyValue = value;
            else if (key.compare(sectionKey, Qt::CaseInsensitive) == 0)
                r.Section = value;
            else if (key.compare(fullKeyPathKey, Qt::CaseInsensitive) == 0)
                r.FullKeyPath = value;
            else if (key.compare(mainKeyNameKey, Qt::CaseInsensitive) == 0)
                r.MainKeyName = value;
            else if (key.compare(existsKey, Qt::CaseInsensitive) == 0)
                pending.exists = value;
            else if (key.compare(typeKey, Qt::CaseInsensitive) == 0)
                pending.type = value;
            else if (key.compare(dataKey, Qt::CaseInsensitive) == 0)
                pending.data = value;
            else if (key.compare(archivedKey, Qt::CaseInsensitive) == 0)
                contents.archived[current] = !isFalse(value);
        }
    }
    settleOriginal();
    return contents;
}

Info readInfo(const QString &path)
{
    const std::optional<IniDocument> doc = load(path);
    if (!doc)
        return {};
    return {doc->value(QLatin1String(InfoSection), QLatin1String(TimeKey)).value_or(QString()), recordedPrefix(*doc),
            recordsFinished(*doc), recordsRegistrySaved(*doc)};
}

// Only an explicit false excludes a broken shortcut. For example, with archived {nullopt, false,
// true} rows 0 and 2 are listed, as is a row whose index lies past archived's end.
QStringList Contents::expectedInArchive() const
{
    QStringList paths;
    for (qsizetype i = 0; i < records.size(); ++i)
        if (records[i].isBrokenShortcut() && (i >= archived.size() || archived[i].value_or(true)))
            paths.append(records[i].FullKeyPath);
    return paths;
}

} // namespace backupfile

} // namespace app
