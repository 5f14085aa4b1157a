#pragma once

// Root handles and value data as the cleaner's registry calls take them.

#include <QByteArray>
#include <QString>

constexpr qint32 HKCU = qint32(0x80000001u);
constexpr qint32 HKLM = qint32(0x80000002u);

// The data of a REG_SZ value: the text in UTF-16 with its closing null.
inline QByteArray sz(const QString &text)
{
    QByteArray b(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    return b.append(2, '\0');
}
