#include "album/publish/ftpprofile.h"
#include "album/publish/proxysettings.h"

#include "album/document/programsettings.h"
#include "album/document/programvalues.h"
#include "platform/core/error.h"
#include "tests/support/testfiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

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

// A proxy password is taken, written to album.cfg and read back as it was.
void ExpectProxyPasswordKept(const QString &cfg, const QString &password)
{
    ProxySettings proxy;
    proxy.ProxyPassword = password;
    EXPECT_TRUE(ProxyRefusal(proxy).isEmpty()) << ProxyRefusal(proxy).toStdString();
    WriteProxySettings(cfg, proxy);
    ProgramValues values;
    ReadAlbumCfg(cfg, values.files, values.window, values.upload);
    EXPECT_EQ(values.upload.ProxyPassword, password);
}

TEST(FtpProfile, MissingFileGivesTheDefaults)
{
    ProgramValues values;
    values.upload.FTPPassword = QStringLiteral("old");
    ReadFTPProfile(QStringLiteral("/nonexistent/profiles/none.prf"), values.upload);
    EXPECT_EQ(values.upload.FTPHost, QLatin1String(PlaceholderFtpHost));
    EXPECT_EQ(values.upload.WebAddress, QLatin1String(PlaceholderWebHost));
    EXPECT_TRUE(values.upload.FTPHost.endsWith(QLatin1String(".example")));
    EXPECT_EQ(values.upload.FTPHomeDirectory, QStringLiteral("/"));
    EXPECT_TRUE(values.upload.FTPUser.isEmpty());
    EXPECT_TRUE(values.upload.FTPPassword.isEmpty());
    EXPECT_TRUE(values.upload.HTTPHomeDirectory.isEmpty());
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
    ReadFTPProfile(path, values.upload);
    EXPECT_EQ(values.upload.FTPPassword, QStringLiteral("abc"));
    EXPECT_EQ(values.upload.FTPHomeDirectory, QStringLiteral("/public_html"));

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
    ReadFTPProfile(path, values.upload);
    EXPECT_EQ(values.upload.FTPPassword, password);
}

// The 27 characters Windows-1252 puts at 0x80..0x9F, with their bytes.
const struct
{
    int byte;
    char16_t character;
} Windows1252High[] = {
    {0x80, u'\u20AC'}, {0x82, u'\u201A'}, {0x83, u'\u0192'}, {0x84, u'\u201E'}, {0x85, u'\u2026'}, {0x86, u'\u2020'},
    {0x87, u'\u2021'}, {0x88, u'\u02C6'}, {0x89, u'\u2030'}, {0x8A, u'\u0160'}, {0x8B, u'\u2039'}, {0x8C, u'\u0152'},
    {0x8E, u'\u017D'}, {0x91, u'\u2018'}, {0x92, u'\u2019'}, {0x93, u'\u201C'}, {0x94, u'\u201D'}, {0x95, u'\u2022'},
    {0x96, u'\u2013'}, {0x97, u'\u2014'}, {0x98, u'\u02DC'}, {0x99, u'\u2122'}, {0x9A, u'\u0161'}, {0x9B, u'\u203A'},
    {0x9C, u'\u0153'}, {0x9E, u'\u017E'}, {0x9F, u'\u0178'},
};

TEST(FtpProfile, EveryWindows1252PasswordCharacterReadsBackAsItself)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/site.prf");
    const QString cfg = dir.path() + QStringLiteral("/album.cfg");
    QString all;
    for (const auto &row : Windows1252High) {
        const QChar c(row.character);
        SCOPED_TRACE(row.byte);
        all += c;
        // Stored as Windows stores the byte: raised by its position.
        EXPECT_EQ(ScramblePassword(QString(c)), QString(QChar(row.byte + 1)));
        // A profile and album.cfg written here read it back.
        const QString password = QStringLiteral("pw") + c + QStringLiteral("!");
        WriteProfileFile(
            path, {QStringLiteral("ftp.site.example"), QStringLiteral("alice"), password, QStringLiteral("/"), {}, {}});
        EXPECT_EQ(ReadProfileFile(path).FTPPassword, password);
        ProxySettings proxy{true,  QStringLiteral("gate.example"), 21,      QStringLiteral("User"),
                            false, QStringLiteral("gate"),         password};
        WriteProxySettings(cfg, proxy);
        ProgramValues values;
        ReadAlbumCfg(cfg, values.files, values.window, values.upload);
        EXPECT_EQ(values.upload.ProxyPassword, password);
        // A profile written on Windows holds the raised byte itself.
        ASSERT_TRUE(
            testsupport::writeBytes(path, "[Directories]\r\nPassword=" + QByteArray(1, char(row.byte + 1)) + "\r\n"));
        EXPECT_EQ(ReadProfileFile(path).FTPPassword, QString(c));
    }
    // All 27 in one password, each at another position.
    WriteProfileFile(path,
                     {QStringLiteral("ftp.site.example"), QStringLiteral("alice"), all, QStringLiteral("/"), {}, {}});
    EXPECT_EQ(ReadProfileFile(path).FTPPassword, all);
}

