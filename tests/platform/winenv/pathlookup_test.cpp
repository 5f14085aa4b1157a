/*
 * Checks how Windows paths are judged and mapped against a Wine-style prefix. FixturePrefix lays
 * out drive folders and dosdevices links in a temporary folder, listDriveFolders turns them into
 * drives, and a PathLookup built from those drives answers Exists, Missing or Unknown for each
 * path. The table-driven suite shares one fixture, made in SetUpTestSuite and deleted in
 * TearDownTestSuite, while the single tests each build their own. Further tests cover the syswow64
 * flag, the listing cache and clearCache, mapping in both directions, drive order and readiness,
 * and DOS wildcard matching.
 */
#include "platform/winenv/pathlookup.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

using namespace winenv;

// Lets gtest print QString values as quoted text when a comparison fails.
void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// The table test compares these names with EXPECT_STREQ, so a failing case prints state names, not
// enum numbers.
const char *stateName(PathState s)
{
    switch (s) {
    case PathState::Exists: return "Exists";
    case PathState::Missing: return "Missing";
    case PathState::Unknown: break;
    }
    // Unknown breaks out to here, and so does any value outside the listed enumerators.
    return "Unknown";
}

// A small prefix: drive C: on drive_c, D: on a folder, E: pointing nowhere,
// Z: on the host root, and the device links Wine puts beside them.
class FixturePrefix
{
public:
    // touch makes each file's parent folders, so the list also builds windows, Fonts, Program
    // Files and the rest. cdrom exists, so d: leads to a real folder, while e: leads to
    // ../not-there, which is never made.
    FixturePrefix()
    {
        const QString c = root() + QStringLiteral("/drive_c");
        for (const char *file : {"windows/system32/kernel32.dll", "windows/syswow64/only32.dll", "windows/win.ini",
                                 "windows/Fonts/arial.ttf", "Program Files/Some App/app.exe",
                                 "Program Files/Some App/LONGNA~1.TXT", "Program Files/Some App/data/readme",
                                 "users/john.doe/x.txt", "plain.txt", "Caf\xc3\xa9/\xc3\xa9t\xc3\xa9.txt"})
            touch(c + u'/' + QString::fromUtf8(file));
        QDir(root()).mkpath(QStringLiteral("cdrom"));
        QDir(root()).mkpath(QStringLiteral("dosdevices"));
        link(QStringLiteral("../drive_c"), QStringLiteral("dosdevices/c:"));
        link(QStringLiteral("../cdrom"), QStringLiteral("dosdevices/d:"));
        link(QStringLiteral("../not-there"), QStringLiteral("dosdevices/e:"));
        link(QStringLiteral("/"), QStringLiteral("dosdevices/z:"));
        // Links named c:: and com1 are not drive folders; the Drives test expects them left out of
        // the letters CDEZ.
        link(QStringLiteral("/dev/null"), QStringLiteral("dosdevices/c::"));
        link(QStringLiteral("/dev/ttyS0"), QStringLiteral("dosdevices/com1"));
        // dangling.exe points at a file that does not exist, and loop points at itself; the table
        // expects Unknown for both.
        link(QStringLiteral("nowhere.exe"), QStringLiteral("drive_c/dangling.exe"));
        link(QStringLiteral("loop"), QStringLiteral("drive_c/loop"));
    }

    QString root() const { return m_dir.path(); }

private:
    // Creates an empty file, first making every folder up to the last '/'.
    static void touch(const QString &path)
    {
        QDir().mkpath(path.left(path.lastIndexOf(u'/')));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
    }

    // An ASSERT inside a helper returns only from the helper, but the failure is still recorded on
    // the running test.
    void link(const QString &target, const QString &name) const
    {
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(root() + u'/' + name).constData()),
                  0);
    }

    // QTemporaryDir removes the whole tree when the fixture is destroyed, links included.
    QTemporaryDir m_dir;
};

struct LookupCase
{
    // Expected verdict for the path after {root} has been replaced.
    const char *path; // UTF-8; "{root}" stands for the fixture's host folder
    PathState expected;
};

void PrintTo(const LookupCase &c, std::ostream *os)
{
    *os << c.path;
}

class PathLookupTable : public ::testing::TestWithParam<LookupCase>
{
protected:
    // One prefix serves every table case; the test body only reads it.
    static void SetUpTestSuite() { s_prefix = new FixturePrefix; }
    static void TearDownTestSuite()
    {
        delete s_prefix;
        s_prefix = nullptr;
    }
    static inline FixturePrefix *s_prefix = nullptr;
};

TEST_P(PathLookupTable, ExistenceAsWindowsWouldJudgeIt)
{
    // The last argument lets system32 lookups fall back to syswow64; the Syswow64 test shows that
    // false turns this off.
    PathLookup lookup(listDriveFolders(s_prefix->root()), QStringLiteral("C:\\windows"), true);
    QString path = QString::fromUtf8(GetParam().path);
    path.replace(QLatin1String("{root}"), s_prefix->root().mid(1).replace(u'/', u'\\'));
    EXPECT_STREQ(stateName(lookup.exists(path)), stateName(GetParam().expected));
}

