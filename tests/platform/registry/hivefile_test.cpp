/*
 * Tests HiveFile, the Wine registry file reader and writer, against two fixtures and generated
 * text. The reader keeps every input byte, so unchanged files, garbage and randomly damaged copies
 * serialise back exactly, while an edited key's block is rewritten in Wine's format with fresh
 * timestamps and the rest left untouched. Keys are reached through keyAt, values are compared as
 * raw UTF-16 or binary data, and the hiveformat helpers for time lines and string escapes are
 * checked directly.
 */
#include "platform/registry/hivefile.h"
#include "platform/registry/hiveformat.h"
#include "tests/support/testfiles.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

using namespace registry;
using testsupport::readBytes;
using testsupport::writeBytes;

namespace {

const QString kFixture = QStringLiteral(TEST_SOURCE_DIR "/fixtures/every-form.reg");
const QString kTwice = QStringLiteral(TEST_SOURCE_DIR "/fixtures/twice.reg");

// Walks from the root one name at a time, splitting on backslashes and skipping empty parts; the
// first missing child gives nullptr, and an empty path gives the root.
HiveFile::Key *keyAt(const HiveFile &hive, const QString &path)
{
    HiveFile::Key *key = hive.rootKey();
    for (const QString &name : path.split(QLatin1Char('\\'), Qt::SkipEmptyParts)) {
        key = hive.child(key, name);
        if (!key)
            return nullptr;
    }
    return key;
}

// Registry strings are UTF-16LE with a two-byte terminator, and REG_SZ data is compared in that
// form.
QByteArray utf16z(const QString &text)
{
    return utf16leBytes(text) + QByteArray(2, '\0');
}

TEST(HiveFile, UnchangedFixtureSavesByteForByte)
{
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("every-form.reg"));
    const QByteArray original = readBytes(kFixture);
    ASSERT_TRUE(writeBytes(copy, original));
    HiveFile hive;
    ASSERT_TRUE(hive.load(copy));
    // toBytes has to equal the file before saving, and save then has to write the same bytes back.
    EXPECT_EQ(hive.toBytes(), original);
    ASSERT_TRUE(hive.save()) << hive.errorString().toStdString();
    EXPECT_EQ(readBytes(copy), original);
}

struct TypedCase
{
    const char *key;
    const char *name;
    quint32 type;
    QByteArray data;
};

