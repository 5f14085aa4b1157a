#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "platform/fileio/windows1252.h"

namespace ini {

// Text rules shared by the INI object and the profile functions.
// Files are written as UTF-8. A line that is not valid UTF-8 was written by a Windows program in
// its ANSI code page, so it is read as Windows-1252; the choice is made line by line, which keeps
// a file readable after a UTF-8 line has been added to an old one.

bool isValidUtf8(QByteArrayView bytes);

// The text of one line's bytes: UTF-8 when valid, else Windows-1252.
QString decodeIniLine(QByteArrayView bytes);

using fileio::fromWindows1252;

// The longest beginning of text whose UTF-8 form has at most maxBytes bytes; never cuts inside a
// character (nor between the halves of a surrogate pair).
QString cutToUtf8Bytes(const QString &text, qsizetype maxBytes);

// Number of bytes of text in UTF-8.
qsizetype utf8Length(const QString &text);

} // namespace ini
