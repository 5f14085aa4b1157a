#include "platform/winenv/winprefix.h"

#include "platform/registry/registry.h"
#include "tests/support/testfiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <unistd.h>

using namespace registry;
using namespace winenv;
using testsupport::writeBytes;

void PrintTo(const QString &text, std::ostream *os);

namespace {

void link(const QString &target, const QString &name)
{
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(name).constData()), 0);
}

// A prefix with hand-written hives: drive settings, folders and variables.
class HandMadePrefix : public ::testing::Test
{
protected:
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
    EXPECT_EQ(types, (QList<int>{2, 4, 3, 1, 5, 2, 0}));
}

TEST_F(HandMadePrefix, FoldersAndVariablesComeFromItsRegistry)
{
    const WinPrefix prefix = WinPrefix::open(m_dir.path());
    EXPECT_TRUE(prefix.is64Bit());
    EXPECT_EQ(prefix.windowsDirectory(), QStringLiteral("C:\\WINDOWS"));
    EXPECT_EQ(prefix.systemDirectory(), QStringLiteral("C:\\WINDOWS\\system32"));
    EXPECT_EQ(prefix.programFilesDir(), QStringLiteral("C:\\Program Files"));
    EXPECT_EQ(prefix.commonFilesDir(), QStringLiteral("C:\\Program Files\\Common Files"));

    EXPECT_EQ(prefix.environmentVariable(QStringLiteral("systemroot")), QStringLiteral("C:\\WINDOWS"));
    EXPECT_EQ(prefix.environmentVariable(QStringLiteral("ProgramFiles(x86)")),
              QStringLiteral("C:\\Program Files (x86)"));
    EXPECT_EQ(prefix.environmentVariable(QStringLiteral("AppHome")), QStringLiteral("C:\\Caf\u00e9\\app"));
    EXPECT_EQ(prefix.environmentVariable(QStringLiteral("Quoted")), QStringLiteral("say \"hi\""));
    EXPECT_EQ(prefix.environmentVariable(QStringLiteral("TEMP")), QStringLiteral("C:\\users\\me\\Temp"));
    EXPECT_EQ(prefix.environmentVariable(QStringLiteral("ToolDir")), QStringLiteral("C:\\Program Files\\Tool"));

    EXPECT_EQ(prefix.expandEnvironment(QStringLiteral("%windir%\\System32\\x.dll")),
              QStringLiteral("C:\\WINDOWS\\System32\\x.dll"));
    EXPECT_EQ(prefix.expandEnvironment(QStringLiteral("50% off %NotSet% %SYSTEMDRIVE%\\")),
              QStringLiteral("50% off %NotSet% C:\\"));
    EXPECT_EQ(prefix.expandEnvironment(QStringLiteral("%%ProgramFiles%")), QStringLiteral("%C:\\Program Files"));

    PathLookup lookup = prefix.createLookup();
    EXPECT_EQ(lookup.exists(QStringLiteral("C:\\windows\\system32\\")), PathState::Exists);
}

TEST(NoPrefix, IsAClearStateWithAPlainMessage)
{
    QTemporaryDir dir;
    const QString absent = dir.filePath(QStringLiteral("nothing-here"));
    const WinPrefix none = WinPrefix::open(absent);
    EXPECT_FALSE(none.isValid());
    EXPECT_TRUE(none.errorString().contains(absent)) << none.errorString().toStdString();
    EXPECT_TRUE(none.drives().isEmpty());

    const WinPrefix notAPrefix = WinPrefix::open(dir.path());
    EXPECT_FALSE(notAPrefix.isValid());
    EXPECT_TRUE(notAPrefix.errorString().contains(QLatin1String("system.reg")));
}

TEST(NoPrefix, DefaultIsWineprefixElseDotWine)
{
    const QByteArray saved = qgetenv("WINEPREFIX");
    qputenv("WINEPREFIX", "/somewhere/pfx");
    EXPECT_EQ(WinPrefix::defaultPath(), QStringLiteral("/somewhere/pfx"));
    qunsetenv("WINEPREFIX");
    EXPECT_EQ(WinPrefix::defaultPath(), QDir::homePath() + QStringLiteral("/.wine"));
    if (!saved.isNull())
        qputenv("WINEPREFIX", saved);
}

// ---- A prefix made by wineboot ----------------------------------------------