TEST(FtpProfile, PasswordThatCannotBeStoredIsRefusedWithAMessage)
{
    // U+0080 would read back as the euro sign, which Windows stores as the same byte.
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/site.prf");
    const FtpProfile profile{QStringLiteral("ftp.site.example"),
                             QStringLiteral("alice"),
                             QStringLiteral("pw\u0080"),
                             QStringLiteral("/"),
                             {},
                             {}};
    EXPECT_EQ(ProfileRefusal(profile), QStringLiteral("The FTP password cannot be stored as it is: one of its "
                                                      "characters would be changed. Please choose another password."));
    EXPECT_THROW(WriteProfileFile(path, profile), core::Error);
    EXPECT_FALSE(QFile::exists(path));
    // Characters outside the code page are kept as they are.
    EXPECT_TRUE(
        ProfileRefusal({QStringLiteral("h"), {}, QStringLiteral("\u0416\u4E2D\U0001F600"), {}, {}, {}}).isEmpty());
    EXPECT_TRUE(PasswordStorable(QStringLiteral("\u0416\u4E2D\U0001F600")));
}

// album.cfg's reader drops blanks and quotes around a value; a firewall
// password whose stored form begins or ends with one (HolidayFunny ends in
// U+0085) still reads back as written, and values written before still read.
TEST(FtpProfile, EveryPrintableProxyPasswordReadsBackAsWritten)
{
    QTemporaryDir dir;
    const QString cfg = dir.path() + QStringLiteral("/album.cfg");
    QStringList passwords{QStringLiteral("HolidayFunny")};
    for (char c = ' '; c <= '~'; ++c) {
        passwords << QString(QLatin1Char(c)) << QLatin1Char(c) + QStringLiteral("Holiday") + QLatin1Char(c)
                  << QStringLiteral("pw") + QLatin1Char(c);
    }
    for (const QString &password : std::as_const(passwords)) {
        SCOPED_TRACE(password.toStdString());
        ExpectProxyPasswordKept(cfg, password);
    }
    ASSERT_TRUE(testsupport::writeBytes(cfg, "[Proxy]\r\nProxy Password=bdf\r\n"));
    ProgramValues values;
    ReadAlbumCfg(cfg, values.files, values.window, values.upload);
    EXPECT_EQ(values.upload.ProxyPassword, QStringLiteral("abc"));
}

// A password whose stored form holds a line break or NUL (a character raised
// by its position to 256, 266 or 269) is kept escaped under a key of its own,
// in profiles and album.cfg alike, and reads back as written.
TEST(FtpProfile, PasswordsWhoseStoredFormWouldBreakTheLineAreKept)
{
    QString everyPlaceANul; // each character stored as a NUL
    for (int i = 1; i <= 32; ++i)
        everyPlaceANul += QChar(char16_t(256 - i));
    const QStringList passwords{QStringLiteral("abcdefghijklmnopqrstuv\u00E9"), QStringLiteral("abcdefghij\u00FF"),
                                QStringLiteral("abcdefghijklm\u00FF"), QStringLiteral("$bcdefghij\u00FF%"),
                                everyPlaceANul};
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/site.prf");
    const QString cfg = dir.path() + QStringLiteral("/album.cfg");
    for (const QString &password : passwords) {
        SCOPED_TRACE(password.toStdString());
        const FtpProfile profile{
            QStringLiteral("ftp.site.example"), QStringLiteral("alice"), password, QStringLiteral("/"), {}, {}};
        EXPECT_TRUE(ProfileRefusal(profile).isEmpty()) << ProfileRefusal(profile).toStdString();
        WriteProfileFile(path, profile);
        EXPECT_EQ(ReadProfileFile(path).FTPPassword, password);
        EXPECT_TRUE(readBytes(path).contains("\r\nPassword=\r\n")) << readBytes(path).constData();

        ExpectProxyPasswordKept(cfg, password);
    }
    // A password that needs no escaping writes the old form again, and the
    // escaped one does not outlive it.
    WriteProfileFile(path, {QStringLiteral("h"), {}, QStringLiteral("abc"), QStringLiteral("/"), {}, {}});
    EXPECT_FALSE(readBytes(path).contains("Escaped"));
    EXPECT_EQ(ReadProfileFile(path).FTPPassword, QStringLiteral("abc"));
    WriteProxySettings(cfg, ProxySettings{});
    ProgramValues values;
    ReadAlbumCfg(cfg, values.files, values.window, values.upload);
    EXPECT_EQ(values.upload.ProxyPassword, QString());
    // Files written before, without the escaped key, read as they always did;
    // where both keys hold a password, the plain one is the newer.
    ASSERT_TRUE(testsupport::writeBytes(path, "[Directories]\r\nPassword=bdf\r\nPassword Escaped=%25\r\n"));
    EXPECT_EQ(ReadProfileFile(path).FTPPassword, QStringLiteral("abc"));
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
    ReadFTPProfile(path, values.upload);
    EXPECT_EQ(values.upload.HTTPHomeDirectory, profile.HTTPHomeDirectory);
    EXPECT_EQ(values.upload.FTPPassword, profile.FTPPassword);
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
