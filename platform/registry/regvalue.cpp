/*
 * Builds registry values from text, string lists, numbers and bytes, and reads them back, with the
 * data always held as raw bytes. Text is stored as UTF-16 little-endian code units ending in a
 * NUL. A multi-string is its strings, each ending in a NUL, closed by one more NUL. A DWORD is
 * four bytes, little- or big-endian according to the type. The accessors give an empty result or
 * nullopt when the type does not fit.
 */
#include "platform/registry/regvalue.h"

#include <QtEndian>

namespace registry {

// Low byte first, no terminator: "AB" gives 41 00 42 00. A surrogate pair stays two units.
QByteArray utf16leBytes(const QString &text)
{
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text.at(i).unicode();
        bytes[2 * i] = char(unit & 0xFF);
        bytes[2 * i + 1] = char(unit >> 8);
    }
    return bytes;
}

// An odd last byte is dropped: 5 bytes give 2 characters.
QString textFromUtf16le(const QByteArray &bytes)
{
    QString text(bytes.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto lo = uchar(bytes[2 * i]);
        const auto hi = uchar(bytes[2 * i + 1]);
        text[i] = QChar(char16_t(lo | (hi << 8)));
    }
    return text;
}

RegValue::RegValue(QString name, quint32 type, QByteArray data)
    : m_name(std::move(name)), m_type(type), m_data(std::move(data))
{
}

RegValue RegValue::fromString(const QString &name, const QString &text, quint32 type)
{
    // Two zero bytes make the NUL terminator.
    return RegValue(name, type, utf16leBytes(text) + QByteArray(2, '\0'));
}

// ["a","b"] gives a NUL b NUL NUL in UTF-16LE, 10 bytes in all. toStringList stops at the first
// empty string, so an empty entry and any after it do not come back.
RegValue RegValue::fromMultiString(const QString &name, const QStringList &strings)
{
    QByteArray data;
    for (const QString &s : strings)
        data += utf16leBytes(s) + QByteArray(2, '\0');
    data += QByteArray(2, '\0');
    return RegValue(name, REG_MULTI_SZ, data);
}

// 1 gives the bytes 01 00 00 00.
RegValue RegValue::fromDWord(const QString &name, quint32 number)
{
    QByteArray data(4, '\0');
    qToLittleEndian(number, data.data());
    return RegValue(name, REG_DWORD, data);
}

RegValue RegValue::fromBinary(const QString &name, const QByteArray &bytes, quint32 type)
{
    return RegValue(name, type, bytes);
}

bool RegValue::isText() const
{
    return m_type == REG_SZ || m_type == REG_EXPAND_SZ || m_type == REG_MULTI_SZ || m_type == REG_LINK;
}

// The text runs up to the first NUL, or is the whole data when there is none.
QString RegValue::toText() const
{
    if (!isText())
        return {};
    const QString all = textFromUtf16le(m_data);
    const qsizetype nul = all.indexOf(QChar(u'\0'));
    return nul < 0 ? all : all.left(nul);
}

QStringList RegValue::toStringList() const
{
    if (!isText())
        return {};
    // A single-string text type comes back as a one-element list.
    if (m_type != REG_MULTI_SZ)
        return {toText()};
    QStringList list;
    QString all = textFromUtf16le(m_data);
    qsizetype start = 0;
    while (start < all.size()) {
        qsizetype nul = all.indexOf(QChar(u'\0'), start);
        if (nul < 0)
            nul = all.size();
        if (nul == start)
            break; // the empty string ends the list
        list << all.mid(start, nul - start);
        start = nul + 1;
    }
    return list;
}

// Only exactly four bytes of a DWORD type convert; anything else gives nullopt.
std::optional<quint32> RegValue::toDWord() const
{
    if (m_data.size() != 4)
        return std::nullopt;
    if (m_type == REG_DWORD)
        return qFromLittleEndian<quint32>(m_data.constData());
    if (m_type == REG_DWORD_BIG_ENDIAN)
        return qFromBigEndian<quint32>(m_data.constData());
    return std::nullopt;
}

} // namespace registry
