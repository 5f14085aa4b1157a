/*
 * Runs RegistryScanner on real Wine prefixes and compares its findings, rendered one per line,
 * with exact expected lists. The fixture skips every test when wine is missing and resets the
 * global cancel flag. It opens a WinePrefixEnvironment over a TestWinePrefix and renders the
 * scanner's section rows as text. One test scans the untouched shared prefix in quick and deep
 * mode. One cancels from the pending-events hook at chosen sections. One installs a fake
 * application into a private copy, deletes some of its files, and checks that each dangling entry
 * and shortcut is reported exactly once.
 */
#include "cleaner/scan/registryscanner.h"
#include "cleaner/scan/wineprefixenvironment.h"
#include "wineprefix.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace scan;

namespace {

// One record as a line, so that a differing list prints readably.
QString line(const ProblemRecord &r)
{
    // The field order here sets the layout of every expected string below: main key, value name,
    // value text, section, full key path, root name.
    return QStringList{r.MainKey, r.KeyName, r.KeyValue, r.Section, r.FullKeyPath, r.MainKeyName}.join(
        QStringLiteral(" | "));
}

// Renders each record with line(), keeping the scanner's order.
QStringList lines(const QList<ProblemRecord> &records)
{
    QStringList result;
    for (const ProblemRecord &r : records)
        result.append(line(r));
    return result;
}

// Joining with newlines makes EXPECT_EQ print both whole lists on failure, not just the first
// element that differs.
std::string text(const QStringList &lines)
{
    return lines.join(QLatin1Char('\n')).toStdString();
}

// 16-bit in-process servers that Wine registers by bare name; a prefix made by a 64-bit-only
// Wine has no 16-bit DLLs at all, so these entries really name missing files. Checked by
// hand: neither avifile.dll nor ole2disp.dll exists anywhere below drive_c.
QStringList freshPrefixRecords()
{
    const struct
    {
        const char *clsid;
        const char *dll;
    } servers[] = {
        {"{00020000-0000-0000-C000-000000000046}", "avifile.dll"},
        {"{00020001-0000-0000-C000-000000000046}", "avifile.dll"},
        {"{00020003-0000-0000-C000-000000000046}", "avifile.dll"},
        {"{0002000D-0000-0000-C000-000000000046}", "avifile.dll"},
        {"{0002000F-0000-0000-C000-000000000046}", "avifile.dll"},
        {"{00020420-0000-0000-C000-000000000046}", "ole2disp.dll"},
        {"{00020421-0000-0000-C000-000000000046}", "ole2disp.dll"},
        {"{00020422-0000-0000-C000-000000000046}", "ole2disp.dll"},
        {"{00020423-0000-0000-C000-000000000046}", "ole2disp.dll"},
        {"{00020424-0000-0000-C000-000000000046}", "ole2disp.dll"},
        {"{00020425-0000-0000-C000-000000000046}", "ole2disp.dll"},
        {"{DF0B3D60-548F-101B-8E65-08002B2BD119}", "ole2disp.dll"},
    };
    // All root-view records come before all HKLM-view records, because the quick-scan test
    // compares without sorting. The bare DLL name is expected back resolved to
    // C:\windows\system32.
    QStringList records;
    for (const auto &server : servers)
        records.append(QStringLiteral("-2147483648 | (Default) | C:\\windows\\system32\\%1 | ActiveX \\ COM | "
                                      "CLSID\\%2\\InprocServer | HKEY_CLASSES_ROOT")
                           .arg(QLatin1String(server.dll), QLatin1String(server.clsid)));
    for (const auto &server : servers)
        records.append(
            QStringLiteral("-2147483646 | (Default) | C:\\windows\\system32\\%1 | ActiveX \\ COM Subsections | "
                           "SOFTWARE\\Classes\\CLSID\\%2\\InprocServer | HKEY_LOCAL_MACHINE")
                .arg(QLatin1String(server.dll), QLatin1String(server.clsid)));
    return records;
}

// Tests share the fixture only for skipping and setup. Each test builds its own prefix,
// environment and scanner.
class ScanOnWinePrefix : public ::testing::Test
{
protected:
    // blnCancelScan is global, so a cancel left set by an earlier test would stop this one at its
    // first check. GTEST_SKIP in SetUp keeps the test body from running.
    void SetUp() override
    {
        if (!TestWinePrefix::wineAvailable())
            GTEST_SKIP() << "wine is not installed";
        blnCancelScan = false;
    }

