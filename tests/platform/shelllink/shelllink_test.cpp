/*
 * Tests ShellLink, which reads Windows shortcut files and picks a target path from them. Helpers
 * build shortcut bytes by hand, little-endian, one structure at a time, and parameterized cases
 * check which source wins when several are present and which inputs give no target. Truncated,
 * random, mutated and oversized input must give an empty target or an invalid link without
 * crashing. fromFile must refuse oversized files, FIFOs, folders and absent files. Where lnkinfo
 * and Wine are installed, the same files are read by lnkinfo, and shortcuts made by Wine's script
 * host must give lnkinfo's target.
 */
#include "platform/shelllink/shelllink.h"
#include "tests/support/testfiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace shelllink;
using testsupport::writeBytes;

// Readable failures.
void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// ---- Building shortcut files by hand -------------------------------------

void putU16(QByteArray &out, quint32 v)
{
    // Writes the low 16 bits little-endian, so 0x1234 gives bytes 34 12; higher bits are dropped.
    out.append(char(v & 0xFF));
    out.append(char((v >> 8) & 0xFF));
}

void putU32(QByteArray &out, quint32 v)
{
    // Low half first, so 0x4C gives bytes 4C 00 00 00.
    putU16(out, v & 0xFFFF);
    putU16(out, v >> 16);
}

QByteArray utf16z(const QString &text)
{
    QByteArray out;
    // UTF-16 code units, little-endian, then a 16-bit zero, so "x" gives 78 00 00 00.
    for (QChar c : text)
        putU16(out, c.unicode());
    putU16(out, 0);
    return out;
}

