/*
 * Keeps a Wine registry text file as a tree of keys and also as its exact lines, so a save writes
 * unchanged parts back byte for byte and rewrites only what was edited. Parsing splits the text
 * into physical lines; each key header line opens a Block, and every following line goes into the
 * current block. Keys index their values by folded name and point at the blocks that mention them,
 * so one key may gather values from several blocks. setValue, deleteValue, createPath and
 * deleteKey edit lines and touch the changed blocks; toBytes joins the blocks through lineBytes,
 * and save refuses files not in Wine's format or changed on disk, then writes and markSaved makes
 * the written text the new raw text.
 */
#include "platform/registry/hivefile.h"

#include "platform/fileio/atomicfile.h"
#include "platform/fileio/folder.h"
#include "platform/registry/hiveformat.h"

#include <QFile>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <list>
#include <sys/stat.h>

namespace registry {

namespace {

// Names compare as Wine compares them: each UTF-16 unit upper-cased on its own.
QString foldName(const QString &name)
{
    QString folded = name;
    for (QChar &c : folded)
        c = c.toUpper();
    return folded;
}

int compareNames(const QString &a, const QString &b)
{
    // Folding first makes "a" and "A" equal; the order is that of upper-case code units, so "b"
    // (folded 0x42) sorts before "_" (0x5F).
    return foldName(a).compare(foldName(b), Qt::CaseSensitive);
}

// Every read and every save of any hive gets a number of its own.
quint64 nextReadStamp()
{
    // Shared by all HiveFile objects and safe across threads; the first stamp is 1.
    static std::atomic<quint64> last{0};
    return ++last;
}

QByteArrayView withoutLineEnd(QByteArrayView line)
{
    // Strips "\n" and then "\r", so both "\r\n" and "\n" endings go, as does a lone trailing "\r".
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

} // namespace

QString HiveWarning::toString() const
{
    // Formats "file:line: message".
    return QStringLiteral("%1:%2: %3").arg(file).arg(line).arg(message);
}

struct HiveFile::Line
{
    // Twin: a value line whose name comes again later in the same key; the later one counts.
    enum Kind { Other, KeyHeader, Time, Class, Link, Value, Twin };
    // Other covers blank lines, comments and lines that could not be read; they are always written
    // back from raw.
    Kind kind = Other;
    QByteArray raw; // the line's bytes as read (continuation lines included); empty: write anew
    // Meaningful only for Value and Twin lines; className only for Class lines.
    RegValue value;
    QString className;
};

// A run of lines from one key line up to the next; the first block of a file holds the lines
// before any key.
struct HiveFile::Block
{
    std::vector<std::unique_ptr<Line>> lines;
    Key *key = nullptr; // null for the header and for a section whose key line is unreadable
    // A touched block gets a fresh key line and #time line on output.
    bool touched = false;
    bool hasTimeLine = false;
    // seconds comes from the key line, filetime from the #time line; touch sets both from the same
    // moment.
    std::optional<quint32> seconds;
    std::optional<quint64> filetime;
};

// Children are owned here; parent, blocks and value lines are pointers into storage owned
// elsewhere in Data.
struct HiveFile::Key
{
    QString name;
    Key *parent = nullptr;
    std::vector<std::unique_ptr<Key>> children;
    QHash<QString, Key *> childByName;  // folded name
    std::vector<Block *> blocks;        // normally one; more when the file repeats the key
    std::vector<Line *> values;         // in Wine's order: by name, the unnamed value first
    QHash<QString, Line *> valueByName; // folded name
    std::vector<Line *> twins;          // earlier lines of a name that a later line overrides
};

struct HiveFile::Data
{
    // Blocks in file order; the front block is always the header.
    std::list<std::unique_ptr<Block>> blocks;
    std::unique_ptr<Key> root = std::make_unique<Key>();
    // A stat snapshot of the file as last read or saved, compared by changedOnDisk.
    bool diskKnown = false;
    struct stat disk
    {
    };
};

HiveFile::HiveFile() : d(std::make_unique<Data>()) {}
HiveFile::~HiveFile() = default;

void HiveFile::clear()
{
    // Replacing d frees every key, block and line at once, so any Key pointer obtained before is
    // invalid afterwards.
    d = std::make_unique<Data>();
    m_warnings.clear();
    m_error.clear();
    m_readError.clear();
    m_content.reset();
    m_wineFormat = true;
    m_modified = false;
    // Stamps are compared by number only, so a fresh one marks this state as a new read.
    m_readStamp = nextReadStamp();
}

bool HiveFile::load(const QString &path, const QString &rootPath)
{
    const bool samePath = path == m_path;
    const quint64 previousStamp = m_readStamp;
    // Taken before clear, which discards them.
    const auto previousContent = m_content;
    clear();
    m_path = path;
    m_rootPath = rootPath;
    struct stat entry
    {
    };
    // Only a missing file counts as absent: any other stat error falls through to the read, which
    // reports it. An absent file gets one empty header block, for which toBytes writes newHeader.
    if (::stat(QFile::encodeName(path).constData(), &entry) != 0 && errno == ENOENT) {
        m_exists = false;
        auto header = std::make_unique<Block>();
        d->blocks.push_back(std::move(header));
        return true;
    }
    QByteArray contents;
    QString why;
    struct stat status
    {
    };
    if (!fileio::readRegularFile(path, LargestFile, &contents, &why, &status)) {
        m_error = why + QLatin1Char('.');
        m_readError = m_error;
        d->blocks.push_back(std::make_unique<Block>());
        m_wineFormat = false; // never overwrite a file we could not read
        // m_wineFormat false makes saveRefusal refuse any save.
        return false;
    }
    m_exists = true;
    parse(contents, path);
    // The status of the file the bytes came from: one put in its place since reads as changed.
    d->diskKnown = true;
    d->disk = status;
    rememberContent(contents);
    // The same bytes again (changes dropped, or a failed save put nothing on disk): the same read.
    if (samePath && previousContent && previousContent == m_content)
        m_readStamp = previousStamp;
    return true;
}

void HiveFile::rememberContent(const QByteArray &bytes)
{
    // Size plus a hash of the bytes stands for the content when comparing reads.
    m_content = std::pair{bytes.size(), qHashBits(bytes.constData(), size_t(bytes.size()))};
}

void HiveFile::rememberDiskState()
{
    // A failed stat leaves diskKnown false, so changedOnDisk then reports a change whenever the
    // file exists.
    d->diskKnown = ::stat(QFile::encodeName(m_path).constData(), &d->disk) == 0;
}

bool HiveFile::changedOnDisk() const
{
    struct stat now
    {
    };
    const bool there = ::stat(QFile::encodeName(m_path).constData(), &now) == 0;
    // With no snapshot, only an existing file counts as changed.
    if (!d->diskKnown)
        return there;
    if (!there)
        return true;
    // A file renamed into place has a new inode even when size and time match.
    return now.st_dev != d->disk.st_dev || now.st_ino != d->disk.st_ino || now.st_size != d->disk.st_size
           || now.st_mtim.tv_sec != d->disk.st_mtim.tv_sec || now.st_mtim.tv_nsec != d->disk.st_mtim.tv_nsec;
}

// One pass over a file's lines: the physical lines, the block they go into, and the keys whose
// values the file does not give in Wine's order.
struct HiveFile::Parse
{
    QList<QByteArrayView> physical;
    QString path;
    Block *current = nullptr;
    QSet<Key *> unsorted;
};

namespace {

// Each view keeps its '\n'; a last line without one still counts, and empty contents give no
// lines: "a\nb" gives "a\n" and "b". The views point into contents, so they are valid only while
// it lives.
QList<QByteArrayView> physicalLines(const QByteArray &contents)
{
    QList<QByteArrayView> lines;
    for (qsizetype pos = 0; pos < contents.size();) {
        const qsizetype nl = contents.indexOf('\n', pos);
        const qsizetype end = nl < 0 ? contents.size() : nl + 1;
        lines.append(QByteArrayView(contents).sliced(pos, end - pos));
        pos = end;
    }
    return lines;
}

} // namespace

void HiveFile::parse(const QByteArray &contents, const QString &path)
{
    const QString keepRoot = m_rootPath;
    // Starts from an empty state, so parsing again replaces everything; the header's root line may
    // overwrite m_rootPath.
    clear();
    m_path = path;
    m_rootPath = keepRoot;
    m_exists = true;

    Parse parse{physicalLines(contents), path, nullptr, {}};
    // Lines before the first key line go into this keyless header block.
    d->blocks.push_back(std::make_unique<Block>());
    parse.current = d->blocks.back().get();
    if (parse.physical.isEmpty() || withoutLineEnd(parse.physical.first()) != hiveformat::kVersionLine) {
        // The file is still read fully; only saving is blocked.
        m_wineFormat = false;
        warn(parse, 0,
             QStringLiteral("not a Wine registry file (the first line is not \"WINE REGISTRY "
                            "Version 2\"); it is read but never written"));
    }
    for (qsizetype i = 0; i < parse.physical.size(); ++i) {
        const QByteArrayView text = withoutLineEnd(parse.physical[i]);
        auto line = std::make_unique<Line>();
        line->raw = parse.physical[i].toByteArray();
        // A key line is owned by the new block that parseKeyLine opens; other lines join the
        // current block.
        if (text.startsWith('[')) {
            parseKeyLine(parse, i, std::move(line));
            continue;
        }
        if (!parse.current->key)
            parseLineOutsideKeys(parse, i);
        else
            parseLineOfKey(parse, i, *line);
        parse.current->lines.push_back(std::move(line));
    }
    // Wine keeps a key's values sorted by name, whatever order its file gives them in.
    for (Key *key : std::as_const(parse.unsorted))
        std::stable_sort(key->values.begin(), key->values.end(), [](const Line *a, const Line *b) {
            return compareNames(a->value.name(), b->value.name()) < 0;
        });
}

void HiveFile::warn(const Parse &parse, qsizetype index, const QString &message)
{
    m_warnings.append({parse.path, int(index + 1), message});
}

HiveFile::Key *HiveFile::keyOfPath(const QStringList &path)
{
    // New keys are appended, so parsed children keep the order in which the file first names them;
    // createPath inserts in name order.
    Key *key = d->root.get();
    for (const QString &name : path) {
        Key *next = child(key, name);
        if (!next) {
            auto created = std::make_unique<Key>();
            created->name = name;
            created->parent = key;
            next = created.get();
            key->childByName.insert(foldName(name), next);
            key->children.push_back(std::move(created));
        }
        key = next;
    }
    return key;
}

// A key line starts a block of its own; an unreadable one starts a block whose lines are kept
// but belong to no key.
void HiveFile::parseKeyLine(Parse &parse, qsizetype index, std::unique_ptr<Line> line)
{
    QString error;
    const auto keyLine = hiveformat::parseKeyLine(withoutLineEnd(parse.physical[index]), &error);
    auto block = std::make_unique<Block>();
    // An unreadable key line still opens a block, with a null key, so the lines after it are kept
    // but not read until the next key line.
    if (keyLine) {
        Key *key = keyOfPath(keyLine->path);
        // A repeated key gets a second block; valueByName joins its values with those of the
        // first.
        if (!key->blocks.empty())
            warn(parse, index, QStringLiteral("the key appears a second time; its values are taken together"));
        block->key = key;
        block->seconds = keyLine->seconds;
        key->blocks.push_back(block.get());
        line->kind = Line::KeyHeader;
    } else {
        warn(parse, index, error + QStringLiteral("; the lines of this key are kept but not read"));
    }
    block->lines.push_back(std::move(line));
    parse.current = block.get();
    d->blocks.push_back(std::move(block));
}

// The header before the first key names the hive's root; the lines of an unreadable key's
// block are only kept.
void HiveFile::parseLineOutsideKeys(Parse &parse, qsizetype index)
{
    // Only the header block is examined; lines of an unreadable key's block pass unchecked.
    if (parse.current != d->blocks.front().get())
        return;
    const QByteArrayView text = withoutLineEnd(parse.physical[index]);
    if (text.startsWith(hiveformat::kRelativeToPrefix)) {
        qsizetype pos = hiveformat::kRelativeToPrefix.size();
        // unescape reads up to the terminator '\n', so one is put back after the stripped line
        // end.
        const QByteArray withEnd = text.toByteArray() + '\n';
        const auto root = hiveformat::unescape(withEnd, pos, '\n');
        if (root.error.isEmpty())
            m_rootPath = root.text.trimmed();
    } else if (!(index == 0 || text.trimmed().isEmpty() || text.startsWith(';') || text.startsWith("#arch="))) {
        warn(parse, index, QStringLiteral("line before the first key is not understood; it is kept"));
    }
}

// A line inside a key's block: an option line, a value (which may go on over the lines after
// it: index moves to its last one), a blank line or a comment.
void HiveFile::parseLineOfKey(Parse &parse, qsizetype &index, Line &line)
{
    const QByteArrayView text = withoutLineEnd(parse.physical[index]);
    Block *block = parse.current;
    if (text.trimmed().isEmpty() || text.startsWith(';')) {
        // blank line or comment
    } else if (text.startsWith("#time=")) {
        const auto filetime = hiveformat::parseTimeLine(text);
        if (filetime) {
            line.kind = Line::Time;
            // Recorded so that touch does not add a second #time line.
            block->hasTimeLine = true;
            block->filetime = filetime;
        } else {
            warn(parse, index, QStringLiteral("unreadable #time line; it is kept"));
        }
    } else if (text.startsWith("#class=")) {
        QString error;
        const auto name = hiveformat::parseClassLine(text, &error);
        if (name) {
            line.kind = Line::Class;
            line.className = *name;
        } else {
            warn(parse, index, error + QStringLiteral("; the line is kept"));
        }
    } else if (text == "#link") {
        line.kind = Line::Link;
    } else if (text.startsWith('#')) {
        warn(parse, index, QStringLiteral("unknown option line; it is kept"));
    } else if (text.startsWith('"') || text.startsWith('@')) {
        parseValueLine(parse, index, line);
    } else {
        warn(parse, index, QStringLiteral("line is not understood; it is kept"));
    }
}

void HiveFile::parseValueLine(Parse &parse, qsizetype &index, Line &line)
{
    const qsizetype first = index;
    QList<QByteArrayView> parts{withoutLineEnd(parse.physical[index])};
    // raw collects every continuation line, so an unchanged value is written back exactly as read;
    // index stops at the last line consumed, and a file ending mid-value stops at its last line.
    while (hiveformat::continues(withoutLineEnd(parse.physical[index])) && index + 1 < parse.physical.size()) {
        ++index;
        line.raw += parse.physical[index];
        parts.append(withoutLineEnd(parse.physical[index]));
    }
    QString error;
    QString note;
    const auto value = hiveformat::parseValue(hiveformat::joinContinuation(parts), &error, &note);
    if (!value) {
        warn(parse, first, error + QStringLiteral("; the value is kept in the file but not read"));
        // The line stays Other and is written back from raw.
        return;
    }
    if (!note.isEmpty())
        warn(parse, first, note);
    line.kind = Line::Value;
    line.value = *value;
    Key *key = parse.current->key;
    const QString folded = foldName(value->name());
    // Example: "Foo"=1 then "FOO"=2 leaves the value "Foo" with data 2; the first line becomes a
    // Twin that is still written, and the new line takes its place in values, keeping the order.
    if (Line *earlier = key->valueByName.value(folded)) {
        warn(parse, first,
             QStringLiteral("value \"%1\" appears a second time; the later one counts").arg(value->name()));
        // As Wine loads it: the name as first written, the data as last written.
        line.value.setName(earlier->value.name());
        earlier->kind = Line::Twin;
        key->twins.push_back(earlier);
        *std::find(key->values.begin(), key->values.end(), earlier) = &line;
    } else {
        // Example: "b" followed by "a" compares above zero, so the key is sorted after parsing.
        if (!key->values.empty() && compareNames(key->values.back()->value.name(), value->name()) > 0)
            parse.unsorted.insert(key);
        key->values.push_back(&line);
    }
    key->valueByName.insert(folded, &line);
}

HiveFile::Key *HiveFile::rootKey() const
{
    return d->root.get();
}

HiveFile::Key *HiveFile::child(const Key *key, const QString &name) const
{
    return key->childByName.value(foldName(name), nullptr);
}

HiveFile::Key *HiveFile::createChild(Key *key, const QString &name)
{
    return createPath(key, {name});
}

HiveFile::Key *HiveFile::createPath(Key *key, const QStringList &names)
{
    // Only the last key of the path gets a block, and only when a key was created: a key with
    // subkeys is written through them, and an existing path writes nothing.
    bool created = false;
    for (const QString &name : names) {
        if (Key *existing = child(key, name)) {
            key = existing;
            continue;
        }
        auto fresh = std::make_unique<Key>();
        fresh->name = name;
        fresh->parent = key;
        Key *next = fresh.get();
        key->childByName.insert(foldName(name), next);
        auto at = std::find_if(key->children.begin(), key->children.end(),
                               [&](const auto &c) { return compareNames(c->name, name) > 0; });
        key->children.insert(at, std::move(fresh));
        key = next;
        created = true;
    }
    if (created)
        ensureBlock(key);
    return key;
}

QString HiveFile::keyName(const Key *key) const
{
    return key->name;
}

QStringList HiveFile::keyPath(const Key *key) const
{
    QStringList path;
    // The root has no parent, so it adds no name and its path is empty.
    for (; key && key->parent; key = key->parent)
        path.prepend(key->name);
    return path;
}

QStringList HiveFile::subKeyNames(const Key *key) const
{
    QStringList names;
    names.reserve(qsizetype(key->children.size()));
    for (const auto &c : key->children)
        names << c->name;
    return names;
}

QList<RegValue> HiveFile::values(const Key *key) const
{
    QList<RegValue> list;
    list.reserve(qsizetype(key->values.size()));
    for (const Line *line : key->values)
        list << line->value;
    return list;
}

std::optional<RegValue> HiveFile::value(const Key *key, const QString &name) const
{
    if (const Line *line = key->valueByName.value(foldName(name)))
        return line->value;
    return std::nullopt;
}

// A key written twice takes the class and the time of its last block, as Wine loads it.
std::optional<QString> HiveFile::className(const Key *key) const
{
    // Searching the last block from its end makes the last #class line of the key win.
    for (auto block = key->blocks.rbegin(); block != key->blocks.rend(); ++block)
        for (auto line = (*block)->lines.rbegin(); line != (*block)->lines.rend(); ++line)
            if ((*line)->kind == Line::Class)
                return (*line)->className;
    return std::nullopt;
}

std::optional<quint64> HiveFile::lastWriteTime(const Key *key) const
{
    for (auto block = key->blocks.rbegin(); block != key->blocks.rend(); ++block)
        if ((*block)->filetime)
            return (*block)->filetime;
    return std::nullopt;
}

bool HiveFile::isLink(const Key *key) const
{
    for (const Block *block : key->blocks)
        for (const auto &line : block->lines)
            if (line->kind == Line::Link)
                return true;
    return false;
}

QString HiveFile::linkTarget(const Key *key) const
{
    const auto target = value(key, QStringLiteral("SymbolicLinkValue"));
    if (!target || target->type() != REG_LINK)
        return {};
    // The text ends at the first NUL when there is one.
    QString text = textFromUtf16le(target->data());
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    return nul < 0 ? text : text.left(nul);
}

void HiveFile::touch(Block *block)
{
    m_modified = true;
    block->touched = true;
    // seconds is derived from the same filetime, so the key line and the #time line agree.
    block->filetime = hiveformat::filetimeNow();
    block->seconds = hiveformat::unixSecondsFromFiletime(*block->filetime);
    if (!block->hasTimeLine) {
        auto time = std::make_unique<Line>();
        time->kind = Line::Time;
        // Position 1 is just after the key line, which each keyed block holds first.
        block->lines.insert(block->lines.begin() + 1, std::move(time));
        block->hasTimeLine = true;
    }
}

HiveFile::Block *HiveFile::blockHolding(const Key *key, const Line *line) const
{
    for (Block *block : key->blocks)
        for (const auto &l : block->lines)
            if (l.get() == line)
                return block;
    return nullptr;
}

HiveFile::Block *HiveFile::ensureBlock(Key *key)
{
    // A key with several blocks takes new values in its first.
    if (!key->blocks.empty())
        return key->blocks.front();
    // The header line has empty raw, so lineBytes formats it on output.
    auto block = std::make_unique<Block>();
    block->key = key;
    auto header = std::make_unique<Line>();
    header->kind = Line::KeyHeader;
    block->lines.push_back(std::move(header));
    Block *result = block.get();
    key->blocks.push_back(result);
    // Touched before insertion, so the #time line is in place when the blank separator is
    // appended.
    touch(result);
    insertBlockSorted(std::move(block));
    return result;
}

namespace {

// Wine writes keys depth first, each key's subkeys in name order.
int comparePaths(const QStringList &a, const QStringList &b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i)
        if (const int c = compareNames(a[i], b[i]))
            return c;
    // A path sorts before its own subkeys, which sort before its next sibling: ["A"] < ["A","B"] <
    // ["B"].
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

} // namespace

void HiveFile::insertBlockSorted(std::unique_ptr<Block> block)
{
    const QStringList path = keyPath(block->key);
    auto at = std::next(d->blocks.begin()); // never before the header
    for (; at != d->blocks.end(); ++at) {
        // Blocks without a key are passed over; the new block goes before the first keyed block
        // with a larger path.
        if ((*at)->key && comparePaths(keyPath((*at)->key), path) > 0)
            break;
    }
    auto isBlank = [](const Line &line) {
        return line.kind == Line::Other && withoutLineEnd(line.raw).trimmed().isEmpty() && line.raw.endsWith('\n');
    };
    auto blank = [] {
        auto line = std::make_unique<Line>();
        line->raw = "\n";
        return line;
    };
    // Wine separates keys by one blank line, with none after the last key.
    if (at == d->blocks.end()) {
        Block &previous = *d->blocks.back();
        if (!previous.lines.empty()) {
            Line &last = *previous.lines.back();
            if (!last.raw.isEmpty() && !last.raw.endsWith('\n'))
                last.raw += '\n';
            if (!isBlank(last))
                previous.lines.push_back(blank());
        } else if (&previous != d->blocks.front().get() || m_exists) {
            previous.lines.push_back(blank());
        }
    } else {
        block->lines.push_back(blank());
    }
    d->blocks.insert(at, std::move(block));
}

void HiveFile::setValue(Key *key, const RegValue &value)
{
    const QString folded = foldName(value.name());
    if (Line *line = key->valueByName.value(folded)) {
        // The stored name keeps its letter case, as the registry does.
        line->value = RegValue(line->value.name(), value.type(), value.data());
        // Empty raw makes lineBytes format the line anew on output.
        line->raw.clear();
        // Found before touching it: touching can add a line to the block.
        if (Block *block = blockHolding(key, line))
            touch(block);
        return;
    }
    Block *block = ensureBlock(key);
    auto line = std::make_unique<Line>();
    line->kind = Line::Value;
    line->value = value;
    Line *added = line.get();

    // Keep Wine's order of values: by name, the unnamed value first.
    const auto next = std::upper_bound(
        key->values.begin(), key->values.end(), value.name(),
        [](const QString &name, const Line *v) { return compareNames(name, v->value.name()) < 0; });
    auto &lines = block->lines;
    auto lineAt = lines.end();
    if (next != key->values.end())
        lineAt = std::find_if(lines.begin(), lines.end(), [&](const auto &l) { return l.get() == *next; });
    // The next value may sit in another block of the same key; then the line goes to the end of
    // this block.
    if (lineAt == lines.end()) {
        // After the block's last line of its own, before the blank lines that end it.
        lineAt = lines.begin();
        // Blank lines at the end of the block stay after the new line.
        for (auto it = lines.begin(); it != lines.end(); ++it)
            if ((*it)->kind != Line::Other)
                lineAt = std::next(it);
    }
    // A last line without a newline gets one before anything follows it.
    if (lineAt != lines.begin()) {
        Line &before = **std::prev(lineAt);
        if (!before.raw.isEmpty() && !before.raw.endsWith('\n'))
            before.raw += '\n';
    }
    lines.insert(lineAt, std::move(line));
    key->values.insert(next, added);
    key->valueByName.insert(folded, added);
    touch(block);
}

bool HiveFile::eraseLine(Block *block, const Line *line)
{
    auto &lines = block->lines;
    auto at = std::find_if(lines.begin(), lines.end(), [&](const auto &l) { return l.get() == line; });
    if (at == lines.end())
        return false;
    // Lines with empty raw are formatted with a newline, so they count as ending in one.
    const bool hadNewline = (*at)->raw.isEmpty() || (*at)->raw.endsWith('\n');
    lines.erase(at);
    // Removing a last line that had no newline takes the newline off the new last line, but only
    // in the file's last block, so the file still ends as it did.
    if (!hadNewline && !lines.empty() && lines.back()->raw.endsWith('\n') && block == d->blocks.back().get())
        lines.back()->raw.chop(1);
    return true;
}

bool HiveFile::deleteValue(Key *key, const QString &name)
{
    const QString folded = foldName(name);
    Line *line = key->valueByName.take(folded);
    if (!line)
        return false;
    // values holds exactly the lines in valueByName, so find succeeds.
    key->values.erase(std::find(key->values.begin(), key->values.end(), line));
    // The earlier lines of the same name go too: reading the file again would bring one back.
    std::vector<const Line *> doomed{line};
    std::erase_if(key->twins, [&](const Line *twin) {
        if (foldName(twin->value.name()) != folded)
            return false;
        doomed.push_back(twin);
        return true;
    });
    // Lines may lie in any of the key's blocks; only blocks that lost a line are touched.
    for (Block *block : key->blocks) {
        bool changed = false;
        for (const Line *gone : doomed)
            changed = eraseLine(block, gone) || changed;
        if (changed)
            touch(block);
    }
    return true;
}

void HiveFile::removeBlocksOf(Key *key)
{
    std::vector<Block *> doomed;
    // Collects the blocks of the key and of all its descendants without recursion.
    std::vector<Key *> stack{key};
    while (!stack.empty()) {
        Key *k = stack.back();
        stack.pop_back();
        doomed.insert(doomed.end(), k->blocks.begin(), k->blocks.end());
        for (const auto &c : k->children)
            stack.push_back(c.get());
    }
    if (doomed.empty())
        return;
    // When the file's last block goes, the new last block loses a trailing blank line.
    const bool lastRemoved = std::find(doomed.begin(), doomed.end(), d->blocks.back().get()) != doomed.end();
    d->blocks.remove_if(
        [&](const auto &b) { return std::find(doomed.begin(), doomed.end(), b.get()) != doomed.end(); });
    if (lastRemoved && !d->blocks.empty()) {
        // The file ends after its last key's values, without a blank line.
        auto &lines = d->blocks.back()->lines;
        if (!lines.empty() && lines.back()->kind == Line::Other && lines.back()->raw == "\n")
            lines.pop_back();
    }
}

void HiveFile::deleteKey(Key *key)
{
    // The root cannot be deleted.
    if (!key->parent)
        return;
    removeBlocksOf(key);
    // Read before the erase below frees key.
    Key *parent = key->parent;
    parent->childByName.remove(foldName(key->name));
    auto it = std::find_if(parent->children.begin(), parent->children.end(),
                           [&](const auto &c) { return c.get() == key; });
    parent->children.erase(it); // frees key and its subtree
    m_modified = true;
    // A key is written when it has values or no subkeys; a parent left without either
    // needs a section of its own so that it is not lost.
    if (parent->parent && parent->children.empty() && parent->blocks.empty())
        ensureBlock(parent);
}

QByteArray HiveFile::lineBytes(const Block &block, const Line &line, bool regenerate) const
{
    // Keyed blocks are written anew when touched or when all text is regenerated; keyless blocks
    // always keep their raw text.
    const bool fresh = block.key && (block.touched || regenerate);
    switch (line.kind) {
    case Line::KeyHeader:
        // A key line without a time stays as read unless the block was touched.
        if (fresh && (block.seconds || block.touched))
            return hiveformat::formatKeyLine(keyPath(block.key), block.seconds.value_or(0));
        break;
    case Line::Time:
        if (fresh && block.filetime)
            return hiveformat::formatTimeLine(*block.filetime);
        break;
    case Line::Value:
        if (line.raw.isEmpty() || (regenerate && block.key))
            return hiveformat::formatValue(line.value);
        break;
    case Line::Class:
        if (line.raw.isEmpty() || regenerate)
            return hiveformat::formatClassLine(line.className);
        break;
    case Line::Link:
        if (line.raw.isEmpty())
            return "#link\n";
        break;
    case Line::Other:
    // Twins and unread lines always keep their raw text.
    case Line::Twin: break;
    }
    return line.raw;
}

QByteArray HiveFile::blockBytes(const Block &block, bool regenerate) const
{
    QByteArray out;
    for (const auto &line : block.lines)
        out += lineBytes(block, *line, regenerate);
    return out;
}

QByteArray HiveFile::newHeader() const
{
    // The version line, the root line and a blank line before the first key.
    return hiveformat::kVersionLine.toByteArray() + '\n' + hiveformat::kRelativeToPrefix.toByteArray()
           + hiveformat::escape(m_rootPath, {}) + "\n\n";
}

QByteArray HiveFile::toBytes() const
{
    QByteArray out;
    bool first = true;
    for (const auto &block : d->blocks) {
        // Only a file not on disk whose header block is still empty gets a header written.
        if (first && !m_exists && block->lines.empty())
            out += newHeader();
        first = false;
        out += blockBytes(*block, false);
    }
    return out;
}

// Formats every keyed line anew, but adds no header for a file not on disk.
QByteArray HiveFile::toRegeneratedBytes() const
{
    QByteArray out;
    for (const auto &block : d->blocks)
        out += blockBytes(*block, true);
    return out;
}

QString HiveFile::saveRefusal() const
{
    // The format check comes first, so a file that is not Wine's is refused without checking the
    // disk.
    if (!m_wineFormat)
        return QStringLiteral("The registry file \"%1\" is not in Wine's format (\"WINE REGISTRY "
                              "Version 2\"), so it is not written.")
            .arg(m_path);
    if (changedOnDisk())
        return QStringLiteral("The registry file \"%1\" was changed by another program after it "
                              "was read; it is not overwritten. Read it again and repeat the change.")
            .arg(m_path);
    return QString();
}

bool HiveFile::save()
{
    m_error = saveRefusal();
    if (!m_error.isEmpty())
        return false;
    // On failure m_error holds the reason and nothing is marked saved.
    if (!fileio::replaceFile(m_path, toBytes(), &m_error))
        return false;
    markSaved();
    return true;
}

void HiveFile::markSaved()
{
    // What is on disk now is the text to keep from here on.
    const bool wasNew = !m_exists;
    m_exists = true;
    // The written header becomes a raw line, so later toBytes calls, with m_exists now true, still
    // produce it.
    if (wasNew && !d->blocks.empty() && d->blocks.front()->lines.empty()) {
        auto header = std::make_unique<Line>();
        header->raw = newHeader();
        d->blocks.front()->lines.push_back(std::move(header));
    }
    for (auto &block : d->blocks) {
        for (auto &line : block->lines)
            line->raw = lineBytes(*block, *line, false);
        block->touched = false;
    }
    m_modified = false;
    m_readStamp = nextReadStamp();
    rememberDiskState();
    // Computed from the same text that was written, so it matches the file now on disk.
    rememberContent(toBytes());
}

} // namespace registry