// Short names keep the table rows on one line.
constexpr auto E = PathState::Exists;
constexpr auto M = PathState::Missing;
constexpr auto U = PathState::Unknown;

// A lone '%' is plain text, so "C:\100%\x.exe" is Missing, while a %name% pair makes a path
// Unknown. A short name in a middle component is Unknown, but one that matches an existing file in
// the last component is Exists.
INSTANTIATE_TEST_SUITE_P(
    Mapper, PathLookupTable,
    ::testing::Values(
        // letter case and drive letters
        LookupCase{"C:\\windows\\system32\\kernel32.dll", E}, LookupCase{"c:\\WINDOWS\\System32\\KERNEL32.DLL", E},
        LookupCase{"C:\\CAF\xc3\x89\\\xc3\x89T\xc3\x89.TXT", E}, LookupCase{"C:\\Users\\JOHN.DOE\\x.txt", E},
        LookupCase{"C:\\windows\\system32\\gone.dll", M}, LookupCase{"C:\\gone\\deeper\\x.dll", M},
        LookupCase{"C:\\", E},
        // separators, "." and ".."
        LookupCase{"C:/windows//system32\\\\kernel32.dll", E},
        LookupCase{"C:\\windows\\.\\fonts\\..\\system32\\kernel32.dll", E},
        LookupCase{"C:\\..\\..\\windows\\win.ini", E},
        // trailing blanks and dots; trailing separator
        LookupCase{"C:\\windows\\win.ini.", E}, LookupCase{"C:\\windows\\win.ini . .", E},
        LookupCase{"C:\\windows\\system32\\", E}, LookupCase{"C:\\windows\\win.ini\\", M},
        LookupCase{"C:\\plain.txt\\x.exe", M},
        // namespace prefixes
        LookupCase{"\\??\\C:\\windows\\win.ini", E}, LookupCase{"\\\\?\\c:\\Windows\\WIN.INI", E},
        LookupCase{"\\\\?\\C:\\windows\\gone.ini", M}, LookupCase{"\\??\\unix\\{root}\\drive_c\\windows\\win.ini", E},
        LookupCase{"\\??\\unix\\{root}\\drive_c\\windows\\gone.ini", M},
        // paths that cannot be judged
        LookupCase{"\\\\server\\share\\x.exe", U}, LookupCase{"//server/share/x.exe", U},
        LookupCase{"\\\\?\\UNC\\server\\share\\x.exe", U}, LookupCase{"\\\\.\\PhysicalDrive0", U},
        LookupCase{"Q:\\x.exe", U}, LookupCase{"E:\\x.exe", U}, LookupCase{"C:x.exe", U}, LookupCase{"C:", U},
        LookupCase{"\\windows\\win.ini", U}, LookupCase{"win.ini", U}, LookupCase{"", U},
        LookupCase{"%SystemRoot%\\win.ini", U}, LookupCase{"C:\\windows\\%x%.dll", U}, LookupCase{"C:\\100%\\x.exe", M},
        LookupCase{"C:\\dangling.exe", U}, LookupCase{"C:\\loop", U}, LookupCase{"C:\\LOOP\\x.exe", U},
        LookupCase{"C:\\a<b.txt", U}, LookupCase{"C:\\windows\\win.ini:stream", U},
        // short names
        LookupCase{"C:\\PROGRA~1\\Some App\\app.exe", U}, LookupCase{"C:\\Program Files\\Some App\\longna~1.txt", E},
        LookupCase{"C:\\Program Files\\Some App\\NOTTHE~1.TXT", U},
        // wildcards in the last component
        LookupCase{"C:\\windows\\system32\\kernel*.dll", E}, LookupCase{"C:\\windows\\system32\\K?RNEL32.DLL", E},
        LookupCase{"C:\\windows\\system32\\*.*", E}, LookupCase{"C:\\windows\\fonts\\ARIAL.*", E},
        LookupCase{"C:\\windows\\system32\\*.xyz", M}, LookupCase{"C:\\windows\\sys*\\kernel32.dll", U},
        LookupCase{"C:\\Program Files\\Some*\\", E}, LookupCase{"C:\\Program Files\\Some App\\app*\\", M},
        // a 32-bit program's system32 is syswow64 on a 64-bit prefix
        LookupCase{"C:\\Windows\\System32\\only32.dll", E}, LookupCase{"C:\\windows\\system32\\gone32.dll", M}));

TEST(PathLookup, Syswow64IsTriedOnlyOnA64BitPrefix)
{
    FixturePrefix prefix;
    // With false, only32.dll, which exists only under syswow64, is Missing instead of Exists.
    PathLookup lookup(listDriveFolders(prefix.root()), QStringLiteral("C:\\windows"), false);
    EXPECT_EQ(lookup.exists(QStringLiteral("C:\\windows\\system32\\only32.dll")), PathState::Missing);
}

