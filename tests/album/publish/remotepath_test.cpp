/*
 * Checks three remote-path helpers on fixed cases. JoinRemoteDir joins a base and a folder with
 * exactly one slash between them. JoinRemotePath joins a host and a path, leaving backslashes
 * inside the path alone. NormalRemoteFolder writes every spelling of a folder in one form.
 */
#include "album/publish/remotepath.h"

#include <gtest/gtest.h>

using publish::JoinRemoteDir;
using publish::JoinRemotePath;
using publish::NormalRemoteFolder;

TEST(RemotePath, JoinRemoteDirPutsOneSlashBetween)
{
    struct Case
    {
        const char *base, *folder, *joined;
    };
    // Traced: "/public_html/" plus "\pics" gives "/public_html/pics", because the base's trailing
    // slash and the folder's leading backslash merge into one slash. An empty base still yields a
    // leading "/", and a trailing slash on either side survives.
    for (const Case &c : {Case{"/", "MyAlbum", "/MyAlbum"}, Case{"/public_html/", "\\pics", "/public_html/pics"},
                          Case{"", "", "/"}, Case{"/public_html", "", "/public_html/"},
                          Case{"/", "/MyAlbum/", "/MyAlbum/"}, Case{"", "MyAlbum", "/MyAlbum"}})
        EXPECT_EQ(JoinRemoteDir(QString::fromLatin1(c.base), QString::fromLatin1(c.folder)),
                  QString::fromLatin1(c.joined))
            << c.base << " + " << c.folder;
}

TEST(RemotePath, JoinRemotePathKeepsBackslashes)
{
    EXPECT_EQ(JoinRemotePath(QStringLiteral("www.site.example/"), QStringLiteral("/~user/a.htm")),
              QStringLiteral("www.site.example/~user/a.htm"));
    EXPECT_EQ(JoinRemotePath(QStringLiteral("ftp.site.example"), QStringLiteral("public\\x")),
              QStringLiteral("ftp.site.example/public\\x"));
    EXPECT_EQ(JoinRemotePath(QString(), QStringLiteral("a")), QStringLiteral("/a"));
}

TEST(RemotePath, NormalRemoteFolderWritesEverySpellingOfAFolderOneWay)
{
    // Empty, "." and ".." steps all fold away, and a ".." above the root stops there, so
    // "/a/../../key" still gives "/key".
    for (const char *spelling :
         {"/key", "key", "key/", "key//", "//key", "./key", "/./key/.", "x/../key", "\\key\\", "/a/../../key"})
        EXPECT_EQ(NormalRemoteFolder(QString::fromLatin1(spelling)), QStringLiteral("/key")) << spelling;
    EXPECT_EQ(NormalRemoteFolder(QStringLiteral("/home/alice//My Album/")), QStringLiteral("/home/alice/My Album"));
    for (const char *root : {"", "/", "//", ".", "x/.."})
        EXPECT_EQ(NormalRemoteFolder(QString::fromLatin1(root)), QStringLiteral("/")) << root;
}
