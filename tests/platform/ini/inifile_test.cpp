/*
 * Tests IniFile, an INI reader and writer whose section and key lookups ignore case, against files
 * compared byte for byte. Each test gets a fresh temporary folder from the fixture. Changes reach
 * the disk when an IniFile is destroyed or UpdateFile is called, so most tests write inside a
 * block and then reopen the file to check. Cases cover number parsing, layouts kept or created on
 * write, repeated sections, byte limits, encodings, line breaks and refused names.
 */
#include "platform/ini/inierror.h"
#include "platform/ini/inifile.h"

#include "fixtures.h"
#include "tests/support/testfiles.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ostream>

using namespace ini;
using testsupport::readBytes;
using testsupport::writeBytes;

namespace {

// Each test gets its own QTemporaryDir, removed along with the fixture, so files never carry over
// between tests; path() names a file inside it, album.cat by default.
class IniFileTest : public ::testing::Test
{
protected:
    QString path(const char *name = "album.cat") const { return dir.filePath(QLatin1String(name)); }
    QTemporaryDir dir;
};

// CR LF lines whose values probe ReadInteger: hex in either case, a $ prefix, a sign, surrounding
// spaces, trailing junk, overflow and a 32-bit all-ones value.
const QByteArray kReadFile = "[Preferences]\r\n"
                             "Album Title=Summer\r\n"
                             "Caption=\r\n"
                             "Colour=0xFF00\r\n"
                             "Upper=0X1f\r\n"
                             "Dollar=$10\r\n"
                             "Negative=-12\r\n"
                             "Spaced= 42 \r\n"
                             "Garbage=12px\r\n"
                             "Huge=99999999999\r\n"
                             "AllBits=0xFFFFFFFF\r\n"
                             "Empty=\r\n";

struct ReadCase
{
    const char *section;
    const char *key;
    const char *text; // ReadString with default "dflt"
    int number;       // ReadInteger with default -7
};

// Lets gtest name a failing row by section/key in its output.
std::ostream &operator<<(std::ostream &out, const ReadCase &c)
{
    return out << c.section << '/' << c.key;
}

class IniReadTest : public IniFileTest, public ::testing::WithParamInterface<ReadCase>
{
};

TEST_P(IniReadTest, ReadsTextAndNumbers)
{
    ASSERT_TRUE(writeBytes(path(), kReadFile));
    const IniFile ini(path());
    const ReadCase c = GetParam();
    EXPECT_EQ(ini.ReadString(c.section, c.key, "dflt"), QString::fromUtf8(c.text));
    EXPECT_EQ(ini.ReadInteger(c.section, c.key, -7), c.number);
}

// The rows show the rules. Section and key match regardless of case, and a missing key or section
// gives the default. $10 reads as hex 16, spaces around a number are allowed, and 0xFFFFFFFF wraps
// to -1. 12px and 99999999999 (beyond 32 bits) fall back to -7. ReadString returns the stored
// text, spaces included.
INSTANTIATE_TEST_SUITE_P(
    Table, IniReadTest,
    ::testing::Values(ReadCase{"preferences", "ALBUM TITLE", "Summer", -7}, ReadCase{"Preferences", "Caption", "", -7},
                      ReadCase{"Preferences", "Missing", "dflt", -7}, ReadCase{"Nowhere", "Caption", "dflt", -7},
                      ReadCase{"Preferences", "Colour", "0xFF00", 0xFF00}, ReadCase{"Preferences", "Upper", "0X1f", 31},
                      ReadCase{"Preferences", "Dollar", "$10", 16}, ReadCase{"Preferences", "Negative", "-12", -12},
                      ReadCase{"Preferences", "Spaced", " 42 ", 42}, ReadCase{"Preferences", "Garbage", "12px", -7},
                      ReadCase{"Preferences", "Huge", "99999999999", -7},
                      ReadCase{"Preferences", "AllBits", "0xFFFFFFFF", -1}, ReadCase{"Preferences", "Empty", "", -7}));

// WriteBool stores 1 or 0, ReadBool takes any nonzero integer such as 2 as true, and a missing key
// returns the default.
TEST_F(IniFileTest, BoolsAreNumbers)
{
    {
        IniFile ini(path());
        ini.WriteBool("Generate Options", "SneakPeek", true);
        ini.WriteBool("Generate Options", "CDROM", false);
        ini.WriteInteger("Generate Options", "Resample", 2);
    }
    const IniFile ini(path());
    EXPECT_EQ(ini.ReadString("Generate Options", "SneakPeek", ""), "1");
    EXPECT_EQ(ini.ReadString("Generate Options", "CDROM", ""), "0");
    EXPECT_TRUE(ini.ReadBool("Generate Options", "Resample", false));
    EXPECT_FALSE(ini.ReadBool("Generate Options", "CDROM", true));
    EXPECT_TRUE(ini.ReadBool("Generate Options", "Missing", true));
}

// Only reading neither creates the file nor writes it when the IniFile is destroyed.
TEST_F(IniFileTest, MissingFileReadsEmptyAndIsNotCreatedByReading)
{
    {
        const IniFile ini(path());
        EXPECT_EQ(ini.ReadString("Size", "Left", "40"), "40");
        EXPECT_TRUE(ini.ReadSections().isEmpty());
    }
    EXPECT_FALSE(QFile::exists(path()));
}

// handmade-changed.cat is the expected result byte for byte: untouched lines and the file's own
// layout survive, and new keys land in their existing sections.
TEST_F(IniFileTest, ChangeKeepsEveryUntouchedLineAndAppendsInPlace)
{
    QFile::copy(fixture("handmade.cat"), path());
    QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner);
    {
        IniFile ini(path());
        ini.WriteString("directories", "SOURCE DIRECTORY", "/home/me/Photos");
        ini.WriteInteger("PREFERENCES", "Album Index", 3);
        ini.WriteString("Empty", "New", "1");
        ini.WriteString("Program", "Version", "3.03");
        ini.WriteString("Size", "Left", "40"); // same text: the line stays as it is
    }
    EXPECT_EQ(readBytes(path()), readBytes(fixture("handmade-changed.cat")));
}