// The order matters. The first call caches the windows listing before new.ini exists. The
// exact-case query reaches the disk and finds the file, but the upper-case query reads the stale
// cache until clearCache drops it.
TEST(PathLookup, ListingsAreReadOncePerLookupObject)
{
    FixturePrefix prefix;
    PathLookup lookup(listDriveFolders(prefix.root()), QStringLiteral("C:\\windows"), true);
    EXPECT_EQ(lookup.exists(QStringLiteral("C:\\WINDOWS\\NEW.INI")), PathState::Missing);
    QFile(prefix.root() + QStringLiteral("/drive_c/windows/new.ini")).open(QIODevice::WriteOnly);
    // The exact name is always asked first; a different case needs the cached listing.
    EXPECT_EQ(lookup.exists(QStringLiteral("C:\\windows\\new.ini")), PathState::Exists);
    EXPECT_EQ(lookup.exists(QStringLiteral("C:\\WINDOWS\\NEW.INI")), PathState::Missing);
    lookup.clearCache();
    EXPECT_EQ(lookup.exists(QStringLiteral("C:\\WINDOWS\\NEW.INI")), PathState::Exists);
}

TEST(PathLookup, MapsBothWays)
{
    FixturePrefix prefix;
    const QString c = prefix.root() + QStringLiteral("/drive_c");
    PathLookup lookup(listDriveFolders(prefix.root()), QStringLiteral("C:\\windows"), true);
    // Existing components take their on-disk case (windows, system32), and the components that do
    // not exist are kept as written.
    EXPECT_EQ(lookup.hostPath(QStringLiteral("c:\\WINDOWS\\System32\\New Dir\\x.log")),
              c + QStringLiteral("/windows/system32/New Dir/x.log"));
    // A UNC path and a letter with no drive both map to an empty string.
    EXPECT_EQ(lookup.hostPath(QStringLiteral("\\\\server\\x")), QString());
    EXPECT_EQ(lookup.hostPath(QStringLiteral("Q:\\x")), QString());

    EXPECT_EQ(lookup.windowsPath(c + QStringLiteral("/windows/win.ini")), QStringLiteral("C:\\windows\\win.ini"));
    EXPECT_EQ(lookup.windowsPath(c), QStringLiteral("C:\\"));
    // A host path outside every drive folder maps through Z:, whose root is "/".
    EXPECT_EQ(lookup.windowsPath(QStringLiteral("/etc/passwd")), QStringLiteral("Z:\\etc\\passwd"));
}

TEST(Drives, ComeFromDosdevicesInLetterOrder)
{
    FixturePrefix prefix;
    // The letters come back sorted, and only from links named as a letter followed by ':'.
    const QList<WinDrive> drives = listDriveFolders(prefix.root());
    QString letters;
    for (const WinDrive &d : drives)
        letters += d.letter;
    EXPECT_EQ(letters, QStringLiteral("CDEZ"));
    EXPECT_TRUE(drives[0].ready);
    // The root is compared in canonical form because the temporary folder may sit behind a
    // symlink.
    EXPECT_EQ(drives[0].hostRoot, QDir(prefix.root() + QStringLiteral("/drive_c")).canonicalPath());
    EXPECT_TRUE(drives[1].ready);
    // E: is listed but not ready, since its link target is missing; queryVolume returns nothing
    // for it.
    EXPECT_FALSE(drives[2].ready);
    EXPECT_EQ(drives[3].hostRoot, QStringLiteral("/"));
    EXPECT_TRUE(queryVolume(drives[0]).has_value());
    EXPECT_GT(queryVolume(drives[0])->totalBytes, 0u);
    EXPECT_FALSE(queryVolume(drives[2]).has_value());
}

struct PatternCase
{
    const char *name;
    const char *pattern;
    bool matches;
};

class DosPattern : public ::testing::TestWithParam<PatternCase>
{
};

TEST_P(DosPattern, Matches)
{
    const PatternCase &c = GetParam();
    EXPECT_EQ(matchesDosPattern(QString::fromUtf8(c.name), QString::fromUtf8(c.pattern)), c.matches)
        << c.name << " ~ " << c.pattern;
}

INSTANTIATE_TEST_SUITE_P(
    Wildcards, DosPattern,
    ::testing::Values(PatternCase{"Kernel32.DLL", "kernel*.dll", true}, PatternCase{"kernel32.dll", "*.*", true},
                      PatternCase{"README", "*.*", true}, PatternCase{"README", "*.", true},
                      PatternCase{"a.txt", "*.", false}, PatternCase{"a.txt", "?.txt", true},
                      PatternCase{"ab.txt", "?.txt", false}, PatternCase{"a.txt", "a??.txt", true},
                      PatternCase{"abc.txt", "a??.txt", true}, PatternCase{"abcd.txt", "a??.txt", false},
                      PatternCase{"x.dll", "*.exe", false}, PatternCase{"\xc3\xa9t\xc3\xa9", "\xc3\x89*", true}));

} // namespace
