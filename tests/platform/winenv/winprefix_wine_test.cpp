/*
 * Holds WinPrefix against a prefix made by Wine itself. Suite setup runs wineboot -i once in a
 * temporary folder with a private environment, saves the output of "cmd /c set", and then waits
 * for the wine server and stops it. When wineboot is not on PATH, s_dir stays null and every test
 * skips in SetUp. The tests compare folders, drives, path lookups of expanded variables, and each
 * variable's value against the captured set output.
 */
#include "platform/winenv/winprefix.h"

#include "platform/registry/registry.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace registry;
using namespace winenv;

void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// A prefix made by Wine's own wineboot, against which ours are held.
class WinebootPrefix : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Without wineboot nothing is made, and SetUp skips every test.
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
        // wineserver -w waits for the server to exit and -k stops it, so no Wine process stays
        // attached to the prefix.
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

    // Runs with the suite's environment, waits up to 300000 ms (five minutes), and returns only
    // standard output decoded as UTF-8.
    static QString run(const QString &program, const QStringList &args)
    {
        QProcess p;
        p.setProcessEnvironment(s_env);
        p.start(program, args);
        p.waitForFinished(300000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    static QString prefixDir() { return s_dir->filePath(QStringLiteral("prefix")); }

    // Null when wineboot was not found; deleting it removes the whole prefix.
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
        // Each variable is expanded by the prefix and then looked up; the paths ending in '\' name
        // folders.
        EXPECT_EQ(lookup.exists(prefix.expandEnvironment(QString::fromLatin1(path))), PathState::Exists) << path;
    }
    EXPECT_EQ(lookup.exists(QStringLiteral("C:\\windows\\system32\\no-such.dll")), PathState::Missing);
    // hostPath resolves the upper-case name to the file's actual canonical path.
    EXPECT_EQ(lookup.hostPath(QStringLiteral("C:\\WINDOWS\\WIN.INI")),
              QFileInfo(prefixDir() + QStringLiteral("/drive_c/windows/win.ini")).canonicalFilePath());
}

TEST_F(WinebootPrefix, VariablesMatchWhatWineSets)
{
    Registry registry;
    ASSERT_TRUE(registry.openPrefix(prefixDir()));
    // The same registry, opened ahead, is handed to open instead of reading the hives again.
    const WinPrefix prefix = WinPrefix::open(prefixDir(), registry);
    QHash<QString, QString> wine;
    // cmd prints CRLF lines; each line splits at its first '='. Names are upper-cased because
    // Windows variable names ignore case. eq > 0 skips lines with no '=' and lines starting with
    // one.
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
        // A name that Wine did not print compares against an empty QString from value().
        EXPECT_EQ(prefix.environmentVariable(n), wine.value(n.toUpper())) << name;
    }
}

} // namespace
