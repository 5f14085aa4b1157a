/*
 * Turns bytes into text as Windows-1252: one lookup gives each byte its character, and the
 * whole-buffer decoder uses it whenever the bytes are not valid UTF-8.
 */
#include "platform/fileio/windows1252.h"

namespace fileio {
namespace {

// Windows-1252 0x80..0x9F; the rest of the upper half is Latin-1.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

char16_t windows1252Char(uchar byte)
{
    // Only 0x80..0x9F go through the table, so byte 0x85 reads entry 5; every other byte keeps its
    // own value.
    return byte >= 0x80 && byte < 0xA0 ? kCp1252High[byte - 0x80] : char16_t(byte);
}

QString fromWindows1252(QByteArrayView bytes)
{
    QString text;
    // Sized once because each byte yields exactly one UTF-16 unit, which keeps out[i] in range.
    text.resize(bytes.size());
    QChar *out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = QChar(windows1252Char(static_cast<uchar>(bytes[i])));
    return text;
}

QString decodeUtf8OrWindows1252(QByteArrayView bytes)
{
    if (bytes.isValidUtf8())
        return QString::fromUtf8(bytes);
    return fromWindows1252(bytes);
}

} // namespace fileio
