/*
 * Parses an INI file into a preamble and sections of lines, keeps each line's bytes and line end,
 * and writes them back with only edited lines rebuilt. fromBytes splits lines and fills two
 * indexes as it goes: m_sectionIndex lists each folded section name's sections in file order, and
 * m_keyIndex lists, per folded section name and key, the sections holding that key. Reads and
 * writes find the first holder through m_keyIndex and then the line through that section's
 * keyIndex, so every edit must keep all three in step. Emptied sections are marked with changed
 * and dropped flags that toBytes consults.
 */
#include "platform/ini/inidocument.h"

#include "platform/ini/initext.h"

namespace ini {

namespace {

// A line break inside a name or value would end the line early and let the rest pass for
// another key or section; a blank takes its place.
QString singleLine(QString text)
{
    // Each CR or LF becomes its own blank: "a\r\nb" turns into "a  b".
    for (QChar &c : text)
        if (c == u'\r' || c == u'\n')
            c = u' ';
    return text;
}

// Names are compared as they are written: line breaks as blanks, outer blanks gone, any case.
QString fold(const QString &name)
{
    // For example " Path\n" folds to "path".
    return singleLine(name).trimmed().toCaseFolded();
}

} // namespace

void IniDocument::Section::reindex()
{
    // Rebuilt from scratch because erasing lines shifts every later position.
    keyIndex.clear();
    for (qsizetype i = 0; i < qsizetype(body.size()); ++i)
        if (!body[i].key.isEmpty())
            keyIndex.insert(fold(body[i].key), i); // later duplicates must not win
}

IniDocument::Line IniDocument::parseLine(QByteArray bytes, QByteArray eol, bool *isHeader, QString *headerName)
{
    Line line;
    *isHeader = false;
    const QString text = decodeIniLine(bytes);
    // A line that is not valid UTF-8 keeps the UTF-8 of its decoded text instead of its raw bytes,
    // while valid lines keep theirs exactly.
    if (!isValidUtf8(bytes))
        bytes = text.toUtf8();
    line.bytes = std::move(bytes);
    line.eol = std::move(eol);

    const QString trimmed = text.trimmed();
    if (trimmed.startsWith(u'[')) {
        // The name runs to the last ']' and anything after it is ignored: "[ main ]x" names
        // "main". A '[' with no ']' is not a header and falls through to the key test.
        const qsizetype close = trimmed.lastIndexOf(u']');
        if (close > 0) {
            *isHeader = true;
            *headerName = trimmed.mid(1, close - 1).trimmed();
            return line;
        }
    }
    // A comment holds no key even when it contains '='.
    if (trimmed.startsWith(u';'))
        return line;
    // The key ends at the first '=' and is trimmed; the value keeps its blanks: "a = b " gives key
    // "a" and value " b ". A line starting with '=' has no key.
    const qsizetype equals = text.indexOf(u'=');
    if (equals > 0) {
        const QString key = text.left(equals).trimmed();
        if (!key.isEmpty()) {
            line.key = key;
            line.value = text.mid(equals + 1);
        }
    }
    return line;
}

IniDocument IniDocument::fromBytes(const QByteArray &bytes)
{
    IniDocument doc;
    qsizetype pos = 0;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        // The mark is remembered and skipped; toBytes writes it back.
        doc.m_bom = true;
        pos = 3;
    }
    bool eolSeen = false;
    // Lines end in CR LF or LF. A file without any LF whose lines end in CR
    // alone (saved by an old Macintosh editor) is read line by line too;
    // elsewhere a stray CR is part of the text.
    const bool crOnly = !bytes.contains('\n') && bytes.contains('\r');
    const char lineEnd = crOnly ? '\r' : '\n';
    Section *current = nullptr;
    while (pos < bytes.size()) {
        qsizetype end = bytes.indexOf(lineEnd, pos);
        QByteArray eol;
        qsizetype next;
        if (end < 0) {
            end = bytes.size();
            next = end;
        } else {
            next = end + 1;
            eol = QByteArray(1, lineEnd);
            // A CR just before the LF joins the line end: "a\r\n" gives bytes "a" and line end
            // "\r\n". end > pos leaves an empty line's bytes empty.
            if (!crOnly && end > pos && bytes[end - 1] == '\r') {
                --end;
                eol = "\r\n";
            }
            // The first line end becomes the file's, used for new lines; a file with none keeps
            // "\r\n".
            if (!eolSeen) {
                doc.m_eol = eol;
                eolSeen = true;
            }
        }
        bool isHeader = false;
        QString name;
        Line line = parseLine(bytes.mid(pos, end - pos), eol, &isHeader, &name);
        pos = next;
        if (isHeader) {
            Section section;
            section.name = name;
            section.header = std::move(line);
            doc.addSection(std::move(section));
            current = &doc.m_sections.back();
        } else if (current) {
            if (!line.key.isEmpty()) {
                const QString key = fold(line.key);
                // A repeated key in one section stays in the body but not in the index, so the
                // first line answers; noteKey runs once per section, so m_keyIndex lists each
                // section at most once.
                if (!current->keyIndex.contains(key)) {
                    current->keyIndex.insert(key, qsizetype(current->body.size()));
                    doc.noteKey(fold(current->name), key, qsizetype(doc.m_sections.size()) - 1);
                }
            }
            current->body.push_back(std::move(line));
        } else {
            // Preamble lines keep their bytes but no key, so no read or write can reach them.
            line.key.clear(); // a key before any section belongs to none
            doc.m_preamble.push_back(std::move(line));
        }
    }
    return doc;
}