TEST(HiveFile, ReadsEveryValueForm)
{
    HiveFile hive;
    ASSERT_TRUE(hive.load(kFixture));
    QByteArray longBytes;
    for (int i = 0; i < 60; ++i)
        longBytes.append(char(i));
    // The fixture's escaped string, with a NUL and a U+0001 inside it, has to decode to these
    // characters.
    const QString escapes = QStringLiteral("q\" b\\ t\t n\n r\r a\a b\b v\v f\f e\x1b z") + QChar(0)
                            + QStringLiteral(" o") + QChar(1) + QStringLiteral("x");
    // A multi-string has a terminator after each string and one more after the list; RawUtf8 and
    // RawCp1252 both have to read as café; Unterminated keeps only the two bytes of a single
    // UTF-16 A, with no terminator added.
    const std::vector<TypedCase> cases = {
        {"Software\\Test", "", REG_SZ, utf16z(QStringLiteral("default text"))},
        {"Software\\Test", "binary", REG_BINARY, QByteArray::fromHex("000102ff")},
        {"Software\\Test", "DWord", REG_DWORD, QByteArray::fromHex("ffffffff")},
        {"Software\\Test", "Empty", REG_SZ, utf16z({})},
        {"Software\\Test", "Escapes", REG_SZ, utf16z(escapes)},
        {"Software\\Test", "Expand", REG_EXPAND_SZ, utf16z(QStringLiteral("%SystemRoot%\\system32"))},
        {"Software\\Test", "Long", REG_BINARY, longBytes},
        {"Software\\Test", "Multi", REG_MULTI_SZ,
         utf16z(QStringLiteral("one")) + utf16z(QStringLiteral("two")) + QByteArray(2, '\0')},
        {"Software\\Test", "NonAscii", REG_SZ, utf16z(QStringLiteral("caf\u00e9 \u20ac \u00e9a"))},
        {"Software\\Test", "Qword", REG_QWORD, QByteArray::fromHex("0500000000000000")},
        {"Software\\Test", "RawUtf8", REG_SZ, utf16z(QStringLiteral("caf\u00e9"))},
        {"Software\\Test", "RawCp1252", REG_SZ, utf16z(QStringLiteral("caf\u00e9"))},
        {"Software\\Test", "Unterminated", REG_SZ, QByteArray::fromHex("4100")},
        {"Software\\Test", "Weird\"Name", REG_SZ, utf16z(QStringLiteral("x"))},
        {"Software\\Test\\K[1]\u00e9", "x", REG_DWORD, QByteArray::fromHex("01000000")},
        {"Software\\Malformed", "Good", REG_SZ, utf16z(QStringLiteral("yes"))},
    };
    for (const TypedCase &c : cases) {
        SCOPED_TRACE(std::string(c.key) + " / " + c.name);
        HiveFile::Key *key = keyAt(hive, QString::fromUtf8(c.key));
        ASSERT_NE(key, nullptr);
        const auto value = hive.value(key, QString::fromUtf8(c.name));
        ASSERT_TRUE(value.has_value());
        EXPECT_EQ(value->type(), c.type);
        EXPECT_EQ(value->data().toHex(), c.data.toHex());
    }
    // The names are cased differently from the file, so key lookup ignores case.
    HiveFile::Key *test = keyAt(hive, QStringLiteral("software\\TEST"));
    EXPECT_EQ(hive.className(test), QStringLiteral("TestClass"));
    // The default value, with an empty name, comes first of the 14.
    EXPECT_EQ(hive.values(test).first().name(), QString());
    EXPECT_EQ(hive.values(test).size(), 14);
    EXPECT_EQ(hive.value(test, QStringLiteral("Multi"))->toStringList(),
              QStringList({QStringLiteral("one"), QStringLiteral("two")}));
    // toText on a multi-string gives only its first string.
    EXPECT_EQ(hive.value(test, QStringLiteral("Multi"))->toText(), QStringLiteral("one"));
    EXPECT_EQ(hive.value(test, QStringLiteral("DWord"))->toDWord(), 0xffffffffu);
    EXPECT_TRUE(hive.isLink(keyAt(hive, QStringLiteral("Software\\Classes\\AppLink"))));
    EXPECT_EQ(hive.linkTarget(keyAt(hive, QStringLiteral("Software\\Classes\\AppLink"))),
              QStringLiteral("\\REGISTRY\\Machine\\Software\\Target"));
    EXPECT_EQ(hive.subKeyNames(keyAt(hive, QStringLiteral("Software"))),
              QStringList({QStringLiteral("Classes"), QStringLiteral("Malformed"), QStringLiteral("Target"),
                           QStringLiteral("Test"), QStringLiteral("Zlast")}));
    EXPECT_EQ(hive.rootPath(), QStringLiteral("REGISTRY\\Machine"));
}

