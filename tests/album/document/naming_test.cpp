/*
 * Table-driven tests of the photo naming functions. WebFileName applies the underscore and
 * lowercase options, and WebImageName gives some names a .jpg extension. ThumbnailFileName and
 * PhotoPageFileName build names in the output folder from a short extension tag and the base name.
 * LastDotPos and withSlash are checked on their own.
 */
#include "album/document/naming.h"

#include <gtest/gtest.h>

using namespace document;

namespace {

// Selects which naming function apply() calls for an example.
enum class Op { Web, Image, Thumb, Page };

struct Example
{
    Op op;
    NamingOptions options;
    const char *input;
    const char *expected;
};

// As the examples show, the first flag turns spaces and other characters into underscores and the
// second lowercases ASCII letters.
constexpr NamingOptions both{true, true};
constexpr NamingOptions underscoreOnly{true, false};
constexpr NamingOptions none{false, false};

// Worked cases: with both flags, "Beach & Sun.JPG" becomes "beach___sun.jpg", each of space, & and
// space giving one underscore. Folder parts are lowercased but keep their spaces. ".TIF" and no
// extension get ".jpg", while ".JPEG" and ".bmp" stay. The tag before a thumbnail or page name is
// the extension's first three letters, so JPEG gives "jpe".
const Example examples[] = {
    {Op::Web, both, "Beach & Sun.JPG", "beach___sun.jpg"},
    {Op::Web, both, "/My Photos/Beach Day.JPG", "/my photos/beach_day.jpg"},
    {Op::Web, underscoreOnly, "Beach & Sun.JPG", "Beach___Sun.JPG"},
    {Op::Web, none, "/My Photos/Beach & Day.JPG", "/My Photos/Beach & Day.JPG"},
    {Op::Image, none, "Scan 01.TIF", "Scan 01.jpg"},
    {Op::Image, none, "Holiday.JPEG", "Holiday.JPEG"},
    {Op::Image, none, "picture", "picture.jpg"},
    {Op::Image, none, "old.png.bmp", "old.png.bmp"},
    {Op::Image, none, "/my.dir/picture", "/my.dir/picture.jpg"},
    {Op::Thumb, underscoreOnly, "/pics/Beach Day.JPEG", "/albums/trip/thumb_jpe_Beach_Day.jpg"},
    {Op::Thumb, underscoreOnly, "/pics/scan.tif", "/albums/trip/thumb_tif_scan.jpg"},
    {Op::Page, underscoreOnly, "/pics/Beach Day.JPEG", "/albums/trip/jpe_Beach Day.htm"},
    {Op::Thumb, none, "/pics/a.b.c.jpg", "/albums/trip/thumb_jpg_a.b.c.jpg"},
    // A name without "." is named as one with an empty extension, in the
    // output folder, so a thumbnail never lands on the photo itself.
    {Op::Thumb, none, "/pics.d/scan", "/albums/trip/thumb__scan.jpg"},
    {Op::Page, none, "/pics.d/scan", "/albums/trip/_scan.htm"},
    {Op::Thumb, none, "/pics/a.j", "/albums/trip/thumb_j_a.jpg"},
};

QString apply(const Example &e, const QString &outputFolder)
{
    const QString in = QString::fromUtf8(e.input);
    switch (e.op) {
    case Op::Web: return WebFileName(in, e.options);
    case Op::Image: return WebImageName(in);
    case Op::Thumb: return ThumbnailFileName(in, outputFolder, e.options);
    case Op::Page: return PhotoPageFileName(in, outputFolder);
    }
    // Reached only when op holds a value outside the enum; the name is then empty.
    return {};
}

TEST(Naming, WorkedExamples)
{
    for (const Example &e : examples)
        EXPECT_EQ(apply(e, QStringLiteral("/albums/trip/")), QString::fromUtf8(e.expected)) << e.input;
}

TEST(Naming, OutputFolderWithoutSlashGetsExactlyOne)
{
    // A folder given without its closing slash gets exactly one, and one given with it is not
    // doubled.
    EXPECT_EQ(ThumbnailFileName(QStringLiteral("/p/x.jpg"), QStringLiteral("/out"), {}),
              QStringLiteral("/out/thumb_jpg_x.jpg"));
    EXPECT_EQ(PhotoPageFileName(QStringLiteral("/p/x.jpg"), QStringLiteral("/out/")), QStringLiteral("/out/jpg_x.htm"));
}

TEST(Naming, LastDotPosIsOneBasedAndSeesFolders)
{
    // Counting starts at 1 and dots in folder names count: "/a.b/name" has its dot at index 2,
    // reported as 3; no dot gives -1.
    EXPECT_EQ(LastDotPos(QStringLiteral("/a.b/name")), 3);
    EXPECT_EQ(LastDotPos(QStringLiteral("name")), -1);
}

TEST(Naming, LowerCaseTouchesAsciiOnly)
{
    EXPECT_EQ(WebFileName(QStringLiteral("ÉTÉ.JPG"), {false, true}), QStringLiteral("ÉtÉ.jpg"));
}

} // namespace

TEST(Naming, WithSlashEndsAFolderOnceAndLeavesAnEmptyOneEmpty)
{
    EXPECT_EQ(withSlash(QStringLiteral("/home/ann/album")), QStringLiteral("/home/ann/album/"));
    EXPECT_EQ(withSlash(QStringLiteral("/home/ann/album/")), QStringLiteral("/home/ann/album/"));
    // An empty folder stays empty rather than becoming a bare "/".
    EXPECT_EQ(withSlash(QString()), QString());
}
