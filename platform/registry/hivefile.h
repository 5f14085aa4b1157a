#pragma once

#include "platform/registry/regvalue.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>

namespace registry {

// A line of a hive file that could not be read; the line is kept in the file as it stands.
struct HiveWarning
{
    QString file;
    int line = 0; // 1-based
    QString message;

    // "file:line: message"
    QString toString() const;
};

// One registry hive file in Wine's text format ("WINE REGISTRY Version 2").
//
// The file is kept as its original lines: saving writes every untouched key and value
// byte for byte, and only keys that changed are written anew, in Wine's own layout and
// with a new time. Lines that cannot be read are reported in warnings() and kept.
// Key and value names match without regard to letter case.
class HiveFile
{
public:
    struct Key; // a key of this hive; valid until the key is deleted or the hive reloaded

    // The largest file read as a hive. Wine's hives of a well-used prefix hold some tens of
    // megabytes; a file past this is refused unread rather than taken into memory.
    static constexpr qint64 LargestFile = qint64(256) << 20;

    HiveFile();
    ~HiveFile();
    HiveFile(const HiveFile &) = delete;
    HiveFile &operator=(const HiveFile &) = delete;

    // Reads the file. A missing file gives an empty hive whose first save creates it
    // (with the header naming `rootPath`, such as "REGISTRY\\Machine"). False with
    // errorString() when the file exists but cannot be read: it is no regular file (a FIFO or
    // a device is never waited on nor read), or it is larger than LargestFile. At most the size
    // the file has when opened is read.
    bool load(const QString &path, const QString &rootPath = QStringLiteral("REGISTRY\\Machine"));
    // Parses file contents; `path` only names the file in warnings.
    void parse(const QByteArray &contents, const QString &path);
    // Writes the hive back atomically (temporary file, fsync, rename), keeping the file's mode.
    // Refused when the file changed on disk since it was read.
    bool save();
    // Why save() would refuse now (not Wine's format, changed on disk); empty when it would write.
    QString saveRefusal() const;
    // The file on disk now holds toBytes(): it was written by other means (several hives
    // replaced as one set).
    void markSaved();
    // The file as save() would write it.
    QByteArray toBytes() const;
    // Every key line and value written anew from what was read (times kept): the file as
    // Wine would write this content. Equal to the input for a file that Wine wrote.
    QByteArray toRegeneratedBytes() const;

    const QString &path() const { return m_path; }
    const QString &errorString() const { return m_error; }
    // Why the last load() could not read the file; empty when it could (or there was none). The
    // hive is empty then and is never written.
    const QString &readError() const { return m_readError; }
    const QList<HiveWarning> &warnings() const { return m_warnings; }
    // The key this hive holds, from the header ("REGISTRY\\Machine", "REGISTRY\\User\\S-1-5-...").
    const QString &rootPath() const { return m_rootPath; }
    // False when the file does not start with Wine's version line: it is read but never written.
    bool isWineFormat() const { return m_wineFormat; }
    bool exists() const { return m_exists; }
    bool isModified() const { return m_modified; }
    // True when the file on disk is no longer the one read or last saved.
    bool changedOnDisk() const;
    // Names the file content that the content in memory comes from: a load of other bytes than
    // those last read or saved, and every save, give a new number; changes in memory keep it, and
    // a load of the very bytes read before (the changes dropped) gives the number back.
    quint64 readStamp() const { return m_readStamp; }

    Key *rootKey() const;
    Key *child(const Key *key, const QString &name) const; // nullptr when missing
    Key *createChild(Key *key, const QString &name);       // the existing child or a new one
    // Creates the missing keys of `names` below `key`; only the last one gets a section of
    // its own in the file, as Wine writes only keys with values or without subkeys.
    Key *createPath(Key *key, const QStringList &names);
    QString keyName(const Key *key) const;
    QStringList keyPath(const Key *key) const; // components below the root
    QStringList subKeyNames(const Key *key) const;
    QList<RegValue> values(const Key *key) const;
    std::optional<RegValue> value(const Key *key, const QString &name) const;
    std::optional<QString> className(const Key *key) const;
    // The key's last write time as a FILETIME, when the file gives one.
    std::optional<quint64> lastWriteTime(const Key *key) const;

    // A link key ("#link") stands for the key named by its SymbolicLinkValue.
    bool isLink(const Key *key) const;
    // The link's target as stored, such as "\\REGISTRY\\Machine\\Software\\Classes\\AppId".
    QString linkTarget(const Key *key) const;

    void setValue(Key *key, const RegValue &value);
    bool deleteValue(Key *key, const QString &name); // false when there is no such value
    // Deletes the key with all its subkeys; the root cannot be deleted.
    void deleteKey(Key *key);

private:
    struct Line;
    struct Block;
    struct Data;
    struct Parse;

    void warn(const Parse &parse, qsizetype index, const QString &message);
    Key *keyOfPath(const QStringList &path); // made where missing
    void parseKeyLine(Parse &parse, qsizetype index, std::unique_ptr<Line> line);
    void parseLineOutsideKeys(Parse &parse, qsizetype index);
    void parseLineOfKey(Parse &parse, qsizetype &index, Line &line);
    void parseValueLine(Parse &parse, qsizetype &index, Line &line);

    void clear();
    void rememberDiskState();
    void rememberContent(const QByteArray &bytes);
    Block *ensureBlock(Key *key);
    void touch(Block *block);
    Block *blockHolding(const Key *key, const Line *line) const;
    bool eraseLine(Block *block, const Line *line);
    void insertBlockSorted(std::unique_ptr<Block> block);
    void removeBlocksOf(Key *key);
    QByteArray lineBytes(const Block &block, const Line &line, bool regenerate) const;
    QByteArray blockBytes(const Block &block, bool regenerate) const;
    QByteArray newHeader() const;

    std::unique_ptr<Data> d;
    QString m_path;
    QString m_rootPath;
    QString m_error;
    QString m_readError;
    QList<HiveWarning> m_warnings;
    bool m_wineFormat = true;
    bool m_exists = false;
    bool m_modified = false;
    quint64 m_readStamp = 0;
    // The bytes last read or saved, as their size and hash: what a new read is compared with.
    std::optional<std::pair<qsizetype, size_t>> m_content;
};

} // namespace registry
