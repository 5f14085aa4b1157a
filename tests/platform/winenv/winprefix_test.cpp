/*
 * Checks WinPrefix::open against prefixes built from hand-written hive text. The HandMadePrefix
 * fixture makes drive folders, dosdevices links, system.reg and user.reg afresh for each test. The
 * tests then read back drive types, special folders, environment variables and %name% expansion.
 * Other tests cover opening a missing folder or a folder that is not a prefix, and taking
 * defaultPath from WINEPREFIX.
 */
#include "platform/winenv/winprefix.h"

#include "tests/support/testfiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <unistd.h>

using namespace winenv;
using testsupport::writeBytes;

void PrintTo(const QString &text, std::ostream *os);

namespace {

// The ASSERT returns only from this helper, but the running test is still marked as failed.
void link(const QString &target, const QString &name)
{
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(name).constData()), 0);
}

// A prefix with hand-written hives: drive settings, folders and variables.
class HandMadePrefix : public ::testing::Test
{
protected:
    // Seven drive folders, each linked from dosdevices, plus a d:: device link that must not count
    // as a drive.
    void SetUp() override
    {
        const QString root = m_dir.path();
        QDir(root).mkpath(QStringLiteral("drive_c/WINDOWS/System32"));
        QDir(root).mkpath(QStringLiteral("dosdevices"));
        for (const char *letter : {"c", "d", "e", "f", "g", "h", "y"})
            QDir(root).mkpath(QStringLiteral("drive_%1").arg(QLatin1String(letter)));
        for (const char *letter : {"c", "d", "e", "f", "g", "h", "y"})
            link(QStringLiteral("../drive_%1").arg(QLatin1String(letter)),
                 root + QStringLiteral("/dosdevices/%1:").arg(QLatin1String(letter)));
        link(QStringLiteral("/dev/sr0"), root + QStringLiteral("/dosdevices/d::"));
        // The hive gives each letter except C a type under Wine\Drives. It also sets
        // CommonFilesDir with a trailing blank and TEMP in both hives, and defines AppHome before
        // the MyBase it refers to, so the tests can check trimming, precedence and
        // order-independent expansion.
        ASSERT_TRUE(writeBytes(root + QStringLiteral("/system.reg"),
                               "WINE REGISTRY Version 2\n"
                               ";; All keys relative to \\\\Machine\n\n"
                               "#arch=win64\n\n"
                               "[Software\\\\Wow6432Node] 1700000000\n\n"
                               "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion] 1700000000\n"
                               "#time=1d9\n"
                               "\"CommonFilesDir\"=\"C:\\\\Program Files\\\\Common Files \"\n"
                               "\"ProgramFilesDir\"=\"C:\\\\Program Files\"\n"
                               "\"ProgramFilesDir (x86)\"=\"C:\\\\Program Files (x86)\"\n\n"
                               "[Software\\\\Microsoft\\\\Windows NT\\\\CurrentVersion] 1700000000\n"
                               "\"SystemRoot\"=\"C:\\\\WINDOWS\"\n\n"
                               "[Software\\\\Wine\\\\Drives] 1700000000\n"
                               "\"d:\"=\"cdrom\"\n\"e:\"=\"network\"\n\"f:\"=\"floppy\"\n\"g:\"=\"ramdisk\"\n"
                               "\"h:\"=\"hd\"\n\"y:\"=\"tape\"\n\n"
                               "[System\\\\CurrentControlSet\\\\Control\\\\Session Manager\\\\Environment] 1700000000\n"
                               "\"TEMP\"=str(2):\"%SystemRoot%\\\\temp\"\n"
                               "\"AppHome\"=str(2):\"%MyBase%\\\\app\"\n"
                               "\"MyBase\"=\"C:\\\\Caf\\x00e9\"\n"
                               "\"Odd\"=hex(2):25,00,00,00\n"
                               "\"Quoted\"=\"say \\\"hi\\\"\"\n"));
        // The user hive's TEMP overrides the machine one, and ToolDir uses a variable that only
        // the machine hive supplies.
        ASSERT_TRUE(writeBytes(root + QStringLiteral("/user.reg"), "WINE REGISTRY Version 2\n\n"
                                                                   "[Environment] 1700000000\n"
                                                                   "\"TEMP\"=\"C:\\\\users\\\\me\\\\Temp\"\n"
                                                                   "\"ToolDir\"=str(2):\"%ProgramFiles%\\\\Tool\"\n"));
    }

    QTemporaryDir m_dir;
};