TEST(HiveFile, MalformedLinesAreReportedAndKeptButNeverRead)
{
    HiveFile hive;
    ASSERT_TRUE(hive.load(kFixture));
    QList<int> lines;
    for (const HiveWarning &w : hive.warnings()) {
        EXPECT_EQ(w.file, kFixture);
        lines << w.line;
    }
    // Each warning carries the fixture path and the line number of a line that could not be read.
    EXPECT_EQ(lines, QList<int>({16, 17, 18, 19, 21}));
    HiveFile::Key *bad = keyAt(hive, QStringLiteral("Software\\Malformed"));
    ASSERT_NE(bad, nullptr);
    EXPECT_EQ(hive.values(bad).size(), 1); // only "Good"
    EXPECT_FALSE(hive.value(bad, QStringLiteral("BadDword")).has_value());
    EXPECT_FALSE(hive.value(bad, QStringLiteral("Unclosed")).has_value());
    EXPECT_EQ(keyAt(hive, QStringLiteral("Broken key")), nullptr);

    // A change in the same key keeps the unread lines where they stand.
    hive.setValue(bad, RegValue::fromString(QStringLiteral("Good"), QStringLiteral("still")));
    // Rewriting the key keeps its unread lines, in their order, right after the changed value.
    const QByteArray text = hive.toBytes();
    EXPECT_TRUE(text.contains("\"Good\"=\"still\"\n\"BadDword\"=dword:xyz\nthis is not a registry line\n"
                              "\"Unclosed\"=\"no end\n\"BadHex\"=hex:0g,11\n"));
    // A key line with no closing bracket, and the value under it, also survive in the output.
    EXPECT_TRUE(text.contains("\n[Broken key 1797100104\n\"Orphan\"=\"value of an unreadable key\"\n"));
}

TEST(HiveFile, GarbageNeverCrashesTheReader)
{
    // Each input stops partway: unclosed brackets, escapes and hex lists, an overlong number,
    // stray bytes outside ASCII, and a continuation backslash at the very end.
    const QList<QByteArray> inputs = {
        "",
        "\n\n",
        "[",
        "[]",
        "[\\",
        "\"",
        "@",
        "@=",
        "@=hex(",
        "@=hex(zz):",
        "@=str(2):\"\\",
        "@=\"\\x\"",
        "[a\\\\\\\\b] 1",
        "[a] 99999999999999999999",
        "#time=",
        "\xff\xfe\x00",
        "WINE REGISTRY Version 2\n[k]\n\"v\"=hex:01,\\",
        "WINE REGISTRY Version 2\n[k]\n\"v\"=hex:01,\\\n",
    };
    for (const QByteArray &input : inputs) {
        HiveFile hive;
        hive.parse(input, QStringLiteral("garbage.reg"));
        // Whatever cannot be read is kept, so serialising gives back exactly the input.
        EXPECT_EQ(hive.toBytes(), input);
    }
}

TEST(HiveFile, DamagedCopiesOfTheFixtureRoundTripAndTakeEdits)
{
    const QByteArray original = readBytes(kFixture);
    // A fixed seed makes the 500 rounds the same on every run, so a failing round number can be
    // reproduced.
    QRandomGenerator random(7);
    // Characters that matter to the syntax; sizeof minus one leaves out the array's terminating
    // NUL.
    static const char alphabet[] = "[]\\\"@=:,#\n\r\x80\xe9 0aFx(";
    for (int round = 0; round < 500; ++round) {
        QByteArray damaged = original;
        // Four random edits per round: replace a byte, remove up to eight, or insert one.
        for (int n = 0; n < 4; ++n) {
            const auto at = qsizetype(random.bounded(int(damaged.size())));
            switch (random.bounded(3)) {
            case 0: damaged[at] = alphabet[random.bounded(int(sizeof alphabet) - 1)]; break;
            case 1: damaged.remove(at, 1 + random.bounded(8)); break;
            default: damaged.insert(at, alphabet[random.bounded(int(sizeof alphabet) - 1)]); break;
            }
        }
        HiveFile hive;
        hive.parse(damaged, QStringLiteral("damaged.reg"));
        ASSERT_EQ(hive.toBytes(), damaged) << "round " << round;
        // Edits on a damaged hive, including deleting the Software key just touched, must not
        // crash, and the output has to parse again.
        HiveFile::Key *key = hive.createPath(hive.rootKey(), {QStringLiteral("Software"), QStringLiteral("Test")});
        hive.setValue(key, RegValue::fromDWord(QStringLiteral("DWord"), 1));
        hive.deleteValue(key, QStringLiteral("Binary"));
        if (HiveFile::Key *gone = hive.child(hive.rootKey(), QStringLiteral("Software")))
            hive.deleteKey(gone);
        HiveFile again;
        again.parse(hive.toBytes(), QStringLiteral("again.reg"));
    }
}

