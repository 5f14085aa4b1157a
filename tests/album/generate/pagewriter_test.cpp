/*
 * Checks the page writer's escaping and its filling of printf-style placeholders, the naming
 * helpers for relative paths and numbered index pages, and how labels are shortened on index
 * pages. Each escape case gives one input with the bytes expected in page text, in an attribute
 * and in a URL.
 */
#include "album/generate/indexpagewriter.h"
#include "album/generate/pagenames.h"
#include "album/generate/pagewriter.h"

#include <gtest/gtest.h>

using namespace generate;

namespace {

struct EscapeCase
{
    const char *name;
    QString input;
    QByteArray text, attribute, url;
};

// Text keeps HTML markup and quotes as they are; attributes turn quotes into entities; non-ASCII
// becomes decimal references in both (é is &#233;, U+1F600 is &#128512;) and UTF-8 percent escapes
// in a URL, where slashes, dots, dashes and underscores stay.
TEST(PageWriter, EscapesEachValueForWhereItLands)
{
    const EscapeCase cases[] = {
        {"plain", QStringLiteral("Beach"), "Beach", "Beach", "Beach"},
        {"quotes", QStringLiteral("Tom's \"big\" day"), "Tom's \"big\" day", "Tom&#39;s &quot;big&quot; day",
         "Tom%27s%20%22big%22%20day"},
        {"html stays html in text", QStringLiteral("<b>bold</b> & co"), "<b>bold</b> & co", "<b>bold</b> & co",
         "%3Cb%3Ebold%3C/b%3E%20%26%20co"},
        {"non-ascii", QStringLiteral("Caf\u00e9 \U0001F600"), "Caf&#233; &#128512;", "Caf&#233; &#128512;",
         "Caf%C3%A9%20%F0%9F%98%80"},
        {"url breakers", QStringLiteral("a#1%?.jpg"), "a#1%?.jpg", "a#1%?.jpg", "a%231%25%3F.jpg"},
        {"folders kept", QStringLiteral("../pics/x_y-z.htm"), "../pics/x_y-z.htm", "../pics/x_y-z.htm",
         "../pics/x_y-z.htm"},
    };
    for (const EscapeCase &c : cases) {
        SCOPED_TRACE(c.name);
        PageWriter page;
        // The bar between the three values shows where each escaped form starts and ends.
        page.write("%s|%s|%s", {PageWriter::text(c.input), PageWriter::attribute(c.input), PageWriter::url(c.input)});
        EXPECT_EQ(page.bytes(), c.text + '|' + c.attribute + '|' + c.url);
    }
}

TEST(PageWriter, FillsPlaceholdersInOrderAndWritesColoursAsRgb)
{
    PageWriter page;
    // The colour 0x00336699 comes out as #996633, its low byte first. The trailing 100% is kept as
    // written, because it has no placeholder after it.
    page.write("<TD WIDTH=%d BGCOLOR='#%02x%02x%02x'>%s</TD>\r\n100%",
               {PageWriter::number(95), PageWriter::color(0x00336699), PageWriter::text(QStringLiteral("x"))});
    EXPECT_EQ(page.bytes(), QByteArray("<TD WIDTH=95 BGCOLOR='#996633'>x</TD>\r\n100%"));
}

TEST(PageNames, RelativeNamesClimbAndDescend)
{
    // An empty path stays empty, and a path with a scheme such as http is returned unchanged.
    EXPECT_EQ(RelativePath(QStringLiteral("/a/out/x.jpg"), QStringLiteral("/a/out/")), QStringLiteral("x.jpg"));
    EXPECT_EQ(RelativePath(QStringLiteral("/a/pics/x.jpg"), QStringLiteral("/a/out/")),
              QStringLiteral("../pics/x.jpg"));
    EXPECT_EQ(RelativePath(QStringLiteral("/a/out/sub/x.jpg"), QStringLiteral("/a/out/")), QStringLiteral("sub/x.jpg"));
    EXPECT_EQ(RelativePath(QString(), QStringLiteral("/a/out/")), QString());
    EXPECT_EQ(RelativePath(QStringLiteral("http://x/y.css"), QStringLiteral("/a/out/")),
              QStringLiteral("http://x/y.css"));
}

TEST(PageNames, LaterIndexPagesAndPicturesAreNumbered)
{
    // The page number goes just before the given extension.
    EXPECT_EQ(NumberedName(QStringLiteral("/o/myalbum.htm"), 2, ".htm"), QStringLiteral("/o/myalbum2.htm"));
    EXPECT_EQ(NumberedName(QStringLiteral("/o/myalbum_thumb.jpg"), 3, ".jpg"), QStringLiteral("/o/myalbum_thumb3.jpg"));
}

TEST(IndexPageWriter, LabelsKeepFifteenCharactersPerWord)
{
    // Underscores and dashes become spaces, and a long word is cut, as the 20 letters cut to 15 in
    // the second case show.
    EXPECT_EQ(ShortenedLabel(QStringLiteral("Summer_holiday-at the-seaside_2004")),
              QStringLiteral("Summer holiday at the seaside 2004"));
    EXPECT_EQ(ShortenedLabel(QStringLiteral("Abcdefghijklmnopqrst")), QStringLiteral("Abcdefghijklmno"));
    EXPECT_EQ(ShortenedLabel(QStringLiteral("ab_Abcdefghijklmnopqrst")), QStringLiteral("ab Abcdefghijklmn"));
}

} // namespace