class WinebootPrefix : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("wineboot")).isEmpty())
            return;
        s_dir = new QTemporaryDir;
        s_env = QProcessEnvironment::systemEnvironment();
        s_env.insert(QStringLiteral("WINEPREFIX"), s_dir->filePath(QStringLiteral("prefix")));
        s_env.insert(QStringLiteral("WINEDEBUG"), QStringLiteral("-all"));
        // No menu entries: winemenubuilder outlives the program and writes into the shared $HOME.
        s_env.insert(QStringLiteral("WINEDLLOVERRIDES"), QStringLiteral("mscoree,mshtml=;winemenubuilder.exe=d"));
        run(QStringLiteral("wineboot"), {QStringLiteral("-i")});
        // What Wine's own programs see, to hold ours against.
        s_wineSet = run(QStringLiteral("wine"), {QStringLiteral("cmd"), QStringLiteral("/c"), QStringLiteral("set")});
        run(QStringLiteral("wineserver"), {QStringLiteral("-w")});
        run(QStringLiteral("wineserver"), {QStringLiteral("-k")});
    }

    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }

    void SetUp() override
    {
        if (!s_dir)
            GTEST_SKIP() << "wine is not installed";
    }

    static QString run(const QString &program, const QStringList &args)
    {
        QProcess p;
        p.setProcessEnvironment(s_env);
        p.start(program, args);
        p.waitForFinished(300000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    static QString prefixDir() { return s_dir->filePath(QStringLiteral("prefix")); }

    static inline QTemporaryDir *s_dir = nullptr;
    static inline QProcessEnvironment s_env;
    static inline QString s_wineSet;
};

TEST_F(WinebootPrefix, FoldersDrivesAndFilesAreFound)
{
    const WinPrefix prefix = WinPrefix::open(prefixDir());
    ASSERT_TRUE(prefix.isValid());
    EXPECT_EQ(prefix.windowsDirectory(), QStringLiteral("C:\\windows"));
    EXPECT_EQ(prefix.systemDirectory(), QStringLiteral("C:\\windows\\system32"));
    EXPECT_EQ(prefix.programFilesDir(), QStringLiteral("C:\\Program Files"));
    EXPECT_EQ(prefix.commonFilesDir(), QStringLiteral("C:\\Program Files\\Common Files"));
    ASSERT_GE(prefix.drives().size(), 2);
    EXPECT_EQ(prefix.drives().front().letter, u'C');
    EXPECT_EQ(prefix.drives().front().type, WinDrive::Type::Fixed);
    EXPECT_EQ(prefix.drives().back().letter, u'Z');

    PathLookup lookup = prefix.createLookup();
    for (const char *path :
         {"%SystemRoot%\\system32\\kernel32.dll", "%windir%\\NOTEPAD.EXE", "%ProgramFiles%\\", "%CommonProgramFiles%",
          "%APPDATA%", "%TEMP%\\", "%SystemRoot%\\Fonts\\", "C:\\windows\\system32\\*.dll"}) {
        EXPECT_EQ(lookup.exists(prefix.expandEnvironment(QString::fromLatin1(path))), PathState::Exists) << path;
    }
    EXPECT_EQ(lookup.exists(QStringLiteral("C:\\windows\\system32\\no-such.dll")), PathState::Missing);
    EXPECT_EQ(lookup.hostPath(QStringLiteral("C:\\WINDOWS\\WIN.INI")),
              QFileInfo(prefixDir() + QStringLiteral("/drive_c/windows/win.ini")).canonicalFilePath());
}

TEST_F(WinebootPrefix, VariablesMatchWhatWineSets)
{
    Registry registry;
    ASSERT_TRUE(registry.openPrefix(prefixDir()));
    const WinPrefix prefix = WinPrefix::open(prefixDir(), registry);
    QHash<QString, QString> wine;
    for (QString line : s_wineSet.split(u'\n')) {
        line.remove(u'\r');
        const qsizetype eq = line.indexOf(u'=');
        if (eq > 0)
            wine.insert(line.left(eq).toUpper(), line.mid(eq + 1));
    }
    ASSERT_FALSE(wine.isEmpty());
    for (const char *name : {"SystemRoot",
                             "windir",
                             "SystemDrive",
                             "ProgramFiles",
                             "ProgramFiles(x86)",
                             "ProgramW6432",
                             "CommonProgramFiles",
                             "CommonProgramFiles(x86)",
                             "ProgramData",
                             "ALLUSERSPROFILE",
                             "PUBLIC",
                             "USERPROFILE",
                             "APPDATA",
                             "LOCALAPPDATA",
                             "TEMP",
                             "TMP",
                             "HOMEDRIVE",
                             "HOMEPATH",
                             "ComSpec",
                             "USERNAME"}) {
        const QString n = QString::fromLatin1(name);
        EXPECT_EQ(prefix.environmentVariable(n), wine.value(n.toUpper())) << name;
    }
}

} // namespace
