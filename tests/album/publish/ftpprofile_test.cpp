#include "album/publish/ftpprofile.h"

#include "album/document/programsettings.h"
#include "album/document/programvalues.h"
#include "platform/core/error.h"
#include "tests/support/testfiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace core;
using namespace document;
using namespace publish;
using testsupport::readBytes;

namespace {

int modeOf(const QString &path)
{
    struct stat st
    {
    };
    ::stat(QFile::encodeName(path).constData(), &st);
    return int(st.st_mode & 0777);
}

TEST(FtpProfile, MissingFileGivesTheDefaults)
{
    ProgramValues values;
    values.FTPPassword = QStringLiteral("old");
    ReadFTPProfile(QStringLiteral("/nonexistent/profiles/none.prf"), values);
    EXPECT_EQ(values.FTPHost, QLatin1String(PlaceholderFtpHost));
    EXPECT_EQ(values.WebAddress, QLatin1String(PlaceholderWebHost));
    EXPECT_TRUE(values.FTPHost.endsWith(QLatin1String(".example")));
    EXPECT_EQ(values.FTPHomeDirectory, QStringLiteral("/"));
    EXPECT_TRUE(values.FTPUser.isEmpty());
    EXPECT_TRUE(values.FTPPassword.isEmpty());
    EXPECT_TRUE(values.HTTPHomeDirectory.isEmpty());
}

TEST(FtpProfile, WrittenInOrderScrambledAndPrivate)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/site.prf");
    const FtpProfile profile{
        QStringLiteral("ftp.site.example"), QStringLiteral("alice"),  QStringLiteral("abc"),
        QStringLiteral("/public_html"),     QStringLiteral("~alice"), QStringLiteral("www.site.example")};
    WriteProfileFile(path, profile);
    EXPECT_EQ(readBytes(path).toStdString(),
              std::string("[Directories]\r\nFTP=ftp.site.example\r\nUser=alice\r\nPassword=bdf\r\n"
                          "FTPHomeDirectory=/public_html\r\nHTTPHomeDirectory=~alice\r\n"
                          "WWW=www.site.example\r\n\r\n"));
    EXPECT_EQ(modeOf(path), 0600);

    ProgramValues values;
    ReadFTPProfile(path, values);
    EXPECT_EQ(values.FTPPassword, QStringLiteral("abc"));
    EXPECT_EQ(values.FTPHomeDirectory, QStringLiteral("/public_html"));

    // An existing profile readable by others is narrowed when written again.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    WriteProfileFile(path, profile);
    EXPECT_EQ(modeOf(path), 0600);
}

TEST(FtpProfile, ProfileMadeOnWindowsKeepsItsPassword)
{
    // "z" at position 6 and "x" at 9 are stored as the bytes 0x80 and 0x81,
    // which a Windows-1252 file holds as single bytes.
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/old.prf");
    const QString password = QStringLiteral("secrez..x");
    QByteArray stored;
    for (int i = 0; i < password.size(); ++i)
        stored += char((password[i].unicode() + i + 1) & 0xFF);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Directories]\r\nPassword=" + stored + "\r\n");
    f.close();
    ProgramValues values;
    ReadFTPProfile(path, values);
    EXPECT_EQ(values.FTPPassword, password);
}

TEST(FtpProfile, ValuesTooLongForTheirLineAreRefusedAndNothingWritten)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/long.prf");
    FtpProfile profile{QStringLiteral("ftp.site.example"), {}, {}, QStringLiteral("/"), {}, {}};
    profile.FTPPassword = QString(200, QLatin1Char('p'));
    EXPECT_TRUE(ProfileRefusal(profile).contains(QLatin1String("FTP password is too long")));
    EXPECT_THROW(WriteProfileFile(path, profile), core::Error);
    EXPECT_FALSE(QFile::exists(path));

    profile.FTPPassword = QString(100, QLatin1Char('p'));
    profile.HTTPHomeDirectory = QString(256, QLatin1Char('h'));
    EXPECT_TRUE(ProfileRefusal(profile).contains(QLatin1String("web home directory is too long")));
    profile.HTTPHomeDirectory = QString(255 - 18, QLatin1Char('h'));
    EXPECT_TRUE(ProfileRefusal(profile).isEmpty());
    WriteProfileFile(path, profile);
    ProgramValues values;
    ReadFTPProfile(path, values);
    EXPECT_EQ(values.HTTPHomeDirectory, profile.HTTPHomeDirectory);
    EXPECT_EQ(values.FTPPassword, profile.FTPPassword);
}

TEST(FtpProfile, ProfilesOutsideTheFolderAreNamedByTheirFullPath)
{
    const QString program = QStringLiteral("/opt/pixoria/");
    EXPECT_EQ(ProfileNameFor(program, QStringLiteral("/opt/pixoria/profiles/site.prf")), QStringLiteral("site.prf"));
    EXPECT_EQ(ProfileNameFor(program, QStringLiteral("/home/a/site.prf")), QStringLiteral("/home/a/site.prf"));
    EXPECT_EQ(ProfilePath(program, QStringLiteral("site.prf")), QStringLiteral("/opt/pixoria/profiles/site.prf"));
    EXPECT_EQ(ProfilePath(program, QStringLiteral("/home/a/site.prf")), QStringLiteral("/home/a/site.prf"));
}

} // namespace
