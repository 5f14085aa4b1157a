#include "platform/ini/initext.h"

#include <QStringDecoder>

namespace ini {

namespace {

bool isAscii(QByteArrayView bytes)
{
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// Each line is decoded on its own; a byte-order mark is dropped only at the start of the file
// (by the reader), so a U+FEFF that begins a line is part of its text.
constexpr auto utf8LineFlags = QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom;

qsizetype utf8Width(char32_t codePoint)
{
    if (codePoint < 0x80)
        return 1;
    if (codePoint < 0x800)
        return 2;
    if (codePoint < 0x10000)
        return 3;
    return 4;
}

} // namespace

bool isValidUtf8(QByteArrayView bytes)
{
    if (isAscii(bytes))
        return true;
    QStringDecoder decoder(QStringDecoder::Utf8, utf8LineFlags);
    QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

QString decodeIniLine(QByteArrayView bytes)
{
    if (isAscii(bytes))
        return QString::fromLatin1(bytes);
    QStringDecoder decoder(QStringDecoder::Utf8, utf8LineFlags);
    QString text = decoder.decode(bytes);
    if (!decoder.hasError())
        return text;
    return fromWindows1252(bytes);
}

qsizetype utf8Length(const QString &text)
{
    return text.toUtf8().size();
}

QString cutToUtf8Bytes(const QString &text, qsizetype maxBytes)
{
    if (text.size() * 3 <= maxBytes)
        return text;
    qsizetype bytes = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        char32_t c = text.at(i).unicode();
        qsizetype units = 1;
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            units = 2;
        }
        const qsizetype width = utf8Width(c);
        if (bytes + width > maxBytes)
            break;
        bytes += width;
        i += units;
    }
    return text.left(i);
}

} // namespace ini