    // Uses EXPECT rather than ASSERT because an ASSERT cannot return a value. Callers ASSERT on
    // the null result themselves.
    std::unique_ptr<WinePrefixEnvironment> open(const TestWinePrefix &prefix)
    {
        QString error;
        auto environment = WinePrefixEnvironment::open(prefix.path(), &error);
        EXPECT_TRUE(environment) << error.toStdString();
        return environment;
    }

    // Renders each row as "name: status / problems". An unfinished row therefore ends in "/ " with
    // nothing after it.
    static QStringList sectionStates(const RegistryScanner &scanner)
    {
        QStringList states;
        for (const ScanSection &s : scanner.lvwRegistryvaluesScan)
            states.append(s.name + QStringLiteral(": ") + s.status + QStringLiteral(" / ") + s.problems);
        return states;
    }
};

} // namespace

// The shared prefix is only read here, so fresh() suffices and no copy is made.
TEST_F(ScanOnWinePrefix, FreshPrefixReportsOnlyItsMissingSixteenBitServers)
{
    QString error;
    const auto prefix = TestWinePrefix::fresh(&error);
    ASSERT_TRUE(prefix) << error.toStdString();
    const auto environment = open(*prefix);
    ASSERT_TRUE(environment);
    RegistryScanner scanner(*environment);
    const QStringList expected = freshPrefixRecords();

    // In quick mode the findings must match in exact order, with no sorting.
    scanner.scan(RegistryScanner::Mode::Quick);
    EXPECT_EQ(text(lines(scanner.lvwErrors)), text(expected));
    // Every one of the 13 quick sections must finish. Each row's problems text must match the
    // count GetProblemsinActiveEx gives for its name.
    ASSERT_EQ(scanner.lvwRegistryvaluesScan.size(), 13);
    for (const ScanSection &section : scanner.lvwRegistryvaluesScan) {
        EXPECT_EQ(section.status, QStringLiteral("FINISHED")) << section.name.toStdString();
        EXPECT_EQ(section.problems, problemsText(scanner.GetProblemsinActiveEx(section.name)));
    }

    // The same scanner runs again in deep mode. Getting the same list back shows that a second
    // scan replaces the earlier findings rather than adding to them. It also shows that the extra
    // drive sections find nothing on a fresh prefix.
    scanner.scan(RegistryScanner::Mode::Deep);
    EXPECT_EQ(text(lines(scanner.lvwErrors)), text(expected));
    const QStringList states = sectionStates(scanner);
    // Drive C: is searched and its count is shown as "0 Registry Problems".
    EXPECT_TRUE(states.contains(QStringLiteral("Windows Shortcuts(Drive C:): FINISHED / 0 Registry Problems")))
        << states.join(QLatin1Char('\n')).toStdString();
    // Wine's Z: (the host's root) is a fixed drive, but only C: to G: are ever searched.
    EXPECT_TRUE(states.contains(QStringLiteral("Windows Shortcuts(Drive Z:): FINISHED / ")))
        << states.join(QLatin1Char('\n')).toStdString();
}

// Cancelling is simulated through the pending-events hook, not a timer, so it lands in a known
// section each time.
TEST_F(ScanOnWinePrefix, CancelStopsTheScanWhereTheDriverSays)
{
    QString error;
    const auto prefix = TestWinePrefix::fresh(&error);
    ASSERT_TRUE(prefix) << error.toStdString();
    const auto environment = open(*prefix);
    ASSERT_TRUE(environment);

    // Row 2 returns after its walk; row 5 is counted even after a cancel.
    for (const int cancelledRow : {1, 4}) {
        // Each iteration uses a new scanner, so rows left by the previous cancel do not carry
        // over.
        RegistryScanner scanner(*environment);
        int current = -1;
        // sectionStarted tells the hook which row is running. current stays -1 until the first
        // section starts.
        QObject::connect(&scanner, &RegistryScanner::sectionStarted, [&](int row) { current = row; });
        // The hook runs whenever the scanner processes pending events. It raises the global flag
        // only while the chosen row is current, so the scan stops inside that section.
        scanner.setPendingEventsHook([&] {
            if (current == cancelledRow)
                blnCancelScan = true;
        });
        scanner.scan(RegistryScanner::Mode::Quick);
        const QList<ScanSection> &rows = scanner.lvwRegistryvaluesScan;
        EXPECT_EQ(rows[0].status, QStringLiteral("FINISHED"));
        // Row 1 is left as it was when the cancel came: "Scanning", with no problems text.
        if (cancelledRow == 1) {
            EXPECT_EQ(rows[1].status, QStringLiteral("Scanning"));
            EXPECT_EQ(rows[1].problems, QString());
        } else {
            // Row 4 still finishes and gets its count, even though the cancel came while it ran.
            EXPECT_EQ(rows[4].status, QStringLiteral("FINISHED"));
            EXPECT_EQ(rows[4].problems, QStringLiteral("0 Registry Problems"));
        }
        // Every row after the cancelled one must be untouched, with empty status and problems.
        for (qsizetype row = cancelledRow + 1; row < rows.size(); ++row) {
            EXPECT_EQ(rows[row].status, QString()) << row;
            EXPECT_EQ(rows[row].problems, QString()) << row;
        }
        // Cleared here as well as in SetUp, because the second iteration runs in the same test.
        blnCancelScan = false;
    }
}

