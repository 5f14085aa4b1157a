#pragma once

#include "platform/ini/inidocument.h"

#include <QString>
#include <QStringList>

namespace ini {

// The INI file object of album files, templates and FTP profiles.
//
// The file is read once when the object is made (a missing file reads as empty) and written whole
// when the object is released, if anything changed. Section and key names match without regard to
// case. A key that is present yields its text, also when that text is empty; a missing key yields
// the caller's default. Section names, keys, values and the file path are at most 255 bytes of
// UTF-8 (keys 254, so that their line keeps its "="), and every key=value line written is cut at
// 255 bytes; a path that is longer is refused instead, since cutting it would name another file.
// Lines the object does not change are kept as they were: see IniDocument.
//
// The destructor cannot report a failed write; a caller that must know calls UpdateFile() first.
class IniFile
{
public:
    static constexpr qsizetype MaxLength = 255;

    // Throws IniError when the path is too long or the file exists but cannot be read.
    explicit IniFile(const QString &fileName);
    ~IniFile();
    IniFile(const IniFile &) = delete;
    IniFile &operator=(const IniFile &) = delete;

    QString FileName() const { return m_fileName; }

    QString ReadString(const QString &section, const QString &key, const QString &defaultValue) const;
    // Decimal text, or hexadecimal after "0x" (or "$"); anything else gives the default.
    int ReadInteger(const QString &section, const QString &key, int defaultValue) const;
    // True for any whole number but 0.
    bool ReadBool(const QString &section, const QString &key, bool defaultValue) const;

    void WriteString(const QString &section, const QString &key, const QString &value);
    void WriteInteger(const QString &section, const QString &key, int value);
    // Written as 1 or 0, the same text as WriteInteger.
    void WriteBool(const QString &section, const QString &key, bool value);

    QStringList ReadSections() const;
    QStringList ReadSection(const QString &section) const; // the key names, in file order
    bool SectionExists(const QString &section) const;
    bool ValueExists(const QString &section, const QString &key) const;
    void EraseSection(const QString &section);
    void DeleteKey(const QString &section, const QString &key);

    bool IsModified() const { return m_doc.isModified(); }
    // Writes the whole file now, atomically. Throws IniError when it cannot be written; the old
    // file is then left as it was.
    void UpdateFile();

private:
    QString m_fileName;
    IniDocument m_doc;
};

// The whole number a settings text stands for: optional blanks and sign, then decimal digits or
// "0x" / "$" and hexadecimal digits, within 32 bits; anything else gives defaultValue.
int iniTextToInt(const QString &text, int defaultValue);

} // namespace ini