QByteArray header(quint32 flags)
{
    QByteArray out;
    // The first field, 0x4C, equals the 76 bytes the header is padded to. The flags follow at
    // offset 20, after this field and the 16-byte clsid, and every later field stays zero.
    putU32(out, 0x4C);
    const unsigned char clsid[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                     0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
    out.append(reinterpret_cast<const char *>(clsid), 16);
    putU32(out, flags);
    // Padding to 76 bytes puts an ID list or link information, when one is appended, right after
    // the header.
    out.append(QByteArray(76 - out.size(), '\0'));
    return out;
}

// Inputs of linkInfo(); when localBaseUnicode is empty, no Unicode fields are written.
struct LinkInfoParts
{
    QByteArray localBase;     // ANSI, without NUL
    QByteArray suffix;        // ANSI, without NUL
    QString localBaseUnicode; // used when not empty
    bool network = false;     // network part only
};

// Lays out a header of 32-bit fields followed by a body whose parts are found by offsets from the
// start. The header is 0x1C bytes (seven fields), or 0x24 (nine fields) with the two Unicode
// offsets. For "C:\a.exe" with no suffix, the volume part sits at 28 (17 bytes), the base at 45 (9
// bytes with its NUL) and the suffix NUL at 54, for a total of 55.
QByteArray linkInfo(const LinkInfoParts &p)
{
    const bool unicode = !p.localBaseUnicode.isEmpty();
    const quint32 headerSize = unicode ? 0x24 : 0x1C;
    QByteArray volume;
    // Four 32-bit fields and a NUL make 17 bytes; the first field, 0x11, equals that length.
    putU32(volume, 0x11);
    putU32(volume, 3);
    putU32(volume, 0x1234);
    putU32(volume, 0x10);
    volume.append('\0');
    QByteArray body;
    // Flag 1 goes with the volume and base path written below, flag 2 with the network part; they
    // are never both set.
    quint32 flags = p.network ? 2 : 1;
    quint32 volumeOffset = 0, baseOffset = 0, netOffset = 0, suffixOffset = 0, baseUni = 0, suffixUni = 0;
    // Offsets count from the start of the link information, so each one is the header size plus
    // what the body holds so far.
    auto offset = [&] { return quint32(headerSize + body.size()); };
    if (p.network) {
        netOffset = offset();
        QByteArray net;
        // Five 32-bit fields (20 bytes, 0x14), then the share name with its NUL (15 bytes) and one
        // more NUL make 16 bytes. The first field, 0x14 + 16, is therefore the part's length, and
        // the third, 0x14, is where the name starts.
        putU32(net, 0x14 + 16);
        putU32(net, 0);
        putU32(net, 0x14);
        putU32(net, 0);
        putU32(net, 0);
        net.append("\\\\server\\share\0", 15);
        net.append('\0');
        body.append(net);
    } else {
        volumeOffset = offset();
        body.append(volume);
        baseOffset = offset();
        body.append(p.localBase + '\0');
    }
    // The suffix follows whichever part was written, and it is NUL-terminated even when empty.
    suffixOffset = offset();
    body.append(p.suffix + '\0');
    if (unicode) {
        // The header size is even, so padding the body to an even length puts the UTF-16 strings
        // on even offsets.
        if (body.size() % 2)
            body.append('\0');
        baseUni = offset();
        body.append(utf16z(p.localBaseUnicode));
        suffixUni = offset();
        // The Unicode suffix is the ANSI suffix widened byte by byte as Latin-1.
        body.append(utf16z(QString::fromLatin1(p.suffix)));
    }
    QByteArray out;
    // Total length comes first, then the header size, which tells the 0x1C form from the 0x24
    // form.
    putU32(out, headerSize + body.size());
    putU32(out, headerSize);
    putU32(out, flags);
    putU32(out, volumeOffset);
    putU32(out, baseOffset);
    putU32(out, netOffset);
    putU32(out, suffixOffset);
    if (unicode) {
        putU32(out, baseUni);
        putU32(out, suffixUni);
    }
    return out + body;
}

// Each item starts with its own 16-bit length, which counts that field and the type byte, so a
// 17-byte body makes a 20-byte item.
QByteArray item(quint8 type, const QByteArray &body)
{
    QByteArray out;
    putU16(out, 3 + body.size());
    out.append(char(type));
    return out + body;
}

QByteArray myComputerItem()
{
    const unsigned char clsid[16] = {0xE0, 0x4F, 0xD0, 0x20, 0xEA, 0x3A, 0x69, 0x10,
                                     0xA2, 0xD8, 0x08, 0x00, 0x2B, 0x30, 0x30, 0x9D};
    // Type 0x1F, a zero byte and the 16-byte clsid make a 20-byte item.
    return item(0x1F, QByteArray(1, '\0') + QByteArray(reinterpret_cast<const char *>(clsid), 16));
}

QByteArray volumeItem(const QByteArray &root)
{
    // The root string with its NUL is padded to a 22-byte body, so "C:\" gives a 25-byte item of
    // type 0x2F.
    QByteArray body = root + '\0';
    body.append(QByteArray(22 - body.size(), '\0'));
    return item(0x2F, body);
}

// A file entry with an 8.3 primary name and, when given, a version-9
// extension block carrying the long name, as recent Windows writes them.
QByteArray fileItem(const QByteArray &shortName, const QString &longName = {})
{
    QByteArray body(11, '\0'); // unknown, size, date, attributes
    body.append(shortName + '\0');
    // Keeps the whole item, 3 bytes of length and type plus the body, at an even length. WINDOWS
    // gives 11 + 8 = 19 body bytes, 22 in all, so no pad; a 2-character name gives 14 and 17, so
    // one zero is added.
    if ((3 + body.size()) % 2)
        body.append('\0');
    if (!longName.isEmpty()) {
        // The block's size counts the whole block and is patched once the long name is in. For
        // Windows: 46 bytes up to the name, 16 for its UTF-16 text and NUL, and 2 for the final
        // zero, so 64.
        QByteArray ext;
        putU16(ext, 0);          // size, patched below
        putU16(ext, 9);          // version
        putU32(ext, 0xBEEF0004); // signature
        ext.append(QByteArray(46 - ext.size(), '\0'));
        ext.append(utf16z(longName));
        putU16(ext, 0);
        ext[0] = char(ext.size() & 0xFF);
        ext[1] = char(ext.size() >> 8);
        body.append(ext);
    }
    return item(0x32, body);
}

QByteArray idList(const QList<QByteArray> &items)
{
    // Items go back to back, then a 16-bit zero ends the list; the leading size counts the items
    // and that zero but not itself.
    QByteArray list;
    for (const QByteArray &i : items)
        list.append(i);
    putU16(list, 0);
    QByteArray out;
    putU16(out, list.size());
    return out + list;
}

QByteArray environmentBlock(const QString &target, quint32 signature = 0xA0000001)
{
    QByteArray out;
    // 0x314 is 788: 8 bytes of size and signature, 260 ANSI bytes and 520 UTF-16 bytes, each
    // string zero-padded to its field.
    putU32(out, 0x314);
    putU32(out, signature);
    QByteArray ansi = target.toLatin1();
    ansi.append(QByteArray(260 - ansi.size(), '\0'));
    QByteArray uni = utf16z(target);
    uni.append(QByteArray(520 - uni.size(), '\0'));
    return out + ansi + uni;
}

QByteArray terminal()
{
    // Four zero bytes end the list of extra blocks; without them a link is invalid, as
    // NoTerminalBlock shows.
    return QByteArray(4, '\0');
}

QByteArray countedUnicode(const QString &text)
{
    QByteArray out;
    // A 16-bit count of UTF-16 units, then the units with no terminating zero, as placed after the
    // link information in StringsAreSkipped.
    putU16(out, text.size());
    for (QChar c : text)
        putU16(out, c.unicode());
    return out;
}

// Header flag bits as the cases set them. ForceNoLinkInfoFlag, 0x100, lies in the second byte of
// the flags field, at offset 21 of the file.
constexpr quint32 IdListFlag = 0x1, LinkInfoFlag = 0x2, ArgumentsFlag = 0x20, UnicodeFlag = 0x80,
                  ForceNoLinkInfoFlag = 0x100, ExpStringFlag = 0x200, DarwinFlag = 0x1000;

const QByteArray NotepadIdList = idList(
    {myComputerItem(), volumeItem("C:\\"), fileItem("WINDOWS", "Windows"), fileItem("NOTEPAD.EXE", "notepad.exe")});

// Declared here so BuiltLinks can compare with lnkinfo; the definition sits with the Wine tests
// below.
QString lnkinfoPath(const QString &file);

// ---- Hand-built shortcuts --------------------------------------------------

struct BuiltCase
{
    const char *name;
    QByteArray bytes;
    QString target;
    // What isValid must return; only NoTerminalBlock expects false.
    bool valid = true;
    bool peerAgrees = true; // lnkinfo shows the link information even when a flag says not to use it
};

void PrintTo(const BuiltCase &c, std::ostream *os)
{
    *os << c.name;
}

class BuiltLinks : public ::testing::TestWithParam<BuiltCase>
{
};

TEST_P(BuiltLinks, TargetFollowsTheSourcesInOrder)
{
    const BuiltCase &c = GetParam();
    // An empty expected target means the case must yield no target at all.
    const ShellLink link = ShellLink::fromBytes(c.bytes);
    EXPECT_EQ(link.isValid(), c.valid);
    EXPECT_EQ(link.targetPath(), c.target);

    // lnkinfo reads the same file the same way where it names one target.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("x.lnk"));
    ASSERT_TRUE(writeBytes(file, c.bytes));
    const QString peer = lnkinfoPath(file);
    // lnkinfo is consulted only when it is installed (otherwise peer is null), when the case
    // expects a target, and when peerAgrees allows it.
    if (!peer.isNull() && !c.target.isEmpty() && c.peerAgrees) {
        EXPECT_EQ(peer, c.target);
    }
}

const QByteArray UnicodeTail = utf16z(QStringLiteral("x"));

// The environment block wins over link information and the ID list. Link information joins base
// and suffix and prefers the Unicode base, and ANSI bytes are read as Windows-1252, so E9 and 80
// become é and €. ForceNoLinkInfo falls back to the ID list, and so does a set ExpString flag with
// no block. Counted strings are skipped. Network or UNC link information, Darwin data and a
// non-file ID list give no target, even with a usable ID list present.
INSTANTIATE_TEST_SUITE_P(
    Sources, BuiltLinks,
    ::testing::Values(
        BuiltCase{"EnvironmentFirst",
                  header(IdListFlag | LinkInfoFlag | ExpStringFlag) + NotepadIdList
                      + linkInfo({"C:\\Windows\\notepad.exe", {}, {}, false})
                      + environmentBlock(QStringLiteral("%windir%\\notepad.exe")) + terminal(),
                  QStringLiteral("%windir%\\notepad.exe")},
        BuiltCase{"LinkInfoBaseAndSuffix",
                  header(LinkInfoFlag) + linkInfo({"C:\\Program Files\\", "App\\a.exe", {}, false}) + terminal(),
                  QStringLiteral("C:\\Program Files\\App\\a.exe")},
        BuiltCase{"LinkInfoUnicode",
                  header(LinkInfoFlag)
                      + linkInfo({"C:\\Caf?\\", "b.exe", QStringLiteral("C:\\Caf\u00e9 \u20ac\\"), false}) + terminal(),
                  QStringLiteral("C:\\Caf\u00e9 \u20ac\\b.exe")},
        BuiltCase{"LinkInfoWindows1252",
                  header(LinkInfoFlag) + linkInfo({"C:\\Caf\xe9\\\x80.exe", {}, {}, false}) + terminal(),
                  QStringLiteral("C:\\Caf\u00e9\\\u20ac.exe")},
        BuiltCase{"IdListLongNames", header(IdListFlag) + NotepadIdList + terminal(),
                  QStringLiteral("C:\\Windows\\notepad.exe")},
        BuiltCase{"ForceNoLinkInfoUsesIdList",
                  header(IdListFlag | LinkInfoFlag | ForceNoLinkInfoFlag) + NotepadIdList
                      + linkInfo({"D:\\elsewhere.exe", {}, {}, false}) + terminal(),
                  QStringLiteral("C:\\Windows\\notepad.exe"), true, false},
        BuiltCase{"ExpStringFlagWithoutBlockFallsBack",
                  header(LinkInfoFlag | ExpStringFlag) + linkInfo({"C:\\a.exe", {}, {}, false}) + terminal(),
                  QStringLiteral("C:\\a.exe")},
        BuiltCase{"StringsAreSkipped",
                  header(LinkInfoFlag | ArgumentsFlag | UnicodeFlag) + linkInfo({"C:\\a.exe", {}, {}, false})
                      + countedUnicode(QStringLiteral("-s")) + terminal(),
                  QStringLiteral("C:\\a.exe")},
        BuiltCase{"NoTerminalBlock", header(LinkInfoFlag) + linkInfo({"C:\\a.exe", {}, {}, false}), QString(), false},
        BuiltCase{"NetworkLinkInfo",
                  header(IdListFlag | LinkInfoFlag) + NotepadIdList + linkInfo({{}, "x.exe", {}, true}) + terminal(),
                  QString()},
        BuiltCase{"UncLocalPath",
                  header(LinkInfoFlag) + linkInfo({"\\\\server\\share\\x.exe", {}, {}, false}) + terminal(), QString()},
        BuiltCase{"DarwinFlag",
                  header(LinkInfoFlag | DarwinFlag) + linkInfo({"C:\\a.exe", {}, {}, false})
                      + environmentBlock(QStringLiteral("[product]>feature"), 0xA0000006) + terminal(),
                  QString()},
        BuiltCase{"DarwinBlockOnly",
                  header(LinkInfoFlag) + linkInfo({"C:\\a.exe", {}, {}, false})
                      + environmentBlock(QStringLiteral("[product]>feature"), 0xA0000006) + terminal(),
                  QString()},
        BuiltCase{"ControlPanelItem", header(IdListFlag) + idList({item(0x1F, QByteArray(17, '\x21'))}) + terminal(),
                  QString()}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- Bad files ---------------------------------------------------------------

const QByteArray GoodLink = header(IdListFlag | LinkInfoFlag | ExpStringFlag) + NotepadIdList
                            + linkInfo({"C:\\Program Files\\", "App\\a.exe", {}, false})
                            + environmentBlock(QStringLiteral("%ProgramFiles%\\App\\a.exe")) + terminal();

TEST(ShellLinkBadFiles, EveryTruncationGivesAnEmptyTarget)
{
    // GoodLink has an environment block, so its whole form gives the environment location.
    ASSERT_EQ(ShellLink::fromBytes(GoodLink).targetPath(), QStringLiteral("%ProgramFiles%\\App\\a.exe"));
    // Cuts at every length from 0 up to one byte short; even a cut inside the final terminal block
    // must give nothing.
    for (qsizetype n = 0; n < GoodLink.size(); ++n) {
        const QString target = ShellLink::fromBytes(GoodLink.first(n)).targetPath();
        EXPECT_TRUE(target.isEmpty()) << "cut at " << n << ": " << target.toStdString();
    }
}

TEST(ShellLinkBadFiles, RandomBytesAndMutationsAreSafe)
{
    // A fixed seed makes every run use the same bytes, so a failure can be replayed.
    QRandomGenerator rng(7);
    for (int round = 0; round < 2000; ++round) {
        // Even rounds are 1 to 1999 random bytes and must be invalid. Odd rounds overwrite 8
        // random bytes of GoodLink and are only checked for not crashing, since such a link may
        // still be valid.
        QByteArray bytes = round % 2 ? GoodLink : QByteArray(int(rng.bounded(1, 2000)), '\0');
        if (round % 2 == 0) {
            for (char &b : bytes)
                b = char(rng.bounded(256));
        } else {
            for (int i = 0; i < 8; ++i)
                bytes[rng.bounded(int(bytes.size()))] = char(rng.bounded(256));
        }
        const ShellLink link = ShellLink::fromBytes(bytes); // must neither crash nor read out of bounds
        if (round % 2 == 0) {
            EXPECT_FALSE(link.isValid());
        }
    }
}

TEST(ShellLinkBadFiles, HugeSizesAndOffsetsGiveAnEmptyTarget)
{
    // Each bad input below damages one size or offset in otherwise good bytes.
    QByteArray idListTooLong = header(IdListFlag) + NotepadIdList + terminal();
    // Bytes 76 and 77 are the ID list's size, right after the 76-byte header; 0xFFFF runs far past
    // the file.
    idListTooLong[76] = '\xFF';
    idListTooLong[77] = '\xFF';

    QByteArray info = linkInfo({"C:\\a.exe", {}, {}, false});
    QByteArray farBase = info;
    // Bytes 16 to 19 of the link information hold the base path offset, so 0xF0F0F0F0 points
    // outside it.
    for (int i = 16; i < 20; ++i)
        farBase[i] = '\xF0'; // local base path offset
    QByteArray baseInHeader = info;
    baseInHeader[16] = 0x04; // the local base path offset points into the header
    baseInHeader[17] = baseInHeader[18] = baseInHeader[19] = 0;
    QByteArray farSuffix = info;
    // Bytes 24 to 27 hold the suffix offset, here 0x7F7F7F7F.
    for (int i = 24; i < 28; ++i)
        farSuffix[i] = '\x7F';
    QByteArray infoTooLong = info;
    // Byte 3 is the top byte of the total size, so the link information claims at least 0x10000000
    // bytes.
    infoTooLong[3] = '\x10';

    QByteArray unterminated = header(LinkInfoFlag) + linkInfo({"C:\\a.exe", {}, {}, false});
    // Cut just after a.exe: the base path loses its NUL, and no suffix or terminal follows.
    unterminated.chop(unterminated.size() - unterminated.indexOf("a.exe") - 5);

    QByteArray itemTooLong = header(IdListFlag) + NotepadIdList + terminal();
    // Byte 78 is the low byte of the first item's size, raising it from 20 to 0xF0, which is 240.
    itemTooLong[78] = '\xF0';

    // The count 0xFFFF promises far more characters than the two bytes that follow.
    QByteArray stringTooLong = header(LinkInfoFlag | ArgumentsFlag) + info + QByteArray("\xFF\xFF-s", 4);

    QByteArray blockTooLong = header(LinkInfoFlag | ExpStringFlag) + info
                              + environmentBlock(QStringLiteral("%x%\\a.exe"));
    // That byte is the second of the block's 32-bit size, turning 0x314 into 0x7F14, longer than
    // the bytes left.
    blockTooLong[blockTooLong.size() - 0x314 + 1] = '\x7F';

    for (const QByteArray &bad :
         {idListTooLong, header(LinkInfoFlag) + farBase + terminal(), header(LinkInfoFlag) + baseInHeader + terminal(),
          header(LinkInfoFlag) + farSuffix + terminal(), header(LinkInfoFlag) + infoTooLong + terminal(), unterminated,
          itemTooLong, stringTooLong, blockTooLong}) {
        EXPECT_TRUE(ShellLink::fromBytes(bad).targetPath().isEmpty());
    }

    QByteArray wrongClsid = GoodLink;
    // Byte 5 lies in the 16-byte clsid; changing it must make the link invalid, not merely leave
    // it without a target.
    wrongClsid[5] = 0x15;
    EXPECT_FALSE(ShellLink::fromBytes(wrongClsid).isValid());
}

TEST(ShellLinkFiles, OnlyRegularFilesOfAtMostTheCapAreRead)
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.lnk"));
    ASSERT_TRUE(writeBytes(good, GoodLink));
    EXPECT_EQ(ShellLink::fromFile(good).targetPath(), QStringLiteral("%ProgramFiles%\\App\\a.exe"));

    const QString big = dir.filePath(QStringLiteral("big.lnk"));
    // The file begins with a good link, but its length, GoodLink plus MaxFileSize, is over the
    // cap.
    ASSERT_TRUE(writeBytes(big, GoodLink + QByteArray(ShellLink::MaxFileSize, '\0')));
    EXPECT_FALSE(ShellLink::fromFile(big).isValid());

    // A FIFO named like a shortcut must not block: nobody ever writes to it.
    const QString fifo = dir.filePath(QStringLiteral("x.lnk"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QElapsedTimer timer;
    timer.start();
    // The call must return at once; a plain read of a FIFO would wait for a writer that never
    // comes.
    EXPECT_FALSE(ShellLink::fromFile(fifo).isValid());

    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.lnk")));
    // Folders and missing files are invalid too, whatever their name.
    EXPECT_FALSE(ShellLink::fromFile(dir.filePath(QStringLiteral("folder.lnk"))).isValid());
    EXPECT_FALSE(ShellLink::fromFile(dir.filePath(QStringLiteral("absent.lnk"))).isValid());
}

// ---- Shortcuts made by Wine, read by lnkinfo too -----------------------------

// lnkinfo's view of the target: the environment location when the file has
// one, else the local path. A null string when lnkinfo is not installed.
QString lnkinfoPath(const QString &file)
{
    // A null string lets callers tell "not installed" from an empty answer; a run longer than 30 s
    // is treated the same way.
    if (QStandardPaths::findExecutable(QStringLiteral("lnkinfo")).isEmpty())
        return {};
    QProcess p;
    p.start(QStringLiteral("lnkinfo"), {file});
    if (!p.waitForFinished(30000))
        return {};
    QString local, environment;
    for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n')) {
        // lnkinfo prints key: value lines; the key is trimmed of its indent, and the value is kept
        // as printed.
        const qsizetype colon = line.indexOf(QLatin1String(": "));
        if (colon < 0)
            continue;
        const QString key = line.left(colon).trimmed();
        const QString value = line.mid(colon + 2);
        if (key == QLatin1String("Local path"))
            local = value;
        else if (key == QLatin1String("Environment variables location"))
            environment = value;
    }
    // The environment location comes first, matching the order ShellLink follows in
    // EnvironmentFirst.
    return environment.isEmpty() ? local : environment;
}

class WineShortcuts : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("wine")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("lnkinfo")).isEmpty())
            return;
        s_dir = new QTemporaryDir;
        const QString prefix = s_dir->filePath(QStringLiteral("prefix"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("WINEPREFIX"), prefix);
        env.insert(QStringLiteral("WINEDEBUG"), QStringLiteral("-all"));
        // No menu entries: winemenubuilder outlives the program and writes into the shared $HOME.
        env.insert(QStringLiteral("WINEDLLOVERRIDES"), QStringLiteral("mscoree,mshtml=;winemenubuilder.exe=d"));
        auto run = [&](const QString &program, const QStringList &args) {
            QProcess p;
            p.setProcessEnvironment(env);
            p.setProcessChannelMode(QProcess::MergedChannels);
            p.start(program, args);
            p.waitForFinished(300000);
            // The calls below ignore this result; a missing shortcut fails TargetsMatchLnkinfo
            // instead.
            return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        };
        run(QStringLiteral("wineboot"), {QStringLiteral("-i")});
        run(QStringLiteral("wineserver"), {QStringLiteral("-w")});

        // Wine's script host reads the script in the ANSI code page.
        QByteArray script = "Set sh = CreateObject(\"WScript.Shell\")\r\n";
        int n = 0;
        // One CreateShortcut, TargetPath, Arguments and Save per target, with CRLF line ends.
        // Target bytes go in unchanged, so the E9 in entry 3 stays a single ANSI byte.
        for (const char *target : Targets) {
            script += "Set l = sh.CreateShortcut(\"C:\\users\\Public\\s" + QByteArray::number(n++)
                      + ".lnk\")\r\nl.TargetPath = \"" + QByteArray(target)
                      + "\"\r\nl.Arguments = \"/x\"\r\nl.Save\r\n";
        }
        const QString vbs = s_dir->filePath(QStringLiteral("make.vbs"));
        ASSERT_TRUE(writeBytes(vbs, script));
        // cscript gets the script through drive Z:, which Wine maps to the host's root, with the
        // host path's slashes turned into backslashes.
        run(QStringLiteral("wine"), {QStringLiteral("cscript"), QStringLiteral("//nologo"),
                                     QStringLiteral("Z:") + QDir::toNativeSeparators(vbs).replace(u'/', u'\\')});
        // Waits for the server to exit, then kills anything left, so the shortcut files are
        // complete and nothing holds the prefix.
        run(QStringLiteral("wineserver"), {QStringLiteral("-w")});
        run(QStringLiteral("wineserver"), {QStringLiteral("-k")});
        s_public = prefix + QStringLiteral("/drive_c/users/Public");
    }

    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }

    void SetUp() override
    {
        if (!s_dir)
            GTEST_SKIP() << "wine or lnkinfo is not installed";
    }

    // An installed file, a missing file, a folder, a non-ASCII name in the ANSI code page, an
    // absent drive and a UNC path.
    static constexpr const char *Targets[] = {
        "C:\\windows\\notepad.exe",
        "C:\\Program Files\\Missing App\\gone.exe",
        "C:\\windows",
        "C:\\Program Files\\Caf\xe9\\app.exe",
        "Q:\\nodrive\\deep\\x.exe",
        "\\\\server\\share\\x.exe",
    };
    static inline QTemporaryDir *s_dir = nullptr;
    static inline QString s_public;
};

