/*
 * Builds registry values in the stored form that Windows uses: strings as little-endian UTF-16
 * with NUL terminators, and DWORDs as four little-endian bytes.
 */
#include "cleaner/scan/scanregistry.h"

#include <QtEndian>

namespace {

// Writes each UTF-16 unit low byte first and adds no terminator; the reserve leaves room for the
// NUL that callers append.
QByteArray utf16Bytes(const QString &text)
{
    QByteArray bytes;
    bytes.reserve((text.size() + 1) * 2);
    for (QChar c : text) {
        const char16_t unit = c.unicode();
        bytes.append(char(unit & 0xFF));
        bytes.append(char(unit >> 8));
    }
    return bytes;
}

} // namespace

RegValue RegValue::text(const QString &name, const QString &text, quint32 type)
{
    // "ab" becomes the six bytes 61 00 62 00 00 00.
    return {name, type, utf16Bytes(text) + QByteArray(2, '\0')};
}

RegValue RegValue::multiText(const QString &name, const QStringList &texts)
{
    QByteArray data;
    for (const QString &text : texts)
        data += utf16Bytes(text) + QByteArray(2, '\0');
    // Each string ends with its own NUL and the list ends with one more, so an empty list is just
    // two zero bytes.
    return {name, REG_MULTI_SZ, data + QByteArray(2, '\0')};
}

RegValue RegValue::dword(const QString &name, quint32 value)
{
    QByteArray data(4, '\0');
    qToLittleEndian(value, data.data());
    return {name, REG_DWORD, data};
}