TEST_F(IniFileTest, UnchangedFileIsNotRewritten)
{
    ASSERT_TRUE(writeBytes(path(), "[A]\nx = 1\n")); // not our layout: a rewrite would show
    {
        IniFile ini(path());
        EXPECT_EQ(ini.ReadInteger("a", "X", 0), 1);
        ini.WriteString("A", "x", " 1"); // the stored text already
        // With no change recorded the destructor writes nothing, so the spaces around = survive.
        EXPECT_FALSE(ini.IsModified());
    }
    EXPECT_EQ(readBytes(path()), "[A]\nx = 1\n");
}

TEST_F(IniFileTest, NewFileLayout)
{
    {
        IniFile ini(path());
        ini.WriteString("Directories", "Source Directory", "/p");
        ini.WriteString("Files", "Source_File_1", "/p/a.jpg");
        ini.WriteString("Directories", "Extra", "x");
        ini.WriteString("Files", "Source_File_2", "");
    }
    // A new file gets CR LF line ends and sections in the order first written. Keys join their own
    // section even when written later, and a blank line follows each section.
    EXPECT_EQ(readBytes(path()), "[Directories]\r\nSource Directory=/p\r\nExtra=x\r\n\r\n"
                                 "[Files]\r\nSource_File_1=/p/a.jpg\r\nSource_File_2=\r\n\r\n");
    const IniFile ini(path());
    // An empty value still counts as present, so ReadString returns "" rather than the default.
    EXPECT_TRUE(ini.ValueExists("files", "source_file_2"));
    EXPECT_EQ(ini.ReadString("files", "source_file_2", "dflt"), "");
    EXPECT_EQ(ini.ReadSections(), QStringList({"Directories", "Files"}));
    EXPECT_EQ(ini.ReadSection("FILES"), QStringList({"Source_File_1", "Source_File_2"}));
}

