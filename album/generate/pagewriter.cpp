/*
 * Builds page bytes by copying pattern text and splicing in PageValues, which the factories here
 * escape for where they land. Text and attributes turn non-ASCII characters into numeric
 * references. URLs percent-encode UTF-8 bytes outside a kept set, and colours become hex.
 */
#include "album/generate/pagewriter.h"

#include "album/generate/generatesettings.h"

#include <cstdio>
#include <cstring>
#include <exception>

using namespace document;

namespace generate {

namespace {

void appendReference(QByteArray &out, char32_t code)
{
    out += "&#";
    out += QByteArray::number(quint32(code));
    out += ';';
}

// ASCII stays as it is; every other character becomes "&#N;". quotes: also
// escape the two quote characters.
QByteArray referenced(const QString &text, bool quotes)
{
    QByteArray out;
    out.reserve(text.size());
    // Decoding to UCS-4 gives one reference per character, so U+1F600 becomes '&#128512;' rather
    // than two surrogate halves.
    for (char32_t code : text.toUcs4()) {
        if (code >= 0x80)
            appendReference(out, code);
        else if (quotes && code == U'"')
            out += "&quot;";
        else if (quotes && code == U'\'')
            out += "&#39;";
        else
            out += char(code);
    }
    return out;
}

bool keptInPath(unsigned char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    // strchr also matches the string's terminating NUL, hence the extra test that keeps byte 0
    // encoded.
    return std::strchr("-_.~/!$()*+,;=@", c) != nullptr && c != '\0';
}

} // namespace

void PageWriter::write(const char *pattern, std::initializer_list<PageValue> values)
{
    static constexpr char colourPlaceholder[] = "%02x%02x%02x";
    auto next = values.begin();
    for (const char *p = pattern; *p; ++p) {
        // Once the values run out, any further '%' is copied as plain text.
        if (*p == '%' && next != values.end()) {
            if (std::strncmp(p, colourPlaceholder, sizeof colourPlaceholder - 1) == 0) {
                m_bytes += (next++)->bytes();
                // p ends on the placeholder's last character, and the loop's increment moves past
                // it, so one value covers all twelve characters.
                p += sizeof colourPlaceholder - 2;
                continue;
            }
            if (p[1] == 's' || p[1] == 'd') {
                m_bytes += (next++)->bytes();
                ++p;
                continue;
            }
        }
        m_bytes += *p;
    }
    // Every value must be used; only builds with assertions enabled check this.
    Q_ASSERT(next == values.end());
}

void PageWriter::writeComment()
{
    write("<!-- Generated with Pixoria - %s !-->\r\n\r\n", {literal(ProductWebAddress)});
}

void PageWriter::writeDoctype()
{
    m_bytes += "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\" \"http://www.w3.org/TR/html4/strict.dtd\">";
}

PageValue PageWriter::text(const QString &text)
{
    return PageValue(referenced(text, false));
}

PageValue PageWriter::attribute(const QString &text)
{
    return PageValue(referenced(text, true));
}

PageValue PageWriter::url(const QString &relativeName)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = relativeName.toUtf8();
    QByteArray out;
    out.reserve(utf8.size());
    for (char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        // For example, a blank becomes '%20', and 'é', UTF-8 C3 A9, becomes '%C3%A9'.
        if (keptInPath(c)) {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return PageValue(out);
}

PageValue PageWriter::scriptUrl(const QString &address)
{
    QString safe = address;
    // Backslash and both quotes are percent-encoded first, so none of them can end or escape the
    // script string. The rest is referenced as in an attribute.
    safe.replace(QLatin1Char('\\'), QLatin1String("%5C"));
    safe.replace(QLatin1Char('\''), QLatin1String("%27"));
    safe.replace(QLatin1Char('"'), QLatin1String("%22"));
    return PageValue(referenced(safe, true));
}

PageValue PageWriter::number(int value)
{
    return PageValue(QByteArray::number(value));
}

PageValue PageWriter::color(AlbumColor color)
{
    const auto c = quint32(color);
    char buffer[8];
    // The low byte is red, so 0x00336699 gives '996633'. The eight-byte buffer holds the six
    // digits and the terminator.
    std::snprintf(buffer, sizeof buffer, "%02x%02x%02x", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    return PageValue(QByteArray(buffer));
}

PageValue PageWriter::literal(const char *text)
{
    return PageValue(QByteArray(text));
}

} // namespace generate
