#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

namespace registry {

// Value types as the registry numbers them. Types are kept as 32-bit numbers, so a
// value of a type not listed here still reads and writes back unchanged.
enum RegType : quint32 {
    REG_NONE = 0,
    REG_SZ = 1,
    REG_EXPAND_SZ = 2,
    REG_BINARY = 3,
    REG_DWORD = 4,
    REG_DWORD_BIG_ENDIAN = 5,
    REG_LINK = 6,
    REG_MULTI_SZ = 7,
    REG_QWORD = 11,
};

// One named value: its type and its data as the registry stores them (strings are
// UTF-16LE with their terminating NUL, a DWORD is four little-endian bytes).
// The empty name is the key's unnamed (default) value.
class RegValue
{
public:
    RegValue() = default;
    RegValue(QString name, quint32 type, QByteArray data);

    // UTF-16LE text plus one terminating NUL, as RegSetValueEx stores a string.
    static RegValue fromString(const QString &name, const QString &text, quint32 type = REG_SZ);
    // Each string followed by a NUL, then one more NUL.
    static RegValue fromMultiString(const QString &name, const QStringList &strings);
    static RegValue fromDWord(const QString &name, quint32 number);
    static RegValue fromBinary(const QString &name, const QByteArray &bytes, quint32 type = REG_BINARY);

    const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    quint32 type() const { return m_type; }
    const QByteArray &data() const { return m_data; }

    // True for the types whose data is UTF-16 text (REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ, REG_LINK).
    bool isText() const;
    // The data read as UTF-16LE up to the first NUL: the whole text of a string value,
    // the first string of a multi-string. Empty for data that is not text.
    QString toText() const;
    // The strings of a multi-string (an empty list for none); a single string for REG_SZ.
    QStringList toStringList() const;
    // The 32-bit number of a REG_DWORD (or REG_DWORD_BIG_ENDIAN) of four bytes.
    std::optional<quint32> toDWord() const;

    bool operator==(const RegValue &other) const = default;

private:
    QString m_name;
    quint32 m_type = REG_NONE;
    QByteArray m_data;
};

// UTF-16LE bytes of the text, without a terminator.
QByteArray utf16leBytes(const QString &text);
// The UTF-16LE bytes as text (a trailing odd byte is ignored), NULs kept.
QString textFromUtf16le(const QByteArray &bytes);

} // namespace registry