void IniDocument::addSection(Section section)
{
    // The index is taken before push_back, so it equals the position the section lands at.
    m_sectionIndex[fold(section.name)].append(qsizetype(m_sections.size()));
    m_sections.push_back(std::move(section));
}

QByteArray IniDocument::toBytes() const
{
    QByteArray out;
    if (m_bom)
        out += "\xEF\xBB\xBF";
    for (const Line &line : m_preamble)
        out += line.bytes + eolOf(line);
    for (const Section &section : m_sections) {
        // A dropped section, or one emptied by removeKey or eraseSection with no key written
        // since, is left out header and all.
        if (!section.isWritten())
            continue;
        out += section.header.bytes + eolOf(section.header);
        for (const Line &line : section.body)
            out += line.bytes + eolOf(line);
        // A trailing blank line is added only when the body lacks one; that blank reads back as
        // part of the body, so repeated saves do not keep adding lines.
        if (section.body.empty() || !section.body.back().isBlank())
            out += m_eol;
    }
    return out;
}

// A last line without a line end gets the file's; when it ends in a bare CR, a lone LF after it
// would turn that CR into part of the line end and drop it from the line on the next read.
QByteArray IniDocument::eolOf(const Line &line) const
{
    if (!line.eol.isEmpty())
        return line.eol;
    return line.bytes.endsWith('\r') ? QByteArray("\r\n") : m_eol;
}

const QList<qsizetype> *IniDocument::sectionsNamed(const QString &name) const
{
    const auto it = m_sectionIndex.constFind(fold(name));
    // The pointer refers into m_sectionIndex and is only good until that hash changes.
    return it == m_sectionIndex.cend() ? nullptr : &it.value();
}

const QList<qsizetype> *IniDocument::holders(const QString &foldedSection, const QString &foldedKey) const
{
    const auto section = m_keyIndex.constFind(foldedSection);
    if (section == m_keyIndex.cend())
        return nullptr;
    const auto key = section->constFind(foldedKey);
    // A key whose holder list has been emptied counts as missing.
    return key == section->cend() || key->isEmpty() ? nullptr : &key.value();
}

void IniDocument::noteKey(const QString &foldedSection, const QString &foldedKey, qsizetype section)
{
    m_keyIndex[foldedSection][foldedKey].append(section);
}

std::optional<QString> IniDocument::value(const QString &section, const QString &key) const
{
    const QString folded = fold(key);
    const QList<qsizetype> *list = holders(fold(section), folded);
    if (!list)
        return std::nullopt;
    // The first holder in file order answers, and its keyIndex gives the key's first line there.
    const Section &sec = m_sections[list->first()];
    return sec.body[sec.keyIndex.value(folded)].value;
}

bool IniDocument::hasSection(const QString &section) const
{
    const QList<qsizetype> *list = sectionsNamed(section);
    if (!list)
        return false;
    // A name whose sections are all dropped or emptied counts as absent.
    for (qsizetype s : *list)
        if (m_sections[s].isWritten())
            return true;
    return false;
}

QStringList IniDocument::sectionNames() const
{
    QStringList names;
    QHash<QString, bool> seen;
    for (const Section &section : m_sections) {
        if (!section.isWritten())
            continue;
        const QString folded = fold(section.name);
        // Where a name repeats, the spelling of its first written section is kept.
        if (seen.contains(folded))
            continue;
        seen.insert(folded, true);
        names.append(section.name);
    }
    return names;
}

QStringList IniDocument::keys(const QString &section) const
{
    QStringList names;
    const QList<qsizetype> *list = sectionsNamed(section);
    if (!list)
        return names;
    QHash<QString, bool> seen;
    for (qsizetype s : *list) {
        const Section &sec = m_sections[s];
        // Emptied sections are not skipped here, but they hold no key lines anyway.
        if (sec.dropped)
            continue;
        for (const Line &line : sec.body) {
            if (line.key.isEmpty())
                continue;
            const QString folded = fold(line.key);
            if (seen.contains(folded))
                continue;
            seen.insert(folded, true);
            names.append(line.key);
        }
    }
    return names;
}