TEST_F(IniFileTest, EraseSectionKeepsItsPlaceAndDropsItWhenLeftEmpty)
{
    // The input has two [Files] sections and a comment; EraseSection removes both and the comment.
    // The later write to Files reappears where the first one stood, and deleting the only key of
    // [Gone] removes its header too.
    ASSERT_TRUE(writeBytes(path(), "[Directories]\nA=1\n\n[Files]\nSource_File_1=old1\nSource_File_2=old2\n; note\n\n"
                                   "[Files]\nSource_File_3=dup\n\n[Gone]\nK=v\n\n[Size]\nLeft=1\n\n"));
    {
        IniFile ini(path());
        ini.EraseSection("files");
        ini.WriteString("Files", "Source_File_1", "new1");
        ini.DeleteKey("gone", "k");
        EXPECT_FALSE(ini.SectionExists("Gone"));
        EXPECT_EQ(ini.ReadString("Files", "Source_File_2", "none"), "none");
    }
    EXPECT_EQ(readBytes(path()), "[Directories]\nA=1\n\n[Files]\nSource_File_1=new1\n\n[Size]\nLeft=1\n\n");
}

// A name that repeats reads as one section: its first line of a key answers, a change stays on
// that line, a new key joins the first section of the name, and a removal takes every line.
TEST_F(IniFileTest, RepeatedSectionsActAsOne)
{
    ASSERT_TRUE(writeBytes(path(), "[Files]\nSource_File_1=a\nCaption_2=first\n\n[Size]\nLeft=1\n\n"
                                   "[files]\nSource_File_2=b\nCaption_2=second\n\n[FILES]\nSource_File_3=c\n\n"));
    {
        IniFile ini(path());
        EXPECT_EQ(ini.ReadString("Files", "Source_File_3", {}), "c");
        EXPECT_EQ(ini.ReadString("Files", "Caption_2", {}), "first");
        EXPECT_EQ(ini.ReadSection("Files"),
                  QStringList({"Source_File_1", "Caption_2", "Source_File_2", "Source_File_3"}));
        ini.WriteString("Files", "Source_File_2", "B");
        ini.WriteString("Files", "Rotation_1", "0");
        ini.DeleteKey("Files", "Caption_2");
        EXPECT_FALSE(ini.ValueExists("Files", "Caption_2"));
        ini.WriteString("Files", "Caption_2", "new");
    }
    // Trace: Source_File_2 changes in the second section, where it lives; Rotation_1 joins the
    // first; both Caption_2 lines go, and the rewritten Caption_2 is appended to the first section
    // after Rotation_1.
    EXPECT_EQ(readBytes(path()), "[Files]\nSource_File_1=a\nRotation_1=0\nCaption_2=new\n\n[Size]\nLeft=1\n\n"
                                 "[files]\nSource_File_2=B\n\n[FILES]\nSource_File_3=c\n\n");
}

TEST_F(IniFileTest, LineBreaksCannotForgeKeys)
{
    {
        IniFile ini(path());
        // A value containing CR LF must not start new lines in the file: reading back finds only
        // Caption_1 and no [Evil] section.
        ini.WriteString("Files", "Caption_1", "nice\r\n[Evil]\nSource_File_1=/etc/passwd");
    }
    const IniFile ini(path());
    EXPECT_FALSE(ini.SectionExists("Evil"));
    EXPECT_EQ(ini.ReadSection("Files"), QStringList({"Caption_1"}));
}