TEST(HiveFile, HandEditedFileWithCarriageReturnsAndNoFinalNewline)
{
    // CRLF line endings, a hex list continued onto an indented line, and no newline after the last
    // value.
    const QByteArray text = "WINE REGISTRY Version 2\r\n;; All keys relative to REGISTRY\\\\Machine\r\n\r\n"
                            "[Software\\\\A] 1797100104\r\n\"v\"=hex:01,\\\r\n  02\r\n\"w\"=\"x\"";
    HiveFile hive;
    hive.parse(text, QStringLiteral("crlf.reg"));
    EXPECT_TRUE(hive.warnings().isEmpty());
    EXPECT_EQ(hive.toBytes(), text);
    HiveFile::Key *a = keyAt(hive, QStringLiteral("Software\\A"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(hive.value(a, QStringLiteral("v"))->data(), QByteArray::fromHex("0102"));
    EXPECT_EQ(hive.value(a, QStringLiteral("w"))->toText(), QStringLiteral("x"));
    hive.setValue(a, RegValue::fromString(QStringLiteral("z"), QStringLiteral("new")));
    HiveFile again;
    again.parse(hive.toBytes(), QStringLiteral("again.reg"));
    EXPECT_TRUE(again.warnings().isEmpty());
    // After the edit, z joins v and w.
    EXPECT_EQ(again.values(keyAt(again, QStringLiteral("Software\\A"))).size(), 3);
}

TEST(HiveFile, ChangedKeyIsWrittenInWineFormatAndTheRestStays)
{
    HiveFile hive;
    ASSERT_TRUE(hive.load(kFixture));
    const QByteArray before = hive.toBytes();
    HiveFile::Key *target = keyAt(hive, QStringLiteral("Software\\Target"));
    hive.setValue(target, RegValue::fromDWord(QStringLiteral("Added"), 0x1234));
    hive.setValue(target, RegValue::fromString(QStringLiteral("linked"), QStringLiteral("new\ttext"), REG_EXPAND_SZ));
    const QByteArray after = hive.toBytes();

    // The Target block runs from its key line to just before the Test key line; everything outside
    // it has to stay the same.
    const qsizetype start = before.indexOf("[Software\\\\Target]");
    const qsizetype end = before.indexOf("\n[Software\\\\Test]");
    EXPECT_EQ(after.left(start), before.left(start));
    EXPECT_TRUE(after.endsWith(before.mid(end)));
    // The rewritten block's length is after's size minus the unchanged tail, before.size() - end,
    // minus the unchanged head.
    const QByteArray block = after.mid(start, after.size() - (before.size() - end) - start);
    const QList<QByteArray> lines = block.split('\n');
    // Key line, #time line, two values, and the empty piece after the final newline.
    ASSERT_EQ(lines.size(), 5) << block.constData();
    EXPECT_TRUE(lines[0].startsWith("[Software\\\\Target] "));
    // Both the key line's seconds and the #time line have to be replaced by new ones.
    EXPECT_NE(lines[0], "[Software\\\\Target] 1797100104");
    EXPECT_TRUE(lines[1].startsWith("#time="));
    EXPECT_NE(lines[1], "#time=1dd8a6692d45dfc");
    EXPECT_EQ(lines[2], "\"Added\"=dword:00001234");
    // The value keeps the spelling Linked already in the file, and REG_EXPAND_SZ is written as
    // str(2) with the tab escaped.
    EXPECT_EQ(lines[3], "\"Linked\"=str(2):\"new\\ttext\"");
    EXPECT_EQ(lines[4], "");

    // The key line's seconds and the #time FILETIME name the same moment.
    const quint32 seconds = lines[0].mid(lines[0].indexOf("] ") + 2).toUInt();
    // Both stamps are written for one edit, so converting the FILETIME back has to give the key
    // line's seconds.
    const auto filetime = hiveformat::parseTimeLine(lines[1]);
    ASSERT_TRUE(filetime.has_value());
    EXPECT_EQ(hiveformat::unixSecondsFromFiletime(*filetime), seconds);
}

TEST(HiveFile, NewKeysGoWhereWineWouldWriteThem)
{
    HiveFile hive;
    ASSERT_TRUE(hive.load(kFixture));
    HiveFile::Key *software = keyAt(hive, QStringLiteral("Software"));
    // createPath makes both levels, but only the level holding a value gets a section of its own.
    HiveFile::Key *made = hive.createPath(software, {QStringLiteral("Tea"), QStringLiteral("Pot")});
    hive.setValue(made, RegValue::fromString({}, QStringLiteral("brewed")));
    HiveFile::Key *last = hive.createPath(software, {QStringLiteral("zz_end")});
    hive.setValue(last, RegValue::fromBinary(QStringLiteral("b"), QByteArray::fromHex("0102")));
    const QByteArray text = hive.toBytes();
    const qsizetype tea = text.indexOf("[Software\\\\Tea\\\\Pot] ");
    ASSERT_GE(tea, 0);
    // Sections are placed in name order, so Tea\Pot falls between Target and Test.
    EXPECT_GT(tea, text.indexOf("[Software\\\\Target]"));
    EXPECT_LT(tea, text.indexOf("[Software\\\\Test]"));
    EXPECT_EQ(text.indexOf("[Software\\\\Tea]"), -1); // a key with only subkeys is implied
    EXPECT_TRUE(text.mid(tea).contains("\n@=\"brewed\"\n\n[Software\\\\Test]"));
    // zz_end sorts after Zlast, so its block follows the last one, and the file still ends with a
    // single newline.
    EXPECT_TRUE(text.contains("\"v\"=\"last\"\n\n[Software\\\\zz_end] "));
    EXPECT_TRUE(text.endsWith("\"b\"=hex:01,02\n"));
    // In subKeyNames Tea is fourth, after Classes, Malformed and Target.
    EXPECT_EQ(hive.subKeyNames(software).at(3), QStringLiteral("Tea"));

    // Reading what was written gives the same keys and values.
    HiveFile again;
    again.parse(text, QStringLiteral("again.reg"));
    EXPECT_EQ(again.value(keyAt(again, QStringLiteral("Software\\Tea\\Pot")), {})->toText(), QStringLiteral("brewed"));
}

TEST(HiveFile, DeletesValuesAndKeysWithSubkeys)
{
    HiveFile hive;
    ASSERT_TRUE(hive.load(kFixture));
    HiveFile::Key *test = keyAt(hive, QStringLiteral("Software\\Test"));
    // The empty name is the default value; deleting a value that does not exist returns false.
    EXPECT_TRUE(hive.deleteValue(test, {}));
    EXPECT_FALSE(hive.deleteValue(test, QStringLiteral("no such value")));
    EXPECT_FALSE(hive.value(test, {}).has_value());
    // Deleting Test also removes its K[1]é subkey.
    hive.deleteKey(test);
    hive.deleteKey(keyAt(hive, QStringLiteral("Software\\Zlast")));
    const QByteArray text = hive.toBytes();
    EXPECT_FALSE(text.contains("Software\\\\Test"));
    EXPECT_EQ(keyAt(hive, QStringLiteral("Software\\Test\\K[1]\u00e9")), nullptr);
    // The file still ends as Wine ends it: after the last key's lines, no blank line.
    EXPECT_TRUE(text.endsWith("\"Linked\"=\"through the link\"\n"));
}

// A block without a #time line gets one when a value in it changes.
TEST(HiveFile, ChangingAValueOfAKeyWithoutATimeLine)
{
    // The same edit on blocks of 16383, 3 and 1 values, named with five decimal digits and holding
    // eight-digit hex dwords.
    for (const int count : {16383, 3, 1}) {
        SCOPED_TRACE(count);
        QByteArray text = "WINE REGISTRY Version 2\n[Software\\\\Big] 1797100104\n";
        for (int i = 0; i < count; ++i)
            text += QStringLiteral("\"v%1\"=dword:%2\n")
                        .arg(i, 5, 10, QLatin1Char('0'))
                        .arg(i, 8, 16, QLatin1Char('0'))
                        .toLatin1();
        HiveFile hive;
        hive.parse(text, QStringLiteral("big.reg"));
        HiveFile::Key *big = keyAt(hive, QStringLiteral("Software\\Big"));
        ASSERT_NE(big, nullptr);
        // V00000 matches v00000 without regard to case, and the stored name keeps its lower-case
        // spelling.
        hive.setValue(big, RegValue::fromString(QStringLiteral("V00000"), QStringLiteral("changed")));

        HiveFile again;
        again.parse(hive.toBytes(), QStringLiteral("again.reg"));
        EXPECT_TRUE(again.warnings().isEmpty());
        HiveFile::Key *read = keyAt(again, QStringLiteral("Software\\Big"));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(again.values(read).size(), count);
        EXPECT_EQ(again.value(read, QStringLiteral("v00000"))->toText(), QStringLiteral("changed"));
        EXPECT_EQ(again.values(read).first().name(), QStringLiteral("v00000"));
        if (count > 1) {
            EXPECT_EQ(again.value(read, QStringLiteral("v%1").arg(count - 1, 5, 10, QLatin1Char('0')))->toDWord(),
                      quint32(count - 1));
        }
        // The rewritten block now carries a #time line.
        EXPECT_TRUE(again.lastWriteTime(read).has_value());
    }
}

// Wine loads a key written twice as one key: later lines add values and override earlier ones
// (the name keeps its first spelling), the values come in name order, the last class counts.
TEST(HiveFile, AKeyWrittenTwiceReadsAsWineLoadsIt)
{
    HiveFile hive;
    ASSERT_TRUE(hive.load(kTwice));
    HiveFile::Key *twice = keyAt(hive, QStringLiteral("Software\\Twice"));
    ASSERT_NE(twice, nullptr);
    QStringList read;
    for (const RegValue &v : hive.values(twice))
        read << v.name() + QLatin1Char('=') + v.toText();
    // Values come in name order after the two sections merge: A from the last line that sets it, B
    // and C from one section each.
    EXPECT_EQ(read, QStringList({QStringLiteral("A=third"), QStringLiteral("B=only in the first block"),
                                 QStringLiteral("C=only in the second block"), QStringLiteral("Z=z")}));
    EXPECT_EQ(hive.value(twice, QStringLiteral("a"))->toText(), QStringLiteral("third"));
    EXPECT_EQ(hive.className(twice), QStringLiteral("SecondClass"));
    // The last write time comes from the later section's #time line.
    EXPECT_EQ(hive.lastWriteTime(twice), hiveformat::parseTimeLine("#time=1dd8abc6d357c4c"));
    EXPECT_EQ(hive.toBytes(), readBytes(kTwice));
}

// Deleting a value of a key written twice takes every line of that name, so reading the
// file again (as Wine does at its next start) brings no earlier one back.
TEST(HiveFile, DeletingAValueOfAKeyWrittenTwiceRemovesItWhole)
{
    HiveFile hive;
    ASSERT_TRUE(hive.load(kTwice));
    HiveFile::Key *twice = keyAt(hive, QStringLiteral("Software\\Twice"));
    ASSERT_NE(twice, nullptr);
    // Deleting by lower-case a removes every line named A in both sections, so a second delete
    // finds nothing.
    EXPECT_TRUE(hive.deleteValue(twice, QStringLiteral("a")));
    EXPECT_FALSE(hive.value(twice, QStringLiteral("A")).has_value());
    EXPECT_FALSE(hive.deleteValue(twice, QStringLiteral("A")));
    hive.setValue(twice, RegValue::fromString(QStringLiteral("Z"), QStringLiteral("changed")));

    const QByteArray text = hive.toBytes();
    EXPECT_FALSE(text.contains("\"A\"=")) << text.constData();
    EXPECT_FALSE(text.contains("\"a\"=")) << text.constData();
    // The Between section, which lies between the two parts of Twice, is left exactly as it was.
    EXPECT_TRUE(text.contains("\n\n[Software\\\\Between] 1797136978\n#time=1dd8abc6d357b16\n\"x\"=\"y\"\n\n"));
    HiveFile again;
    again.parse(text, QStringLiteral("again.reg"));
    HiveFile::Key *read = keyAt(again, QStringLiteral("Software\\Twice"));
    ASSERT_NE(read, nullptr);
    EXPECT_FALSE(again.value(read, QStringLiteral("A")).has_value());
    EXPECT_EQ(again.values(read).size(), 3);
    EXPECT_EQ(again.value(read, QStringLiteral("Z"))->toText(), QStringLiteral("changed"));
}

// Deleting a key written twice takes both of its sections: read again (as Wine does at its
// next start), the file brings no part of it back.
TEST(HiveFile, DeletingAKeyWrittenTwiceRemovesEveryBlockOfIt)
{
    HiveFile hive;
    ASSERT_TRUE(hive.load(kTwice));
    HiveFile::Key *twice = keyAt(hive, QStringLiteral("Software\\Twice"));
    ASSERT_NE(twice, nullptr);
    hive.deleteKey(twice);

    const QByteArray text = hive.toBytes();
    EXPECT_FALSE(text.contains("Twice")) << text.constData();
    EXPECT_TRUE(text.contains("[Software\\\\Between] 1797136978\n#time=1dd8abc6d357b16\n\"x\"=\"y\"\n"));
    HiveFile again;
    again.parse(text, QStringLiteral("again.reg"));
    EXPECT_EQ(keyAt(again, QStringLiteral("Software\\Twice")), nullptr);
    EXPECT_NE(keyAt(again, QStringLiteral("Software\\Between")), nullptr);
}

TEST(HiveFile, WineEscapesRoundTrip)
{
    struct Case
    {
        QString text;
        QByteArray escaped;
    };
    // \xe9 needs no padding before x, but before the hex digit a the code is written with four
    // digits so a is not read into it; likewise a NUL before the digit 7 is written \000, while
    // U+0001 before x needs only \1.
    const std::vector<Case> cases = {
        {QStringLiteral("a\"b\\c"), "a\\\"b\\\\c"},
        {QStringLiteral("\u00e9x"), "\\xe9x"},
        {QStringLiteral("\u00e9a"), "\\x00e9a"},
        {QStringLiteral("\u20ac"), "\\x20ac"},
        {QString(QChar(0)) + QStringLiteral("7"), "\\0007"},
        {QString(QChar(1)) + QStringLiteral("x"), "\\1x"},
        {QStringLiteral("\t\n\r\x1b"), "\\t\\n\\r\\e"},
    };
    for (const Case &c : cases) {
        // The second argument lists extra characters to escape, here the double quote.
        EXPECT_EQ(hiveformat::escape(c.text, "\""), c.escaped);
        // unescape reads from pos up to the closing quote, which is appended so the scan has an
        // end.
        QByteArray line = c.escaped + '"';
        qsizetype pos = 0;
        EXPECT_EQ(hiveformat::unescape(line, pos, '"').text, c.text);
    }
}

} // namespace
