/*
 * Checks how a command-line registry value becomes the list of paths that would be reported if
 * each were missing. commandLineCandidates takes a section, a value name, the value text and the
 * system folder. It returns the KeyValue of every record in order, and an empty list when nothing
 * can be judged. blankPrefixes gives the text before each blank. A value that starts with a colon
 * and backslash yields nothing and instead writes an entry to the error log.
 */
#include "cleaner/scan/commandline.h"
#include "cleaner/scan/errorlog.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace scan;

namespace {

// Passed as the system folder on every call: a bare name comes back below it, so notepad.exe gives
// C:\windows\system32\notepad.exe, and rundll32's DLL argument shell32.dll is placed there too.
const QString kSystem = QStringLiteral("C:\\windows\\system32");

// One row of the table: section and valueName choose the rules applied, value is the registry
// text, and keyValues is the exact expected list, empty when nothing is reported.
struct Case
{
    const char *section;
    const char *valueName;
    const char *value;
    // Compared as a whole list, so order counts: the "Two" row expects "C:\x\a.exe " with its
    // trailing blank before "C:\y\b.dll".
    QStringList keyValues;
};

// Plain C strings shared by the rows and the logging test, converted with fromLatin1 at each call.
const char *startup = "Windows Startup";
const char *uninstall = "Uninstall Section";

// value -> the KeyValue of every record the value yields when each candidate is missing.
const Case kCases[] = {
    {startup, "App", R"(C:\WINDOWS\app.exe -s)", {R"(C:\WINDOWS\app.exe)"}},
    {startup, "Cpl", "rundll32.exe shell32.dll,Control_RunDLL", {R"(C:\windows\system32\shell32.dll)"}},
    {startup, "App", R"(C:\Program Files\App\app.exe)", {R"(C:\Program Files\App\app.exe)"}},
    {startup, "App", R"("C:\Program Files\App\app.exe" /background)", {R"(C:\Program Files\App\app.exe)"}},
    {startup, "Two", R"(C:\x\a.exe C:\y\b.dll)", {R"(C:\x\a.exe )", R"(C:\y\b.dll)"}},
    {startup, "Pad", "notepad.exe", {R"(C:\windows\system32\notepad.exe)"}},
    {startup, "Dotted", R"(C:\Users\john.doe\app.exe -silent)", {R"(C:\Users\john.doe\app.exe -silent)"}},
    {startup, "NoDot", R"(C:\x\y)", {}},
    {startup, "LongExt", "setup.exe2", {}},
    {startup, "Empty", "", {}},
    {startup, "DriveAtStart", R"(:\a.b\c.exe)", {}},
    {uninstall, "UninstallString", R"(C:\PROGRA~1\App\uninst.exe /remove)", {R"(C:\PROGRA~1\App\uninst.exe)"}},
    {uninstall,
     "UninstallString",
     R"(C:\Program Files\App 1.0\uninst.exe -x)",
     {R"(C:\Program Files\App 1.0\uninst.exe -x)"}},
    {uninstall, "UninstallPath", R"(C:\x\a.exe2 C:\y\b.html)", {R"(C:\x\a.exe)", R"(C:\y\b.htm)"}},
    {uninstall, "DisplayIcon", R"(C:\Program Files\App\app.exe,0)", {R"(C:\Program Files\App\app.exe)"}},
    {uninstall, "InstallSource", "http://example.com/setup.msi", {}},
    {uninstall, "InstallSource", R"(D:\)", {}},
    {uninstall, "ModifyPath", "MsiExec.exe /I{1234}", {R"(C:\windows\system32\MsiExec.exe)"}},
    {uninstall, "QuietUninstallString", "MsiExec.exe /X{1234}", {R"(C:\windows\system32\MsiExec.exe)"}},
    {uninstall, "QuietUninstallString", R"("C:\Program Files\App\uninst.exe" /S)", {}},
    {uninstall,
     "QuietUninstallString",
     R"(rundll32.exe C:\x\y.dll,Uninstall)",
     {R"(C:\windows\system32\rundll32.exe)", R"(C:\x\y.dll)"}},
    {uninstall, "Comments", R"(C:\x\y.exe)", {}},
    {uninstall, "DisplayName", "App 1.0", {}},
};

} // namespace

TEST(CommandLineRules, ValueGivesKeyValues)
{
    for (const Case &c : kCases) {
        // The value goes through fromUtf8 while section and name use fromLatin1, so a value may
        // hold characters the names never need.
        const QStringList got = commandLineCandidates(QString::fromLatin1(c.section), QString::fromLatin1(c.valueName),
                                                      QString::fromUtf8(c.value), kSystem);
        // The streamed section, name and value identify the failing row, since one test runs every
        // case.
        EXPECT_EQ(got, c.keyValues) << c.section << " " << c.valueName << " = " << c.value;
    }
}

// The same drive-root value as the DriveAtStart row: the test checks both that no candidate comes
// back and that exactly this value leaves an entry in the log file.
TEST(CommandLineRules, DriveRootAtStartIsLoggedAndSkipped)
{
    QTemporaryDir dir;
    // The log is pointed into a temporary folder so the entry lands where the test can read it
    // back.
    setErrorLogFile(dir.filePath(QStringLiteral("ErrSaltrune.txt")));
    EXPECT_TRUE(commandLineCandidates(QString::fromLatin1(startup), QStringLiteral("x"),
                                      QStringLiteral(R"(:\a.b\c.exe)"), kSystem)
                    .isEmpty());
    // The log path is set back to empty before the file is read, as the error-log test also does.
    setErrorLogFile(QString());
    QFile log(dir.filePath(QStringLiteral("ErrSaltrune.txt")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // Each log line ends in CR LF, so splitting on '\n' leaves a '\r' at the end of every piece.
    const QList<QByteArray> lines = log.readAll().split('\n');
    // Stops the test before lines[4] is read if the entry is shorter than five lines.
    ASSERT_GE(lines.size(), 5);
    // The first line of an entry is the error number with a blank on each side.
    EXPECT_EQ(lines[0], " 5 \r");
    // The fifth line names CheckUninstallStringValue even though a startup section was passed.
    EXPECT_EQ(lines[4], "CheckUninstallStringValue\r");
}

TEST(CommandLineRules, BlankPrefixesLongestFirst)
{
    // Blanks fall after "Program", "App" and "uninst.exe", giving three prefixes, longest first.
    // The whole text itself is not among them.
    EXPECT_EQ(blankPrefixes(QStringLiteral(R"(C:\Program Files\App 1.0\uninst.exe -x)")),
              (QStringList{R"(C:\Program Files\App 1.0\uninst.exe)", R"(C:\Program Files\App)", R"(C:\Program)"}));
    // Two trailing blanks still give just one prefix, without its blank.
    EXPECT_EQ(blankPrefixes(QStringLiteral(R"(C:\x\a.exe  )")), QStringList{R"(C:\x\a.exe)"});
    // With no blank in the text there is no prefix at all.
    EXPECT_TRUE(blankPrefixes(QStringLiteral(R"(C:\x\a.exe)")).isEmpty());
}