// Each key line is limited to 255 bytes plus the carriage return. "Descr_1_Line_1=" takes 15
// bytes, leaving 240 for the value. é takes 2 bytes, so after "K=" only whole characters are kept
// rather than half of one. A 300-character section name is cut to 255.
TEST_F(IniFileTest, CutsAt255Bytes)
{
    const QString longValue(300, u'v');
    const QString accented = QString(200, QChar(0xE9)); // two bytes each in UTF-8
    {
        IniFile ini(path());
        ini.WriteString("Files", "Descr_1_Line_1", longValue);
        ini.WriteString("Files", "K", accented);
        ini.WriteString(QString(300, u's'), "k", "v");
    }
    for (const QByteArray &line : readBytes(path()).split('\n')) {
        if (!line.startsWith('[')) {
            EXPECT_LE(line.size(), 255 + 1) << line.constData(); // + the carriage return
        }
    }
    const IniFile ini(path());
    const QString line1 = ini.ReadString("Files", "Descr_1_Line_1", "");
    EXPECT_EQ(line1.size(), 255 - qsizetype(sizeof("Descr_1_Line_1=") - 1));
    EXPECT_EQ(ini.ReadString("files", "k", ""), QString(126, QChar(0xE9))); // 1 + 1 + 252 bytes
    // The section is found by its cut, 255-character name.
    EXPECT_EQ(ini.ReadString(QString(255, u's'), "k", ""), "v");
    EXPECT_EQ(ini.ReadSections().last().size(), 255);
}

TEST_F(IniFileTest, LongValueInForeignFileReadsCut)
{
    // A long value in a file written elsewhere is not refused; ReadString cuts it to 255
    // characters on read.
    ASSERT_TRUE(writeBytes(path(), "[A]\nK=" + QByteArray(400, 'x') + "\n"));
    const IniFile ini(path());
    EXPECT_EQ(ini.ReadString("A", "K", "").size(), 255);
}

TEST_F(IniFileTest, RefusesPathLongerThan255)
{
    // Folder, slash and (255 - folder length) characters make exactly 256 bytes; the second path,
    // one character shorter, is 255 bytes and must be accepted.
    const QString longPath = dir.path() + u'/' + QString(255 - dir.path().size(), u'p');
    ASSERT_GT(QFile::encodeName(longPath).size(), 255);
    EXPECT_THROW(IniFile ini(longPath), IniError);
    const QString fits = dir.path() + u'/' + QString(254 - dir.path().size(), u'p');
    EXPECT_NO_THROW(IniFile ini(fits));
}

TEST_F(IniFileTest, UnreadableFileIsRefusedNotOverwritten)
{
    QDir(dir.path()).mkdir("folder.cat");
    // A folder where the file should be throws at construction instead of being replaced later by
    // a fresh file.
    EXPECT_THROW(IniFile ini(path("folder.cat")), IniError);
}

TEST_F(IniFileTest, FailedSaveIsReported)
{
    ASSERT_TRUE(writeBytes(path(), "[A]\r\nK=old\r\n\r\n"));
    IniFile ini(path());
    ini.WriteString("A", "K", "new");
    // Putting a non-empty folder in the file's place after the change makes the save fail. The
    // checks then show the folder still stands and no stray file is left in the test folder.
    QFile::remove(path());
    QDir(dir.path()).mkdir("album.cat"); // a folder now stands where the file was
    QFile::copy(fixture("handmade.cat"), path("album.cat/keep"));
    try {
        ini.UpdateFile();
        ADD_FAILURE() << "no IniError";
    } catch (const IniError &e) {
        EXPECT_TRUE(e.message().contains(path())) << e.message().toStdString();
    }
    EXPECT_TRUE(QFileInfo(path()).isDir());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    QDir(path()).removeRecursively(); // let the destructor's second try succeed quietly
}

TEST_F(IniFileTest, WindowsAnsiLinesAreReadAsWindows1252AndWrittenAsUtf8)
{
    // Each line is decoded on its own, so a line that is not valid UTF-8 and a valid UTF-8 line
    // can share a file. Saving writes the whole file as UTF-8, so the untouched first line is
    // re-encoded too.
    ASSERT_TRUE(writeBytes(path(), "[Files]\r\nCaption_1=Caf\xe9 \x80 5\r\nCaption_2=Caf\xc3\xa9\r\n\r\n"));
    {
        IniFile ini(path());
        EXPECT_EQ(ini.ReadString("Files", "Caption_1", ""), QString::fromUtf8("Café € 5"));
        EXPECT_EQ(ini.ReadString("Files", "Caption_2", ""), QString::fromUtf8("Café"));
        ini.WriteString("Files", "Caption_3", QString::fromUtf8("Ärger"));
    }
    EXPECT_EQ(readBytes(path()), QString::fromUtf8("[Files]\r\nCaption_1=Café € 5\r\nCaption_2=Café\r\n"
                                                   "Caption_3=Ärger\r\n\r\n")
                                     .toUtf8());
}

} // namespace

