#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace ini {

// The lines of one INI file as the INI object and the profile functions see them: sections with
// key=value lines, and every other line (comments, blank and odd lines) kept as it was read.
//
// Names match without regard to case. Where a name appears twice, the first occurrence answers
// reads and takes writes. A changed key keeps its place; a new key goes after the last key of its
// section, a new section to the end of the file. Writing back gives every untouched line its own
// bytes and line end, except that a line that was not UTF-8 is written as UTF-8 with the same text.
// Each section ends with at least one empty line; a section whose keys were all removed is left out.
class IniDocument
{
public:
    static IniDocument fromBytes(const QByteArray &bytes);
    QByteArray toBytes() const;

    // The text after "=", as stored; nothing when the key is missing.
    std::optional<QString> value(const QString &section, const QString &key) const;
    QStringList sectionNames() const;
    QStringList keys(const QString &section) const;
    bool hasSection(const QString &section) const;

    // Refuses (returns false) a name that would not read back as itself: an empty section or key,
    // a key holding "=" or beginning with ";" or "[".
    bool setValue(const QString &section, const QString &key, const QString &value);
    static bool isWritableName(const QString &section, const QString &key);
    void removeKey(const QString &section, const QString &key);
    // Removes the section's lines. The section keeps its place for keys written to it later.
    void eraseSection(const QString &section);

    bool isModified() const { return m_modified; }
    void setModified(bool modified) { m_modified = modified; }

private:
    struct Line
    {
        QByteArray bytes; // without the line end
        QByteArray eol;   // "\r\n", "\n", "\r", or empty for a last line without one
        QString key;      // empty when the line holds no key
        QString value;
        bool isBlank() const { return bytes.trimmed().isEmpty(); }
    };
    struct Section
    {
        QString name;
        Line header;
        std::vector<Line> body;
        QHash<QString, qsizetype> keyIndex; // folded key -> first line holding it
        bool changed = false;
        bool dropped = false;
        bool hasKeys() const { return !keyIndex.isEmpty(); }
        bool isWritten() const { return !dropped && (hasKeys() || !changed); }
        void reindex();
    };

    static Line parseLine(QByteArray bytes, QByteArray eol, bool *isHeader, QString *headerName);
    static qsizetype insertionPoint(const Section &section);
    Line keyLine(const QString &key, const QString &value) const;
    void addSection(Section section);
    const QList<qsizetype> *sectionsNamed(const QString &name) const;
    QByteArray eolOf(const Line &line) const;

    // The sections of a name holding a key, in file order, so that a read or write finds its
    // line at once however often the name repeats.
    const QList<qsizetype> *holders(const QString &foldedSection, const QString &foldedKey) const;
    void noteKey(const QString &foldedSection, const QString &foldedKey, qsizetype section);

    std::vector<Line> m_preamble;
    std::vector<Section> m_sections;
    QHash<QString, QList<qsizetype>> m_sectionIndex; // folded name -> sections in file order
    // folded section name -> folded key -> the live sections of that name holding it
    QHash<QString, QHash<QString, QList<qsizetype>>> m_keyIndex;
    QByteArray m_eol = "\r\n";
    bool m_bom = false;
    bool m_modified = false;
};

} // namespace ini