TEST_F(HandMadePrefix, DrivesTakeTheirTypesFromWineSettings)
{
    const WinPrefix prefix = WinPrefix::open(m_dir.path());
    ASSERT_TRUE(prefix.isValid()) << prefix.errorString().toStdString();
    QString letters;
    QList<int> types;
    for (const WinDrive &d : prefix.drives()) {
        letters += d.letter;
        types.append(int(d.type));
        EXPECT_TRUE(d.ready);
    }
    EXPECT_EQ(letters, QStringLiteral("CDEFGHY"));
    // C has no Drives entry and gets 2, the same as h: set to "hd"; d: "cdrom" gives 4 and y:
    // "tape" gives 0.
    EXPECT_EQ(types, (QList<int>{2, 4, 3, 1, 5, 2, 0}));
}

TEST_F(HandMadePrefix, FoldersAndVariablesComeFromItsRegistry)
{
    const WinPrefix prefix = WinPrefix::open(m_dir.path());
    EXPECT_TRUE(prefix.is64Bit());
    EXPECT_EQ(prefix.windowsDirectory(), QStringLiteral("C:\\WINDOWS"));
    // The folder on disk is System32, but systemDirectory appends lower-case system32 to the
    // windows directory.
    EXPECT_EQ(prefix.systemDirectory(), QStringLiteral("C:\\WINDOWS\\system32"));
    EXPECT_EQ(prefix.programFilesDir(), QStringLiteral("C:\\Program Files"));
    // The trailing blank stored in the hive is gone.
    EXPECT_EQ(prefix.commonFilesDir(), QStringLiteral("C:\\Program Files\\Common Files"));

    // Variable names match regardless of case.
    EXPECT_EQ(prefix.environmentVariable(QStringLiteral("systemroot")), QStringLiteral("C:\\WINDOWS"));
    // This name is not set in the Environment key; its value comes from ProgramFilesDir (x86).
    EXPECT_EQ(prefix.environmentVariable(QStringLiteral("ProgramFiles(x86)")),
              QStringLiteral("C:\\Program Files (x86)"));
    // AppHome resolves even though MyBase is defined after it in the hive.
    EXPECT_EQ(prefix.environmentVariable(QStringLiteral("AppHome")), QStringLiteral("C:\\Caf\u00e9\\app"));
    EXPECT_EQ(prefix.environmentVariable(QStringLiteral("Quoted")), QStringLiteral("say \"hi\""));
    // The user hive wins over the machine hive for the same name.
    EXPECT_EQ(prefix.environmentVariable(QStringLiteral("TEMP")), QStringLiteral("C:\\users\\me\\Temp"));
    EXPECT_EQ(prefix.environmentVariable(QStringLiteral("ToolDir")), QStringLiteral("C:\\Program Files\\Tool"));

    EXPECT_EQ(prefix.expandEnvironment(QStringLiteral("%windir%\\System32\\x.dll")),
              QStringLiteral("C:\\WINDOWS\\System32\\x.dll"));
    // Unknown variables and a '%' with no closing partner stay as written.
    EXPECT_EQ(prefix.expandEnvironment(QStringLiteral("50% off %NotSet% %SYSTEMDRIVE%\\")),
              QStringLiteral("50% off %NotSet% C:\\"));
    // The first '%' stays literal, and the second opens the variable.
    EXPECT_EQ(prefix.expandEnvironment(QStringLiteral("%%ProgramFiles%")), QStringLiteral("%C:\\Program Files"));

    PathLookup lookup = prefix.createLookup();
    // A lower-case path still reaches WINDOWS/System32 on disk.
    EXPECT_EQ(lookup.exists(QStringLiteral("C:\\windows\\system32\\")), PathState::Exists);
}

TEST(NoPrefix, IsAClearStateWithAPlainMessage)
{
    QTemporaryDir dir;
    const QString absent = dir.filePath(QStringLiteral("nothing-here"));
    // A folder that does not exist gives an error naming that path and no drives.
    const WinPrefix none = WinPrefix::open(absent);
    EXPECT_FALSE(none.isValid());
    EXPECT_TRUE(none.errorString().contains(absent)) << none.errorString().toStdString();
    EXPECT_TRUE(none.drives().isEmpty());

    // An existing but empty folder fails because system.reg is missing, and the message says so.
    const WinPrefix notAPrefix = WinPrefix::open(dir.path());
    EXPECT_FALSE(notAPrefix.isValid());
    EXPECT_TRUE(notAPrefix.errorString().contains(QLatin1String("system.reg")));
}

TEST(NoPrefix, DefaultIsWineprefixElseDotWine)
{
    // WINEPREFIX is saved and restored because other tests in the process read the same
    // environment; if it was unset before, it stays unset.
    const QByteArray saved = qgetenv("WINEPREFIX");
    qputenv("WINEPREFIX", "/somewhere/pfx");
    EXPECT_EQ(WinPrefix::defaultPath(), QStringLiteral("/somewhere/pfx"));
    qunsetenv("WINEPREFIX");
    EXPECT_EQ(WinPrefix::defaultPath(), QDir::homePath() + QStringLiteral("/.wine"));
    if (!saved.isNull())
        qputenv("WINEPREFIX", saved);
}

} // namespace
