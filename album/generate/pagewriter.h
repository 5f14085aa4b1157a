#pragma once

#include "album/document/programvalues.h"

#include <QByteArray>
#include <QString>

#include <initializer_list>

namespace generate {

// One value placed into a page pattern, already in its page form. Made only by
// the PageWriter factories below, so no text reaches a page unescaped.
class PageValue
{
public:
    const QByteArray &bytes() const { return m_bytes; }

private:
    friend class PageWriter;
    explicit PageValue(QByteArray bytes) : m_bytes(std::move(bytes)) {}
    QByteArray m_bytes;
};

// Builds one generated page as bytes, which the run writes into the output
// folder (PageContext::savePage). It knows the page rules:
// patterns are the page texts exactly as given (ASCII, "\r\n" line ends), and
// every value goes in through the factory that fits where it lands:
// - text(): element text stays as it is (HTML in descriptions keeps working);
//   characters outside ASCII become numeric character references, since the
//   pages declare no character set;
// - attribute(): the same, and both quote characters escaped, so a caption
//   with a quote cannot end its attribute early;
// - url(): a name relative to the output folder, with "%", "#", "?", blanks,
//   quotes and non-ASCII bytes percent-encoded, so such a file name still
//   names its file;
// - scriptUrl(): a user's web address inside a quoted script string.
class PageWriter
{
public:
    // Appends pattern with each placeholder replaced by the next value. The
    // placeholders are "%s", "%d" and "%02x%02x%02x" (one colour value).
    void write(const char *pattern, std::initializer_list<PageValue> values = {});

    // "<!-- Generated with Pixoria - <address> !-->\r\n\r\n".
    void writeComment();
    // The HTML 4.01 Strict document type line, without its line end.
    void writeDoctype();

    static PageValue text(const QString &text);
    static PageValue attribute(const QString &text);
    static PageValue url(const QString &relativeName);
    static PageValue scriptUrl(const QString &address);
    static PageValue number(int value);
    // A 0x00BBGGRR colour as lower-case "rrggbb".
    static PageValue color(document::AlbumColor color);
    // Page text of our own making, written as it stands (ASCII only).
    static PageValue literal(const char *text);

    const QByteArray &bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

} // namespace generate
