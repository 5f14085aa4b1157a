/*
 * Tests the ini profile functions against a file in a fresh temporary folder. Writing goes through
 * a write call or `writeBytes`, and reading goes through the profile readers or `readBytes`.
 * Section and key names match without regard to case or surrounding blanks. A rewrite uses CRLF
 * line ends and keeps the spelling already stored.
 */
#include "platform/ini/profile.h"

#include "tests/support/testfiles.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ostream>

using namespace ini;
using testsupport::readBytes;
using testsupport::writeBytes;

namespace {

// Each test gets a new empty folder, and `album.cfg` does not exist in it until a test writes it.
class ProfileTest : public ::testing::Test
{
protected:
    void SetUp() override { file = dir.filePath("album.cfg"); }
    QTemporaryDir dir;
    QString file;
};

struct TrimCase
{
    const char *stored; // the text after "="
    const char *read;
};

// Brackets make leading and trailing blanks visible when a failing case is printed.
std::ostream &operator<<(std::ostream &out, const TrimCase &c)
{
    return out << '[' << c.stored << ']';
}

class ProfileTrimTest : public ProfileTest, public ::testing::WithParamInterface<TrimCase>
{
};

TEST_P(ProfileTrimTest, ValuesLoseBlanksAndOnePairOfQuotes)
{
    // The stored section, key and lookup names differ in case and blanks, so every case also
    // checks that names match loosely.
    ASSERT_TRUE(writeBytes(file, QByteArray("[Catalog]\r\n  last catalog  =") + GetParam().stored + "\r\n"));
    EXPECT_EQ(ProfileString(file, " CATALOG ", "Last Catalog", "dflt"), QString::fromUtf8(GetParam().read));
}

// Blanks are trimmed first and then only one matching outer pair of quotes is removed. A lone or
// mismatched quote stays, and blanks inside the quotes survive.
INSTANTIATE_TEST_SUITE_P(Table, ProfileTrimTest,
                         ::testing::Values(TrimCase{"plain", "plain"}, TrimCase{"  padded \t", "padded"},
                                           TrimCase{"\"quoted\"", "quoted"}, TrimCase{" 'single' ", "single"},
                                           TrimCase{"\"\"inner\"\"", "\"inner\""}, TrimCase{"\"mixed'", "\"mixed'"},
                                           TrimCase{"\"", "\""}, TrimCase{"\" spaced \"", " spaced "},
                                           TrimCase{"", ""}));

// No file is ever written here, so each reader falls back to its default or an empty list.
TEST_F(ProfileTest, MissingKeyOrFileGivesDefault)
{
    EXPECT_EQ(ProfileString(file, "Catalog", "Top", "0"), "0");
    EXPECT_TRUE(ProfileSectionNames(file).isEmpty());
    EXPECT_TRUE(ProfileSectionKeys(file, "Catalog").isEmpty());
    EXPECT_EQ(ProfileInt(file, "Catalog", "Width", 785), 785);
}

// Only a leading number is read, so "12px" gives 12. "wide" gives 0 rather than the default, and
// only an empty value gives the default.
TEST_F(ProfileTest, IntegersAsWindowsReadsThem)
{
    ASSERT_TRUE(writeBytes(file, "[Catalog]\nTop=-20\nLeft=12px\nWidth=wide\nHeight=\n"));
    EXPECT_EQ(ProfileInt(file, "catalog", "top", 0), -20);
    EXPECT_EQ(ProfileInt(file, "catalog", "left", 0), 12);
    EXPECT_EQ(ProfileInt(file, "catalog", "width", 785), 0);
    EXPECT_EQ(ProfileInt(file, "catalog", "height", 570), 570);
}

TEST_F(ProfileTest, EveryWriteReachesTheFile)
{
    ASSERT_TRUE(WriteProfileString(file, "Backup Info", "Time", "38697.7"));
    // A section is written as its header, its keys, then one blank line.
    EXPECT_EQ(readBytes(file), "[Backup Info]\r\nTime=38697.7\r\n\r\n");
    ASSERT_TRUE(WriteProfileString(file, "Restore: 1", "MainKey", "-2147483646"));
    ASSERT_TRUE(WriteProfileString(file, "Restore: 1", "KeyName", ""));
    // Lowercase names replace the existing entry and keep the stored "Backup Info" and "Time".
    ASSERT_TRUE(WriteProfileString(file, "backup info", "TIME", "38698"));
    EXPECT_EQ(readBytes(file), "[Backup Info]\r\nTime=38698\r\n\r\n"
                               "[Restore: 1]\r\nMainKey=-2147483646\r\nKeyName=\r\n\r\n");
    EXPECT_EQ(ProfileSectionNames(file), QStringList({"Backup Info", "Restore: 1"}));
    EXPECT_EQ(ProfileSectionKeys(file, "RESTORE: 1"), QStringList({"MainKey", "KeyName"}));
}

TEST_F(ProfileTest, SeveralKeysOfASectionGoInOneWriteOrNotAtAll)
{
    ASSERT_TRUE(writeBytes(file, "[Catalog]\r\nTop=1\r\n\r\n[Proxy]\r\nProxy Port=21\r\n"));
    ASSERT_TRUE(WriteProfileStrings(file, "proxy", {{"Enable Proxy", "1"}, {"Proxy Port", "2121"}}));
    // "Enable Proxy" is new, so it goes after the section's existing key.
    EXPECT_EQ(readBytes(file), "[Catalog]\r\nTop=1\r\n\r\n[Proxy]\r\nProxy Port=2121\r\nEnable Proxy=1\r\n\r\n");
    // A name that would not read back as itself stops the whole write.
    QString error;
    // "Bad=Key" contains "=", and the valid "Proxy Name" before it is not written either.
    EXPECT_FALSE(WriteProfileStrings(file, "Proxy", {{"Proxy Name", "host"}, {"Bad=Key", "x"}}, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(ProfileString(file, "Proxy", "Proxy Name"), QString());
}

TEST_F(ProfileTest, DeleteKeyAndSection)
{
    ASSERT_TRUE(writeBytes(file, "; kept\n[A]\nX=1\nY=2\n\n[B]\nZ=3\n\n"));
    EXPECT_TRUE(DeleteProfileKey(file, "a", "x"));
    EXPECT_TRUE(DeleteProfileSection(file, "b"));
    // Deleting from a section that is absent still succeeds and leaves the file unchanged.
    EXPECT_TRUE(DeleteProfileKey(file, "nowhere", "x"));
    EXPECT_EQ(readBytes(file), "; kept\n[A]\nY=2\n\n");
    EXPECT_TRUE(DeleteProfileKey(file, "a", "y"));
    // Removing the last key drops the section header and its blank line but keeps the comment.
    EXPECT_EQ(readBytes(file), "; kept\n");
}

TEST_F(ProfileTest, WriteIntoMissingFolderFailsAndSaysWhy)
{
    QString error;
    // The "Backup" folder is never created, so the write cannot open the file.
    EXPECT_FALSE(WriteProfileString(dir.filePath("Backup/SaltruneBK1.bkp"), "Backup Info", "Time", "1", &error));
    EXPECT_TRUE(error.contains("SaltruneBK1.bkp")) << error.toStdString();
}

} // namespace
