#pragma once

#include "platform/registry/regvalue.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <optional>

namespace registry {

// The line forms of Wine's registry files ("WINE REGISTRY Version 2"), read and written
// the way Wine writes them, so that a line we write is the line Wine would write.
namespace hiveformat {

inline constexpr QByteArrayView kVersionLine = "WINE REGISTRY Version 2";
inline constexpr QByteArrayView kRelativeToPrefix = ";; All keys relative to ";

// Text with Wine's escapes: backslash and the characters of `extra` get a backslash,
// control characters become \a \b \t \n \v \f \r \e or octal, characters above ASCII
// become \x hex (four digits when an ASCII hex digit follows).
QByteArray escape(QStringView text, QByteArrayView extra);

// Reads escaped text from `pos` up to an unescaped `terminator`; on success `pos` is just
// past the terminator. Bytes outside escapes are UTF-8, or Windows-1252 where they are not.
// Unknown escapes keep their character (as Wine does) and are named in `note`.
struct Unescaped
{
    QString text;
    QString error; // non-empty: the text could not be read
    QString note;  // non-empty: read, but with something worth a warning
};
Unescaped unescape(QByteArrayView line, qsizetype &pos, char terminator);

struct KeyLine
{
    QStringList path; // components below the hive's root
    std::optional<quint32> seconds;
};
// "[Path\\To\\Key] 1700000000"; nullopt with `error` set when the line is not one.
std::optional<KeyLine> parseKeyLine(QByteArrayView line, QString *error);
QByteArray formatKeyLine(const QStringList &path, quint32 seconds);
QByteArray formatPath(const QStringList &path);

// One value: `line` is its logical text (continuation lines already joined, no newline).
std::optional<RegValue> parseValue(QByteArrayView line, QString *error, QString *note);
// The value's text as Wine writes it, ending in "\n", with Wine's line wrapping of hex data.
QByteArray formatValue(const RegValue &value);

// "#time=1d9f..." carries a FILETIME (100 ns steps since 1601) in hex.
std::optional<quint64> parseTimeLine(QByteArrayView line);
QByteArray formatTimeLine(quint64 filetime);
// "#class=\"...\""
std::optional<QString> parseClassLine(QByteArrayView line, QString *error);
QByteArray formatClassLine(const QString &className);

quint64 filetimeNow();
quint32 unixSecondsFromFiletime(quint64 filetime);

// Joins a value whose hex data continues on the next lines ("...,\" then "  ...").
// `lines` hold the physical lines without their newlines.
QByteArray joinContinuation(const QList<QByteArrayView> &lines);
// True when a physical line (without its newline) continues on the next one.
bool continues(QByteArrayView line);

} // namespace hiveformat

} // namespace registry
