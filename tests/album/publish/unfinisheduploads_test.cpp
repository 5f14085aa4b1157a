#include "album/publish/unfinisheduploads.h"

#include <gtest/gtest.h>

using publish::UnfinishedUploads;

namespace {

// One server is one key, however its host was written: host names in any
// case, the port written or left to its default.
TEST(UnfinishedUploads, FolderKeyWritesEverySpellingOfAServerOneWay)
{
    const QString key = UnfinishedUploads::FolderKey(QStringLiteral("alice"), QStringLiteral("ftp.example.org"),
                                                     QStringLiteral("/MyAlbum"));
    EXPECT_EQ(key, QStringLiteral("alice@ftp.example.org:21/MyAlbum"));
    for (const char *host : {"FTP.Example.ORG", "ftp.example.org:21", " Ftp.Example.Org:21 "})
        EXPECT_EQ(UnfinishedUploads::FolderKey(QStringLiteral("alice"), QString::fromLatin1(host),
                                               QStringLiteral("/MyAlbum")),
                  key)
            << host;
    EXPECT_EQ(UnfinishedUploads::FolderKey(QStringLiteral("alice"), QStringLiteral("[2001:DB8::1]:2121"),
                                           QStringLiteral("/MyAlbum")),
              QStringLiteral("alice@[2001:db8::1]:2121/MyAlbum"));
    // The user and the folder keep their case: servers tell them apart.
    EXPECT_NE(UnfinishedUploads::FolderKey(QStringLiteral("Alice"), QStringLiteral("ftp.example.org"),
                                           QStringLiteral("/MyAlbum")),
              key);
    EXPECT_NE(UnfinishedUploads::FolderKey(QStringLiteral("alice"), QStringLiteral("ftp.example.org"),
                                           QStringLiteral("/myalbum")),
              key);
}

} // namespace
