#pragma once

#include <QByteArrayView>
#include <QString>

namespace fileio {

// The character of one Windows-1252 byte. The five bytes the code page leaves unassigned map to
// the C1 controls of the same value, so every byte reads as one character and back.
char16_t windows1252Char(uchar byte);

// Windows-1252 bytes to text, one character a byte.
QString fromWindows1252(QByteArrayView bytes);

// Text that Windows programs wrote in their ANSI code page, or that we wrote as UTF-8: bytes that
// are valid UTF-8 read as UTF-8, anything else as Windows-1252.
QString decodeUtf8OrWindows1252(QByteArrayView bytes);

} // namespace fileio