namespace {

TEST_F(IniFileTest, RefusesNamesThatWouldReadBackAsOthers)
{
    IniFile ini(path());
    // Empty or blank keys, keys containing = or starting with ; or [, and an empty section name
    // would read back as something else; each write throws, and IsModified stays false.
    for (const char *key : {"", "  ", "a=b", ";note", "[Evil]"})
        EXPECT_THROW(ini.WriteString("Files", key, "v"), IniError) << key;
    EXPECT_THROW(ini.WriteString("", "Key", "v"), IniError);
    EXPECT_FALSE(ini.IsModified());
}

TEST_F(IniFileTest, ByteOrderMarkIsKept)
{
    // The UTF-8 byte order mark stays at the start of the file and does not become part of the
    // first section's name.
    ASSERT_TRUE(writeBytes(path(), "\xEF\xBB\xBF[A]\nK=1\n\n"));
    {
        IniFile ini(path());
        EXPECT_EQ(ini.ReadSections(), QStringList({"A"}));
        ini.WriteString("a", "k", "2");
    }
    EXPECT_EQ(readBytes(path()), "\xEF\xBB\xBF[A]\nK=2\n\n");
}

} // namespace

namespace {

TEST_F(IniFileTest, LastLineEndingInABareCarriageReturnKeepsIt)
{
    for (const QByteArray &eol : {QByteArray("\n"), QByteArray("\r\n")}) {
        // The file ends in "x\r" with no line feed. Across three rewrites that final CR stays part
        // of the value, for files with LF and with CR LF line ends, while K goes 2, 3, 4.
        ASSERT_TRUE(writeBytes(path(), "[A]" + eol + "K=1" + eol + "Last=x\r"));
        for (int round = 0; round < 3; ++round) {
            IniFile ini(path());
            EXPECT_EQ(ini.ReadString("A", "Last", "none"), "x\r") << round;
            ini.WriteString("A", "K", QString::number(round + 2));
        }
        const IniFile ini(path());
        EXPECT_EQ(ini.ReadString("A", "Last", "none"), "x\r");
        EXPECT_EQ(ini.ReadString("A", "K", "none"), "4");
    }
}

TEST_F(IniFileTest, KeyBeginningWithAByteOrderMarkReadsBack)
{
    // A key starting with U+FEFF stays a key distinct from "Key" after saving and reloading,
    // rather than being taken for a byte order mark.
    const QString key = QChar(0xFEFF) + QStringLiteral("Key");
    {
        IniFile ini(path());
        ini.WriteString("A", key, "mark");
        ini.WriteString("A", "Key", "plain");
    }
    const IniFile ini(path());
    EXPECT_EQ(ini.ReadString("A", key, "none"), "mark");
    EXPECT_EQ(ini.ReadString("A", "Key", "none"), "plain");
}

TEST_F(IniFileTest, NamesWithLineBreaksAreFoundAsTheyWereWritten)
{
    // Section and key names containing line breaks are found in the same session and after
    // reopening, and DeleteKey removes them.
    const QString section = QStringLiteral("Two\nLines"), key = QStringLiteral("Key\r\nName");
    {
        IniFile ini(path());
        ini.WriteString(section, key, "v");
        EXPECT_EQ(ini.ReadString(section, key, "none"), "v");
    }
    IniFile ini(path());
    EXPECT_EQ(ini.ReadString(section, key, "none"), "v");
    EXPECT_TRUE(ini.SectionExists(section));
    ini.DeleteKey(section, key);
    EXPECT_EQ(ini.ReadString(section, key, "none"), "none");
}

} // namespace