TEST_F(WineShortcuts, TargetsMatchLnkinfo)
{
    // lnkinfo must name a target for every shortcut, and ours must equal it, except that a UNC
    // path from lnkinfo means ours gives no target.
    for (int n = 0; n < int(std::size(Targets)); ++n) {
        const QString file = s_public + QStringLiteral("/s%1.lnk").arg(n);
        ASSERT_TRUE(QFile::exists(file)) << file.toStdString();
        const QString peer = lnkinfoPath(file);
        ASSERT_FALSE(peer.isEmpty()) << file.toStdString();
        const ShellLink link = ShellLink::fromFile(file);
        EXPECT_TRUE(link.isValid());
        const QString expected = peer.startsWith(QLatin1String("\\\\")) ? QString() : peer;
        EXPECT_EQ(link.targetPath(), expected) << file.toStdString();
        EXPECT_EQ(link.arguments(), QStringLiteral("/x"));
    }
    // s3's target must also be the literal text with é, not just whatever lnkinfo shows.
    EXPECT_EQ(ShellLink::fromFile(s_public + QStringLiteral("/s3.lnk")).targetPath(),
              QStringLiteral("C:\\Program Files\\Caf\u00e9\\app.exe"));
}

TEST_F(WineShortcuts, IdListAloneGivesTheSameTarget)
{
    // Drop the link information so the item-ID list is all that is left.
    for (int n : {0, 1, 3, 4}) {
        // Entries 2 and 5, the folder and the UNC path, are left out.
        QFile f(s_public + QStringLiteral("/s%1.lnk").arg(n));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray bytes = f.readAll();
        // Flags start at offset 20, so bit 0x01 of byte 21 is 0x100, ForceNoLinkInfoFlag. The file
        // on disk is untouched, so fromFile still reads it with its link information.
        bytes[21] = char(bytes[21] | 0x01); // ForceNoLinkInfo
        EXPECT_EQ(ShellLink::fromBytes(bytes).targetPath(), ShellLink::fromFile(f.fileName()).targetPath());
        // targetSource confirms the target really came from the ID list.
        EXPECT_EQ(ShellLink::fromBytes(bytes).targetSource(), ShellLink::TargetSource::IdList);
    }
}

} // namespace
