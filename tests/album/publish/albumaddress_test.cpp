#include "album/publish/albumaddress.h"

#include <gtest/gtest.h>

#include <ostream>

using document::NamingOptions;

namespace {

struct AddressCase
{
    const char *ftpHost, *ftpHome, *webAddress, *httpHome, *folder, *page;
    NamingOptions naming;
    const char *location; // the step-5 upload location
    const char *address;  // what View Album opens
};

// Lets gtest name a failing row by its web fields instead of dumping raw struct bytes.
std::ostream &operator<<(std::ostream &out, const AddressCase &c)
{
    return out << c.webAddress << " | " << c.httpHome << " | " << c.folder << " | " << c.page;
}

class AlbumAddressTest : public ::testing::TestWithParam<AddressCase>
{
};

TEST_P(AlbumAddressTest, LocationAndAddress)
{
    const AddressCase &c = GetParam();
    // Expected strings show the FTP home followed by a slash: "/" adds one slash, while
    // "/public_html" becomes "/public_html/" before the separator and the folder.
    EXPECT_EQ(publish::UploadLocation(QString::fromLatin1(c.ftpHost), QString::fromLatin1(c.ftpHome),
                                      QLatin1String(publish::UploadLocationSeparator), QString::fromLatin1(c.folder)),
              QString::fromLatin1(c.location));
    // The "/out/" directory of the page is dropped and only its file name is appended; an empty
    // page leaves the folder's address ending in a slash.
    EXPECT_EQ(publish::AlbumAddress(QString::fromLatin1(c.webAddress), QString::fromLatin1(c.httpHome),
                                    QString::fromLatin1(c.folder), QString::fromLatin1(c.page), c.naming),
              QString::fromLatin1(c.address));
}

// Table rows show the second flag lower-casing the page name only (the folder keeps "MyAlbum"),
// and the first turning blanks in the folder into underscores.
constexpr NamingOptions Plain{false, false};
constexpr NamingOptions Lower{false, true};
constexpr NamingOptions Underscore{true, false};

INSTANTIATE_TEST_SUITE_P(
    Table, AlbumAddressTest,
    ::testing::Values(
        // Home folder "/": host, "/", the separator, the folder.
        AddressCase{"ftp.site.example", "/", "www.site.example", "", "MyAlbum", "/out/myalbum.htm", Plain,
                    "ftp.site.example/  ...  /MyAlbum", "http://www.site.example/MyAlbum/myalbum.htm"},
        // A trailing slash goes, a scheme already there stays alone.
        AddressCase{"ftp.site.example", "/public_html", "http://www.site.example/", "", "MyAlbum", "/out/index.htm",
                    Plain, "ftp.site.example/public_html/  ...  /MyAlbum", "http://www.site.example/MyAlbum/index.htm"},
        // Web home ~user, frames page lower-cased.
        AddressCase{"ftp.site.example", "/", "www.site.example", "~user", "MyAlbum", "/out/MyAlbum_Frame.htm", Lower,
                    "ftp.site.example/  ...  /MyAlbum", "http://www.site.example/~user/MyAlbum/myalbum_frame.htm"},
        // A frames album before any generation: the folder's address.
        AddressCase{"ftp.site.example", "/", "www.site.example", "", "MyAlbum", "", Plain,
                    "ftp.site.example/  ...  /MyAlbum", "http://www.site.example/MyAlbum/"},
        // A blank in the folder under the underscore rule.
        AddressCase{"ftp.site.example", "/", "www.site.example", "", "Sea Album", "/out/index.htm", Underscore,
                    "ftp.site.example/  ...  /Sea Album", "http://www.site.example/Sea_Album/index.htm"},
        // "http" inside a host name is no scheme.
        AddressCase{"ftp.myhttpserver.example", "/", "myhttpserver.example", "", "MyAlbum", "/out/index.htm", Plain,
                    "ftp.myhttpserver.example/  ...  /MyAlbum", "http://myhttpserver.example/MyAlbum/index.htm"},
        AddressCase{"ftp.site.example", "/", "HTTPS://secure.site.example", "", "MyAlbum", "/out/index.htm", Plain,
                    "ftp.site.example/  ...  /MyAlbum", "HTTPS://secure.site.example/MyAlbum/index.htm"}));

TEST(AlbumAddress, WebPathOfAFolderWithBackslashesAndOnlyWebSchemesOpen)
{
    // A trailing backslash on the folder is dropped and a leading slash added, giving
    // "/pics/a.htm".
    EXPECT_EQ(publish::AlbumWebPath(QStringLiteral("/out/a.htm"), QStringLiteral("pics\\"), Plain),
              QStringLiteral("/pics/a.htm"));
    // With no folder, only the page's file name remains, with no leading slash.
    EXPECT_EQ(publish::AlbumWebPath(QStringLiteral("/out/a.htm"), QString(), Plain), QStringLiteral("a.htm"));
    // The scheme test ignores case, and of the schemes shown here only http and https are
    // accepted.
    EXPECT_TRUE(publish::IsWebAddress(QStringLiteral("http://www.site.example/")));
    EXPECT_TRUE(publish::IsWebAddress(QStringLiteral("HTTPS://www.site.example/")));
    EXPECT_FALSE(publish::IsWebAddress(QStringLiteral("file:///etc/passwd")));
    EXPECT_FALSE(publish::IsWebAddress(QStringLiteral("ftp://ftp.site.example/")));
}

} // namespace
