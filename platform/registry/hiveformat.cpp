/*
 * Reads and writes the single line forms of Wine's text registry hives: key headers, value lines,
 * "#time" and "#class" lines, and hex data that continues over several lines. Parsers take one
 * logical line as bytes and return nullopt with an error string when it does not fit a form,
 * leaving the line to the caller; formatters produce the bytes Wine writes for the same content.
 * All text passes through escape() and unescape(), which map a QString to and from Wine's
 * backslash escapes. Unescaped high bytes are read as UTF-8, falling back byte by byte to
 * Windows-1252. FILETIME values are made from the clock and turned into Unix seconds with one
 * epoch offset.
 */
#include "platform/registry/hiveformat.h"

#include <QDateTime>

#include "platform/fileio/windows1252.h"

namespace registry {

namespace hiveformat {
namespace {

// Decodes one UTF-8 sequence at `pos`; returns 0 bytes used when it is not valid UTF-8.
int decodeUtf8(QByteArrayView s, qsizetype pos, char32_t &cp)
{
    // The caller must pass pos < s.size(). Lead bytes C0, C1 and F5 to FF are refused, since they
    // can only start overlong or out-of-range sequences.
    const auto b0 = uchar(s[pos]);
    int len = 0;
    char32_t min = 0;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
        cp = b0 & 0x1F;
        min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        cp = b0 & 0x0F;
        min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        cp = b0 & 0x07;
        min = 0x10000;
    } else
        return 0;
    // A sequence cut off by the end of the text gives 0, so the caller reads its lead byte as
    // Windows-1252.
    if (pos + len > s.size())
        return 0;
    for (int i = 1; i < len; ++i) {
        const auto b = uchar(s[pos + i]);
        if ((b & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    // Refuses overlong forms (E0 80 80 gives 0, below 0x800), values past U+10FFFF (F4 90 80 80)
    // and surrogate code points (ED A0 80).
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

bool isHexDigit(char16_t c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

char controlEscape(char16_t c)
{
    switch (c) {
    case 7: return 'a';
    case 8: return 'b';
    case 9: return 't';
    case 10: return 'n';
    case 11: return 'v';
    case 12: return 'f';
    case 13: return 'r';
    case 27: return 'e';
    default: return 0;
    }
}

void skipBlanks(QByteArrayView line, qsizetype &pos)
{
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t'))
        ++pos;
}

bool onlyBlanksFrom(QByteArrayView line, qsizetype pos)
{
    for (; pos < line.size(); ++pos)
        if (line[pos] != ' ' && line[pos] != '\t' && line[pos] != '\r')
            return false;
    return true;
}

std::optional<quint32> parseHexNumber(QByteArrayView text, int maxDigits)
{
    // maxDigits bounds the result, so 8 digits always fit a quint32. No sign or "0x" prefix is
    // taken.
    if (text.isEmpty() || text.size() > maxDigits)
        return std::nullopt;
    quint32 n = 0;
    for (char c : text) {
        const int d = hexDigitValue(c);
        if (d < 0)
            return std::nullopt;
        n = (n << 4) | quint32(d);
    }
    return n;
}

// Empty or blank text gives an empty byte array, a value with no data. Each byte must be exactly
// two hex digits, so "1,2" fails. Blanks around commas are allowed, but a trailing comma with
// nothing after it is an error.
std::optional<QByteArray> parseHexBytes(QByteArrayView text, QString *error)
{
    QByteArray bytes;
    qsizetype pos = 0;
    skipBlanks(text, pos);
    if (onlyBlanksFrom(text, pos))
        return bytes;
    while (true) {
        if (pos + 2 > text.size() || hexDigitValue(text[pos]) < 0 || hexDigitValue(text[pos + 1]) < 0) {
            *error = QStringLiteral("hex data is not pairs of hex digits separated by commas");
            return std::nullopt;
        }
        bytes.append(char(hexDigitValue(text[pos]) * 16 + hexDigitValue(text[pos + 1])));
        pos += 2;
        skipBlanks(text, pos);
        // The remaining text may be blanks or a carriage return from a CRLF file.
        if (pos >= text.size() || onlyBlanksFrom(text, pos))
            return bytes;
        if (text[pos] != ',') {
            *error = QStringLiteral("hex data is not pairs of hex digits separated by commas");
            return std::nullopt;
        }
        ++pos;
        skipBlanks(text, pos);
    }
}

// "(N):" after "hex" or "str"; returns the type and moves `pos` past the colon.
std::optional<quint32> parseTypeSuffix(QByteArrayView line, qsizetype &pos)
{
    // "(7):" gives 7 and moves pos past the colon. The number is hex. On failure pos is left where
    // it was.
    if (pos >= line.size() || line[pos] != '(')
        return std::nullopt;
    const qsizetype close = line.indexOf(')', pos);
    if (close < 0 || close + 1 >= line.size() || line[close + 1] != ':')
        return std::nullopt;
    const auto type = parseHexNumber(line.sliced(pos + 1, close - pos - 1), 8);
    if (type)
        pos = close + 2;
    return type;
}

} // namespace

// Works on UTF-16 units, so a character outside the BMP becomes two \x escapes, one per surrogate.
QByteArray escape(QStringView text, QByteArrayView extra)
{
    QByteArray out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const bool hasNext = i + 1 < text.size();
        const char16_t next = hasNext ? text[i + 1].unicode() : 0;
        if (c > 127) {
            // The reader takes up to four hex digits, so padding is needed only when a hex digit
            // follows. "é1" becomes "\x00e91", while "éz" becomes "\xe9z".
            const bool padded = hasNext && next < 128 && isHexDigit(next);
            out += "\\x" + QByteArray::number(c, 16).rightJustified(padded ? 4 : 0, '0');
        } else if (c < ' ') {
            if (const char e = controlEscape(c)) {
                out += '\\';
                out += e;
            } else {
                // The same rule for octal, whose reader takes up to three digits. U+0001 before
                // "5" becomes "\0015", alone it becomes "\1", and a null becomes "\0".
                const bool padded = hasNext && next >= '0' && next <= '7';
                out += '\\' + QByteArray::number(c, 8).rightJustified(padded ? 3 : 0, '0');
            }
        } else {
            // `extra` holds what the surrounding delimiter needs: the quote for names and string
            // data, the brackets for key paths.
            if (c == '\\' || extra.contains(char(c)))
                out += '\\';
            out += char(c);
        }
    }
    return out;
}

namespace {

// A byte of 0x80 or more: the UTF-8 character it starts, else the byte read as Windows-1252.
void appendHighByte(QByteArrayView line, qsizetype &p, QString &text)
{
    // A valid UTF-8 sequence becomes one code point, which may be two UTF-16 units. Otherwise only
    // this one byte is taken as Windows-1252, so a file that mixes encodings still reads.
    char32_t cp = 0;
    if (const int len = decodeUtf8(line, p, cp)) {
        text += QString::fromUcs4(&cp, 1);
        p += len;
    } else {
        text += QChar(fileio::windows1252Char(uchar(line[p])));
        ++p;
    }
}

// The control character a letter escape names, as in C ("\n"); 0 for any other character.
char16_t letterEscape(char e)
{
    switch (e) {
    case 'a': return 7;
    case 'b': return 8;
    case 't': return 9;
    case 'n': return 10;
    case 'v': return 11;
    case 'f': return 12;
    case 'r': return 13;
    case 'e': return 27;
    default: return 0;
    }
}

// After "\x": up to four hex digits name one UTF-16 unit. False when there is none.
bool appendHexEscape(QByteArrayView line, qsizetype &p, QString &text)
{
    char16_t unit = 0;
    int digits = 0;
    // A fifth hex digit stays as plain text: "\x00e91" reads as U+00E9 followed by "1".
    while (digits < 4 && p < line.size() && hexDigitValue(line[p]) >= 0) {
        unit = char16_t(unit * 16 + hexDigitValue(line[p]));
        ++p;
        ++digits;
    }
    if (digits == 0)
        return false;
    text += QChar(unit);
    return true;
}

// After "\": up to three octal digits name one UTF-16 unit.
void appendOctalEscape(QByteArrayView line, qsizetype &p, QString &text)
{
    char16_t unit = 0;
    // The caller has seen at least one octal digit. Three digits reach at most 0777, which fits a
    // char16_t. "\101" gives "A".
    for (int digits = 0; digits < 3 && p < line.size() && line[p] >= '0' && line[p] <= '7'; ++digits, ++p)
        unit = char16_t(unit * 8 + (line[p] - '0'));
    text += QChar(unit);
}

// Any other character after "\" stands for itself (a multi-byte one taken whole); only the
// quote, the backslash and the brackets are expected there.
void appendEscapedCharacter(QByteArrayView line, qsizetype &p, Unescaped &r)
{
    // An unknown letter such as "\q" still gives "q", with a note. A byte of 0x80 or more after
    // the backslash takes the whole UTF-8 character it starts.
    const char e = line[p];
    if (e != '\\' && e != '"' && e != '[' && e != ']')
        r.note = QStringLiteral("unknown escape \\%1 read as %1").arg(QLatin1Char(e));
    if (uchar(e) >= 0x80) {
        appendHighByte(line, p, r.text);
    } else {
        r.text += QChar(e);
        ++p;
    }
}

// The escape whose backslash came just before p. False, with the error, when the text ends
// there or a \x escape has no digits.
bool appendEscape(QByteArrayView line, qsizetype &p, Unescaped &r)
{
    // p is just past the backslash here.
    if (p >= line.size()) {
        r.error = QStringLiteral("text ends inside an escape");
        return false;
    }
    const char e = line[p];
    // No letter escape maps to 0, so a 0 from letterEscape reliably means "not a letter escape".
    if (const char16_t control = letterEscape(e)) {
        r.text += QChar(control);
        ++p;
    } else if (e == 'x') {
        ++p;
        if (!appendHexEscape(line, p, r.text)) {
            r.error = QStringLiteral("\\x escape without hex digits");
            return false;
        }
    } else if (e >= '0' && e <= '7') {
        appendOctalEscape(line, p, r.text);
    } else {
        appendEscapedCharacter(line, p, r);
    }
    return true;
}

} // namespace

// On error r.error is set, r.text holds what was read so far, and pos is left unchanged. An
// escaped terminator such as \" stays in the text. The terminator is an ASCII byte, and
// appendHighByte consumes only bytes of 0x80 or more, so the terminator can never match inside a
// multi-byte character.
Unescaped unescape(QByteArrayView line, qsizetype &pos, char terminator)
{
    Unescaped r;
    qsizetype p = pos;
    while (true) {
        if (p >= line.size()) {
            r.error = QStringLiteral("text has no closing %1").arg(QLatin1Char(terminator));
            return r;
        }
        const auto c = uchar(line[p]);
        if (c == uchar(terminator))
            break;
        if (c >= 0x80) {
            appendHighByte(line, p, r.text);
        } else if (c != '\\') {
            r.text += QChar(c);
            ++p;
        } else if (!appendEscape(line, ++p, r)) {
            return r;
        }
    }
    pos = p + 1;
    return r;
}

// Components are joined by two backslash bytes, the escaped form of one separator.
// ["Software","Wine"] gives "Software\\Wine". parseKeyLine unescapes this and then splits on a
// single backslash.
QByteArray formatPath(const QStringList &path)
{
    QByteArray out;
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (i)
            out += "\\\\";
        out += escape(path[i], "[]");
    }
    return out;
}

std::optional<KeyLine> parseKeyLine(QByteArrayView line, QString *error)
{
    // Starts past the "[", which the caller has already matched.
    qsizetype pos = 1;
    Unescaped path = unescape(line, pos, ']');
    if (!path.error.isEmpty()) {
        *error = QStringLiteral("key line: ") + path.error;
        return std::nullopt;
    }
    KeyLine key;
    // "[]" gives an empty path, the hive's root. Any empty component among several is refused.
    if (!path.text.isEmpty()) {
        key.path = path.text.split(QLatin1Char('\\'));
        for (const QString &part : key.path) {
            if (part.isEmpty()) {
                *error = QStringLiteral("key path has an empty name");
                return std::nullopt;
            }
        }
    }
    skipBlanks(line, pos);
    qsizetype end = pos;
    while (end < line.size() && line[end] >= '0' && line[end] <= '9')
        ++end;
    if (end > pos) {
        bool ok = false;
        // toUInt fails past the quint32 range, for example on 4294967296. No digits at all leaves
        // seconds unset.
        const quint32 seconds = line.sliced(pos, end - pos).toUInt(&ok);
        if (!ok) {
            *error = QStringLiteral("key time is out of range");
            return std::nullopt;
        }
        key.seconds = seconds;
    }
    // Only blanks may follow the time, so "[A] 12x" is refused.
    if (!onlyBlanksFrom(line, end)) {
        *error = QStringLiteral("unexpected text after the key name");
        return std::nullopt;
    }
    return key;
}

QByteArray formatKeyLine(const QStringList &path, quint32 seconds)
{
    // ["Software","Wine"] with 1700000000 gives "[Software\\Wine] 1700000000\n".
    return '[' + formatPath(path) + "] " + QByteArray::number(seconds) + '\n';
}

std::optional<RegValue> parseValue(QByteArrayView line, QString *error, QString *note)
{
    qsizetype pos = 0;
    QString name;
    // "@" names the default value, which keeps an empty name.
    if (line.startsWith('@')) {
        pos = 1;
    } else if (line.startsWith('"')) {
        pos = 1;
        Unescaped n = unescape(line, pos, '"');
        if (!n.error.isEmpty()) {
            *error = QStringLiteral("value name: ") + n.error;
            return std::nullopt;
        }
        if (!n.note.isEmpty())
            *note = n.note;
        name = n.text;
    } else {
        *error = QStringLiteral("not a value line");
        return std::nullopt;
    }
    skipBlanks(line, pos);
    if (pos >= line.size() || line[pos] != '=') {
        *error = QStringLiteral("value has no \"=\"");
        return std::nullopt;
    }
    ++pos;
    skipBlanks(line, pos);
    const QByteArrayView rest = line.sliced(pos);
    auto readString = [&](quint32 type, qsizetype at) -> std::optional<RegValue> {
        if (at >= line.size() || line[at] != '"') {
            *error = QStringLiteral("string data does not start with a quote");
            return std::nullopt;
        }
        ++at;
        Unescaped data = unescape(line, at, '"');
        if (!data.error.isEmpty()) {
            *error = QStringLiteral("string data: ") + data.error;
            return std::nullopt;
        }
        if (!onlyBlanksFrom(line, at)) {
            *error = QStringLiteral("unexpected text after the closing quote");
            return std::nullopt;
        }
        if (!data.note.isEmpty())
            *note = data.note;
        return RegValue::fromString(name, data.text, type);
    };
    // The data forms are a quoted string (REG_SZ), str(N) with a quoted string of type N, dword:
    // with 1 to 8 hex digits, and hex: or hex(N): with bytes.
    if (rest.startsWith('"'))
        return readString(REG_SZ, pos);
    if (rest.startsWith("str")) {
        qsizetype at = pos + 3;
        const auto type = parseTypeSuffix(line, at);
        if (!type) {
            *error = QStringLiteral("malformed str(N): type");
            return std::nullopt;
        }
        return readString(*type, at);
    }
    if (rest.startsWith("dword:")) {
        // trimmed() drops blanks and a trailing carriage return, so "dword:0000ff\r" still reads.
        QByteArrayView digits = rest.sliced(6).trimmed();
        const auto number = parseHexNumber(digits, 8);
        if (!number) {
            *error = QStringLiteral("dword data is not 1 to 8 hex digits");
            return std::nullopt;
        }
        return RegValue::fromDWord(name, *number);
    }
    if (rest.startsWith("hex")) {
        qsizetype at = pos + 3;
        quint32 type = REG_BINARY;
        // Plain "hex:" means REG_BINARY; any other type must come as "(N):".
        if (at < line.size() && line[at] == ':') {
            ++at;
        } else {
            const auto t = parseTypeSuffix(line, at);
            if (!t) {
                *error = QStringLiteral("malformed hex(N): type");
                return std::nullopt;
            }
            type = *t;
        }
        const auto bytes = parseHexBytes(line.sliced(at), error);
        if (!bytes)
            return std::nullopt;
        return RegValue(name, type, *bytes);
    }
    *error = QStringLiteral("unknown value data form");
    return std::nullopt;
}

QByteArray formatValue(const RegValue &value)
{
    QByteArray out;
    if (value.name().isEmpty())
        out = "@=";
    else
        out = '"' + escape(value.name(), "\"") + "\"=";
    const QByteArray &data = value.data();
    const quint32 type = value.type();
    // Text is written only when the data is whole UTF-16LE units ending in a null unit. Any other
    // data of a string type falls through to "hex(N):", so no bytes are lost.
    if ((type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ) && data.size() >= 2 && data.size() % 2 == 0
        && data[data.size() - 1] == 0 && data[data.size() - 2] == 0) {
        if (type != REG_SZ)
            out += "str(" + QByteArray::number(type, 16) + "):";
        // Only the final null is dropped. The null separators of REG_MULTI_SZ pass through
        // escape() as "\0".
        const QString text = textFromUtf16le(data.first(data.size() - 2));
        return out + '"' + escape(text, "\"") + "\"\n";
    }
    if (type == REG_DWORD && data.size() == 4)
        return out + "dword:" + QByteArray::number(*value.toDWord(), 16).rightJustified(8, '0') + '\n';
    out += type == REG_BINARY ? QByteArray("hex:") : "hex(" + QByteArray::number(type, 16) + "):";
    // Wine breaks hex data after the comma that takes the line past 76 characters.
    qsizetype count = out.size();
    static const char digits[] = "0123456789abcdef";
    for (qsizetype i = 0; i < data.size(); ++i) {
        const auto b = uchar(data[i]);
        out += digits[b >> 4];
        out += digits[b & 15];
        count += 2;
        if (i + 1 < data.size()) {
            out += ',';
            if (++count > 76) {
                out += "\\\n  ";
                count = 2;
            }
        }
    }
    return out + '\n';
}

std::optional<quint64> parseTimeLine(QByteArrayView line)
{
    // The caller has matched "#time=" (6 bytes). Sixteen hex digits fill exactly 64 bits.
    QByteArrayView digits = line.sliced(6).trimmed();
    if (digits.isEmpty() || digits.size() > 16)
        return std::nullopt;
    quint64 n = 0;
    for (char c : digits) {
        const int d = hexDigitValue(c);
        if (d < 0)
            return std::nullopt;
        n = (n << 4) | quint64(d);
    }
    return n;
}

QByteArray formatTimeLine(quint64 filetime)
{
    const auto high = quint32(filetime >> 32);
    const auto low = quint32(filetime);
    // The high half is unpadded and the low half padded to 8, which drops only the leading zeros
    // of the whole value. 0x1d9f0000abcd gives "#time=1d9f0000abcd".
    return "#time=" + QByteArray::number(high, 16) + QByteArray::number(low, 16).rightJustified(8, '0') + '\n';
}

std::optional<QString> parseClassLine(QByteArrayView line, QString *error)
{
    // The caller has matched the "#class=" prefix.
    qsizetype pos = 7; // past #class=
    if (pos >= line.size() || line[pos] != '"') {
        *error = QStringLiteral("class name does not start with a quote");
        return std::nullopt;
    }
    ++pos;
    Unescaped text = unescape(line, pos, '"');
    if (!text.error.isEmpty()) {
        *error = QStringLiteral("class name: ") + text.error;
        return std::nullopt;
    }
    if (!onlyBlanksFrom(line, pos)) {
        *error = QStringLiteral("unexpected text after the class name");
        return std::nullopt;
    }
    return text.text;
}

QByteArray formatClassLine(const QString &className)
{
    return "#class=\"" + escape(className, "\"") + "\"\n";
}

quint64 filetimeNow()
{
    constexpr quint64 kUnixEpochAsFiletime = 116444736000000000ULL;
    // Milliseconds times 10000 give 100 ns steps, so the result is precise to 1 ms. The constant
    // is the 1601-to-1970 offset in those steps.
    return quint64(QDateTime::currentMSecsSinceEpoch()) * 10000ULL + kUnixEpochAsFiletime;
}

quint32 unixSecondsFromFiletime(quint64 filetime)
{
    constexpr quint64 kUnixEpochAsFiletime = 116444736000000000ULL;
    // Times before 1970 give 0. The division drops any fraction of a second.
    if (filetime < kUnixEpochAsFiletime)
        return 0;
    return quint32((filetime - kUnixEpochAsFiletime) / 10000000ULL);
}

bool continues(QByteArrayView line)
{
    // A carriage return from a CRLF file is ignored when looking for the backslash.
    if (line.endsWith('\r'))
        line.chop(1);
    return line.endsWith('\\');
}

QByteArray joinContinuation(const QList<QByteArrayView> &lines)
{
    QByteArray joined;
    // "\"a\"=hex:01,02,\\" followed by "  03" gives "\"a\"=hex:01,02,03". The first line keeps its
    // leading blanks. The last line keeps any backslash it ends in.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArrayView part = lines[i];
        if (part.endsWith('\r'))
            part.chop(1);
        if (i + 1 < lines.size() && part.endsWith('\\'))
            part.chop(1);
        if (i > 0) {
            qsizetype lead = 0;
            skipBlanks(part, lead);
            part = part.sliced(lead);
        }
        joined += part;
    }
    return joined;
}

} // namespace hiveformat

} // namespace registry