TEST_F(ScanOnWinePrefix, ApplicationWithDeletedFilesIsReportedExactly)
{
    QString error;
    // This test writes files and registry keys, so it works on a private copy and leaves the
    // shared prefix unchanged.
    const auto prefix = TestWinePrefix::copyOfFresh(&error);
    ASSERT_TRUE(prefix) << error.toStdString();
    TestWinePrefix &p = *prefix;
    // The cmd session keeps one wine process alive across the reg and cscript calls below, until
    // settle() ends it.
    ASSERT_TRUE(p.beginSession()) << p.error().toStdString();

    // The application's files, as an installer would leave them.
    for (const char *file :
         {"Program Files/SaltApp/saltapp.exe", "Program Files/SaltApp/saltapp.dll", "Program Files/SaltApp/saltapp.hlp",
          "Program Files/SaltApp/readme.txt", "Program Files/SaltApp 1.0/uninst.exe",
          "Program Files/Common Files/SaltApp/saltshared.dll", "Program Files/Common Files/SaltApp/saltgone.dll",
          "windows/Fonts/saltsans.ttf", "users/john.doe/app.exe"})
        ASSERT_TRUE(p.writeFile(QString::fromLatin1(file), "MZ")) << file;

    // Its registry entries, by Wine's own reg.
    const QString currentVersion = QStringLiteral("HKLM\\Software\\Microsoft\\Windows\\CurrentVersion");
    const QString appExe = QStringLiteral("C:\\Program Files\\SaltApp\\saltapp.exe");
    const QString clsid = QStringLiteral("HKCR\\CLSID\\{5A17A990-0000-4000-8000-00000000000%1}");
    // An empty type means REG_SZ, as the loop below applies. Only the SharedDLLs entries set
    // REG_DWORD.
    const struct
    {
        QString key, name, data, type;
    } entries[] = {
        {currentVersion + QStringLiteral("\\App Paths\\saltapp.exe"), QString(), appExe, {}},
        {currentVersion + QStringLiteral("\\App Paths\\saltapp.exe"),
         QStringLiteral("Path"),
         QStringLiteral("C:\\Program Files\\SaltApp"),
         {}},
        {currentVersion + QStringLiteral("\\Uninstall\\SaltApp"),
         QStringLiteral("DisplayName"),
         QStringLiteral("SaltApp 1.0"),
         {}},
        {currentVersion + QStringLiteral("\\Uninstall\\SaltApp"),
         QStringLiteral("UninstallString"),
         QStringLiteral("C:\\Program Files\\SaltApp 1.0\\uninst.exe -x"),
         {}},
        {currentVersion + QStringLiteral("\\Uninstall\\SaltApp"),
         QStringLiteral("DisplayIcon"),
         appExe + QStringLiteral(",0"),
         {}},
        {currentVersion + QStringLiteral("\\Run"),
         QStringLiteral("SaltApp"),
         QLatin1Char('"') + appExe + QStringLiteral("\" -tray"),
         {}},
        {QStringLiteral("HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run"),
         QStringLiteral("Dotted"),
         QStringLiteral("C:\\users\\john.doe\\app.exe -silent"),
         {}},
        {clsid.arg(1) + QStringLiteral("\\InprocServer32"),
         QString(),
         QStringLiteral("C:\\Program Files\\SaltApp\\saltapp.dll"),
         {}},
        {clsid.arg(1) + QStringLiteral("\\ProgID"), QString(), QStringLiteral("SaltApp.ocx"), {}},
        {clsid.arg(2) + QStringLiteral("\\InprocServer32"),
         QString(),
         QStringLiteral("file:///C:/Program%20Files/SaltApp/saltapp.dll"),
         {}},
        {clsid.arg(3) + QStringLiteral("\\InprocServer32"),
         QString(),
         QStringLiteral("http://example.com/saltapp.dll"),
         {}},
        {QStringLiteral("HKLM\\Software\\Microsoft\\Windows\\Help"),
         QStringLiteral("saltapp.hlp"),
         QStringLiteral("C:\\Program Files\\SaltApp\\"),
         {}},
        {currentVersion + QStringLiteral("\\SharedDLLs"),
         QStringLiteral("C:\\Program Files\\Common Files\\SaltApp\\saltshared.dll"), QStringLiteral("1"),
         QStringLiteral("REG_DWORD")},
        {currentVersion + QStringLiteral("\\SharedDLLs"),
         QStringLiteral("C:\\Program Files\\Common Files\\SaltApp\\saltgone.dll"), QStringLiteral("1"),
         QStringLiteral("REG_DWORD")},
        {QStringLiteral("HKLM\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts"),
         QStringLiteral("SaltApp Sans (TrueType)"),
         QStringLiteral("saltsans.ttf"),
         {}},
    };
    // The entries and the expected list pair up as follows. The App Paths default, DisplayIcon
    // ",0", quoted Run command, CLSID 1, file: URL CLSID 2, Help file, saltgone.dll and the font
    // all lead to deleted files and are expected. Path, UninstallString, the HKCU Run line with
    // its dotted folder, the ProgID, the http CLSID 3 and saltshared.dll are not expected.
    for (const auto &entry : entries)
        ASSERT_TRUE(
            p.regAdd(entry.key, entry.name, entry.data, entry.type.isEmpty() ? QStringLiteral("REG_SZ") : entry.type))
            << p.error().toStdString();

    // A 32-bit program's registrations go to the 32-bit view of a 64-bit prefix; its bare DLL
    // name means the 32-bit system folder.
    ASSERT_TRUE(p.writeFile(QStringLiteral("windows/syswow64/salt32.dll"), "MZ"));
    const QStringList view32{QStringLiteral("/reg:32")};
    // The missing "Program Files (x86)" icon is expected under SOFTWARE\Wow6432Node.
    ASSERT_TRUE(p.regAdd(currentVersion + QStringLiteral("\\Uninstall\\Salt32"), QStringLiteral("DisplayIcon"),
                         QStringLiteral("C:\\Program Files (x86)\\Salt32\\salt32.exe,0"), QStringLiteral("REG_SZ"),
                         view32))
        << p.error().toStdString();
    // salt32.dll exists in syswow64, so CLSID 4 must not be reported. gone32.dll in CLSID 5 is
    // missing and is expected twice, shown with a system32 path.
    ASSERT_TRUE(p.regAdd(clsid.arg(4) + QStringLiteral("\\InprocServer32"), QString(), QStringLiteral("salt32.dll"),
                         QStringLiteral("REG_SZ"), view32))
        << p.error().toStdString();
    ASSERT_TRUE(p.regAdd(clsid.arg(5) + QStringLiteral("\\InprocServer32"), QString(), QStringLiteral("gone32.dll"),
                         QStringLiteral("REG_SZ"), view32))
        << p.error().toStdString();

    // Keys without values are findings of their own; a key whose first value is long is not
    // empty, and the values after a long one are still read.
    const QString typeLib = QStringLiteral("HKCR\\TypeLib\\{5A17A990-0000-4000-8000-00000000000%1}\\1.0\\HELPDIR");
    const QString longText = QStringLiteral("C:\\") + QString(300, QLatin1Char('x'));
    // TypeLib A is empty and is expected as "(value not set)". TypeLib B holds only the long text
    // and must not be reported as empty.
    ASSERT_TRUE(p.regAddEmptyKey(typeLib.arg(QLatin1Char('A')))) << p.error().toStdString();
    ASSERT_TRUE(p.regAdd(typeLib.arg(QLatin1Char('B')), QString(), longText)) << p.error().toStdString();
    ASSERT_TRUE(p.regAddEmptyKey(
        QStringLiteral("HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.salt\\OpenWithList")))
        << p.error().toStdString();
    // Comments is written before DisplayIcon. The missing long.exe is expected, which shows that
    // the values after a long one are still read.
    ASSERT_TRUE(
        p.regAdd(currentVersion + QStringLiteral("\\Uninstall\\SaltLong"), QStringLiteral("Comments"), longText))
        << p.error().toStdString();
    ASSERT_TRUE(p.regAdd(currentVersion + QStringLiteral("\\Uninstall\\SaltLong"), QStringLiteral("DisplayIcon"),
                         QStringLiteral("C:\\Program Files\\SaltLong\\long.exe,0")))
        << p.error().toStdString();

    // Two shortcuts made by the shell's own object.
    ASSERT_TRUE(p.writeFile(QStringLiteral("makelinks.vbs"), R"(Set shell = CreateObject("WScript.Shell")
Set link = shell.CreateShortcut("C:\users\Public\Desktop\SaltApp.lnk")
link.TargetPath = "C:\Program Files\SaltApp\saltapp.exe"
link.Save
Set link = shell.CreateShortcut("C:\users\Public\Desktop\Readme.lnk")
link.TargetPath = "C:\Program Files\SaltApp\readme.txt"
link.Save
)"));
    // The script runs under Wine's cscript, so the .lnk files have the layout Wine's shell writes.
    ASSERT_TRUE(p.wine({QStringLiteral("cscript"), QStringLiteral("//nologo"), QStringLiteral("C:\\makelinks.vbs")}))
        << p.error().toStdString();
    // Ends the cmd session and waits for the Wine server to stop, so the hives and shortcut files
    // are on disk before anything reads them.
    ASSERT_TRUE(p.settle()) << p.error().toStdString();
    // Checks that the shortcut was really saved, so a missing shortcut finding cannot pass
    // unnoticed.
    ASSERT_TRUE(QFile::exists(p.driveC() + QStringLiteral("/users/Public/Desktop/SaltApp.lnk")));

    // Things a drive search must pass by: a FIFO named like a shortcut, a link loop, the kernel's
    // file systems, and the prefix itself reached through a link.
    ASSERT_EQ(
        mkfifo(QFile::encodeName(p.driveC() + QStringLiteral("/users/Public/Desktop/fifo.lnk")).constData(), 0644), 0);
    ASSERT_TRUE(QFile::link(QStringLiteral("."), p.driveC() + QStringLiteral("/users/loop")));
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc"), p.driveC() + QStringLiteral("/proc")));
    ASSERT_TRUE(QFile::link(QStringLiteral("/sys"), p.driveC() + QStringLiteral("/sys")));
    // The prefix holds dosdevices links back into drive_c. Following this link would reach every
    // shortcut a second time, and the expected list holds SaltApp.lnk only once.
    ASSERT_TRUE(QFile::link(p.path(), p.driveC() + QStringLiteral("/prefix")));

    // The user removes some of the application's files by hand.
    for (const char *file :
         {"Program Files/SaltApp/saltapp.exe", "Program Files/SaltApp/saltapp.dll", "Program Files/SaltApp/saltapp.hlp",
          "Program Files/Common Files/SaltApp/saltgone.dll", "windows/Fonts/saltsans.ttf"})
        ASSERT_TRUE(p.removeFile(QString::fromLatin1(file))) << file;

    // Opened only after every change, so the scan sees the final state of files and hives.
    const auto environment = open(p);
    ASSERT_TRUE(environment);
    RegistryScanner scanner(*environment);
    scanner.scan(RegistryScanner::Mode::Deep);

    const QString clsidPath = QStringLiteral("CLSID\\{5A17A990-0000-4000-8000-00000000000%1}\\InprocServer32");
    const QString appDll = QStringLiteral("C:\\Program Files\\SaltApp\\saltapp.dll");
    const QString gone = QStringLiteral("C:\\Program Files\\Common Files\\SaltApp\\saltgone.dll");
    const QString machine = QStringLiteral("-2147483646");
    const QString hklm = QStringLiteral("HKEY_LOCAL_MACHINE");
    const QString cv = QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion");
    QStringList expected = freshPrefixRecords();
    // Shortcut records differ in form: the section name stands in the main-key field, the value
    // name is empty, and the value is "target -> shortcut". SharedDLLs records carry the DLL path
    // as both name and value.
    expected += QStringList{
        QStringLiteral("-2147483648 | (Default) | %1 | ActiveX \\ COM | %2 | HKEY_CLASSES_ROOT")
            .arg(appDll, clsidPath.arg(1)),
        QStringLiteral("-2147483648 | (Default) | %1 | ActiveX \\ COM | %2 | HKEY_CLASSES_ROOT")
            .arg(appDll, clsidPath.arg(2)),
        QStringLiteral("%1 | (Default) | %2 | ActiveX \\ COM Subsections | SOFTWARE\\Classes\\%3 | %4")
            .arg(machine, appDll, clsidPath.arg(1), hklm),
        QStringLiteral("%1 | (Default) | %2 | ActiveX \\ COM Subsections | SOFTWARE\\Classes\\%3 | %4")
            .arg(machine, appDll, clsidPath.arg(2), hklm),
        QStringLiteral("%1 | (Default) | %2 | Application Paths | %3\\App Paths\\saltapp.exe | %4")
            .arg(machine, appExe, cv, hklm),
        QStringLiteral("%1 | SaltApp Sans (TrueType) | C:\\windows\\Fonts\\saltsans.ttf | Windows Fonts | "
                       "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts | %2")
            .arg(machine, hklm),
        QStringLiteral("%1 | saltapp.hlp | C:\\Program Files\\SaltApp\\saltapp.hlp | Help Files | "
                       "SOFTWARE\\Microsoft\\Windows\\Help | %2")
            .arg(machine, hklm),
        QStringLiteral("%1 | %2 | %2 | Microsoft Shared | %3\\SharedDLLs | %4").arg(machine, gone, cv, hklm),
        QStringLiteral("%1 | SaltApp | %2 | Windows Startup | %3\\Run | %4").arg(machine, appExe, cv, hklm),
        QStringLiteral("%1 | DisplayIcon | %2 | Uninstall Section | %3\\Uninstall\\SaltApp | %4")
            .arg(machine, appExe, cv, hklm),
        QStringLiteral("-2147483648 | (Default) | (value not set) | Registry Integrity | "
                       "TypeLib\\{5A17A990-0000-4000-8000-00000000000A}\\1.0\\HELPDIR | HKEY_CLASSES_ROOT"),
        QStringLiteral("-2147483647 | (Default) | %1 | File Extensions | %1 | HKEY_CURRENT_USER")
            .arg(QStringLiteral(
                "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.salt\\OpenWithList")),
        QStringLiteral("%1 | DisplayIcon | C:\\Program Files\\SaltLong\\long.exe | Uninstall Section | "
                       "%2\\Uninstall\\SaltLong | %3")
            .arg(machine, cv, hklm),
        QStringLiteral("%1 | DisplayIcon | C:\\Program Files (x86)\\Salt32\\salt32.exe | Uninstall Section | "
                       "SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Salt32 | %2")
            .arg(machine, hklm),
        QStringLiteral(
            "-2147483648 | (Default) | C:\\windows\\system32\\gone32.dll | ActiveX \\ COM | "
            "Wow6432Node\\CLSID\\{5A17A990-0000-4000-8000-000000000005}\\InprocServer32 | HKEY_CLASSES_ROOT"),
        QStringLiteral(
            "%1 | (Default) | C:\\windows\\system32\\gone32.dll | ActiveX \\ COM Subsections | "
            "SOFTWARE\\Classes\\Wow6432Node\\CLSID\\{5A17A990-0000-4000-8000-000000000005}\\InprocServer32 | %2")
            .arg(machine, hklm),
        QStringLiteral("Windows Shortcuts(Drive C:) |  | %1 -> C:\\users\\Public\\Desktop\\SaltApp.lnk | "
                       "Windows Shortcuts(Drive C:) | C:\\users\\Public\\Desktop\\SaltApp.lnk | ")
            .arg(appExe),
    };
    // Both lists are sorted because deep-mode section order is not what this test checks. Sorting
    // still keeps duplicates, so a finding reported twice fails.
    QStringList found = lines(scanner.lvwErrors);
    found.sort();
    expected.sort();
    EXPECT_EQ(text(found), text(expected));
}