IniDocument::Line IniDocument::keyLine(const QString &key, const QString &value) const
{
    Line line;
    line.key = key;
    line.value = value;
    // The line end is left empty, so toBytes gives it the file's line end.
    line.bytes = (key + u'=' + value).toUtf8();
    return line;
}

bool IniDocument::isWritableName(const QString &sectionName, const QString &keyName)
{
    const QString section = singleLine(sectionName).trimmed();
    const QString key = singleLine(keyName).trimmed();
    // '=' would split the key on reading, a leading ';' would read as a comment and '[' as a
    // header.
    return !section.isEmpty() && !key.isEmpty() && !key.contains(u'=') && !key.startsWith(u';')
           && !key.startsWith(u'[');
}

bool IniDocument::setValue(const QString &sectionName, const QString &keyName, const QString &valueText)
{
    if (!isWritableName(sectionName, keyName))
        return false;
    // Names are trimmed and cleared of line breaks; the value only loses its line breaks, keeping
    // outer blanks as parseLine would read them.
    const QString section = singleLine(sectionName).trimmed();
    const QString key = singleLine(keyName).trimmed();
    const QString value = singleLine(valueText);
    const QString folded = fold(key);
    const QString foldedSection = fold(section);

    if (const QList<qsizetype> *list = holders(foldedSection, folded)) {
        Section &sec = m_sections[list->first()];
        Line &line = sec.body[sec.keyIndex.value(folded)];
        // An unchanged value leaves the line's bytes and the modified flag alone.
        if (line.value == value)
            return true;
        // The key keeps its written spelling but the line is rebuilt, so spacing around '=' goes:
        // "a = b" set to "c" becomes "a=c".
        Line changed = keyLine(line.key, value);
        changed.eol = line.eol;
        line = std::move(changed);
        m_modified = true;
        return true;
    }
    // A new key goes into the first section of the name; emptying a name keeps that one.
    qsizetype targetIndex = -1;
    // eraseSection leaves the first section of a name undropped, so it is picked here even when
    // emptied.
    if (const QList<qsizetype> *named = sectionsNamed(section)) {
        for (qsizetype s : *named) {
            if (!m_sections[s].dropped) {
                targetIndex = s;
                break;
            }
        }
    }
    if (targetIndex < 0) {
        Section created;
        created.name = section;
        // The new section goes to the end of the file; its empty line end takes the file's when
        // written.
        created.header.bytes = (u'[' + section + u']').toUtf8();
        addSection(std::move(created));
        targetIndex = qsizetype(m_sections.size()) - 1;
    }
    Section &target = m_sections[targetIndex];
    const qsizetype at = insertionPoint(target);
    // at lies after every key line, so no position in keyIndex needs shifting.
    target.body.insert(target.body.begin() + at, keyLine(key, value));
    target.keyIndex.insert(folded, at);
    // changed with a key present keeps isWritten true; it matters once keys are removed again.
    target.changed = true;
    noteKey(foldedSection, folded, targetIndex);
    m_modified = true;
    return true;
}

// After the last key, so comments that follow it (often about the next section) stay below;
// in a section without keys, before its closing blank lines.
qsizetype IniDocument::insertionPoint(const Section &section)
{
    // For a body [k=1, ;c, blank] the point is 1; for a body without keys [;c, blank, blank] it is
    // also 1.
    for (qsizetype i = qsizetype(section.body.size()) - 1; i >= 0; --i)
        if (!section.body[i].key.isEmpty())
            return i + 1;
    qsizetype at = qsizetype(section.body.size());
    while (at > 0 && section.body[at - 1].isBlank())
        --at;
    return at;
}

void IniDocument::removeKey(const QString &section, const QString &key)
{
    const QString foldedSection = fold(section);
    const QString folded = fold(key);
    const QList<qsizetype> *list = holders(foldedSection, folded);
    if (!list)
        return;
    for (qsizetype s : *list) {
        Section &sec = m_sections[s];
        // Every line of the key goes, repeats included, in each holder; reindex then repairs the
        // shifted positions.
        std::erase_if(sec.body, [&](const Line &line) { return !line.key.isEmpty() && fold(line.key) == folded; });
        sec.reindex();
        sec.changed = true;
    }
    // Removed only after the loop, because list points into this very entry.
    m_keyIndex[foldedSection].remove(folded);
    m_modified = true;
}

void IniDocument::eraseSection(const QString &section)
{
    const QList<qsizetype> *list = sectionsNamed(section);
    if (!list)
        return;
    bool first = true;
    for (qsizetype s : *list) {
        Section &sec = m_sections[s];
        if (sec.dropped)
            continue;
        sec.body.clear();
        sec.keyIndex.clear();
        sec.changed = true;
        // The first section stays as the target for later setValue calls; being changed with no
        // keys, it is not written until a key arrives.
        sec.dropped = !first;
        first = false;
        m_modified = true;
    }
    // No section of this name holds a key any more, so the name's whole key index goes.
    m_keyIndex.remove(fold(section));
}

} // namespace ini
