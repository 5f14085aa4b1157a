/*
 * Writes a tiny album to disk and fills UploadSettings to send it. smallAlbum creates, in the
 * given folder, one photo of a chosen size, its page, its thumbnail, one index page and six
 * navigation pictures. It then points the settings at those files and at the test FTP account,
 * uploading into MyAlbum under the server's root. randomBytes supplies repeatable file contents.
 */
#include "smallalbum.h"

#include "ftpservers.h"
#include "tests/support/testfiles.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace ftptest;
using testsupport::writeBytes;

QByteArray randomBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(7);
    // The fixed seed 7 makes each call produce the same sequence of 32-bit words. fillRange writes
    // size / 4 of them, for example 1250 words for the default 5000-byte photo.
    generator.fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
    return bytes;
}

publish::UploadSettings smallAlbum(const QString &folder, const QString &host, qsizetype photoSize)
{
    publish::UploadSettings s;
    s.FTPHost = host;
    s.FTPUser = Account().user;
    s.FTPPassword = Account().password;
    s.FTPHomeDirectory = QStringLiteral("/");
    s.UploadDirectory = QStringLiteral("MyAlbum");
    s.OutputFolder = folder;
    s.Naming.underscore = true;
    s.Now = QStringLiteral("now");
    // folder is joined by plain concatenation, so it must end with a separator, as every caller's
    // "/out/" or "/" does.
    s.Photos = {{folder + QStringLiteral("big.jpg"), {}}};
    EXPECT_TRUE(writeBytes(folder + QStringLiteral("big.jpg"), randomBytes(photoSize)));
    EXPECT_TRUE(writeBytes(folder + QStringLiteral("jpg_big.htm"), "<html></html>\r\n"));
    EXPECT_TRUE(writeBytes(folder + QStringLiteral("thumb_jpg_big.jpg"), randomBytes(500)));
    s.IndexPageList = {folder + QStringLiteral("myalbum.htm")};
    EXPECT_TRUE(writeBytes(s.IndexPageList[0], "<html></html>\r\n"));
    // Each pair ties a settings field to the stem of its file name, so one loop both sets the path
    // and writes 100 random bytes there; for example "home" becomes folder + "navhome.gif".
    for (auto [nav, name] : {std::pair{&s.NavHomeImage, "home"},
                             {&s.NavFirstImage, "first"},
                             {&s.NavPrevImage, "prev"},
                             {&s.NavNextImage, "next"},
                             {&s.NavLastImage, "last"},
                             {&s.SpeakerImage, "speaker"}}) {
        *nav = folder + QStringLiteral("nav%1.gif").arg(QLatin1String(name));
        EXPECT_TRUE(writeBytes(*nav, randomBytes(100)));
    }
    return s;
}
