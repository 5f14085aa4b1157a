/*
 * Checks CheckPathExistinDirectory's rules for each section against ListedFiles, a fake
 * installation built over a temporary hive. Each row gets its own records and context, and every
 * record must carry the value name, the main key text and the key path. A second test walks a Run
 * key whose links loop back up the tree and expects each key to be reported once.
 */
#include "cleaner/scan/pathchecks.h"
#include "cleaner/scan/registrywalk.h"
#include "cleaner/scan/registrywrappers.h"
#include "tests/support/linkloops.h"
#include "tests/support/testfiles.h"

#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace registry;
using namespace scan;
using namespace winenv;

namespace {

// An installation whose files are a list of Windows paths; what cannot be judged (a short
// name, a variable left unexpanded) is Unknown, as the real lookup answers.
class ListedFiles : public ScanEnvironment
{
public:
    // Opens the hive as LocalMachine and writes ProgramFilesDir and CommonFilesDir, so
    // %ProgramFiles% in a value expands to C:\Program Files before the lookup. The listed files
    // are stored lower-cased.
    explicit ListedFiles(const QString &hive)
    {
        m_registry.openHiveFile(hive, RegRoot::LocalMachine);
        SetKeyValue(m_registry, RegRoot::LocalMachine, QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion"),
                    QStringLiteral("ProgramFilesDir"), QStringLiteral("C:\\Program Files"));
        SetKeyValue(m_registry, RegRoot::LocalMachine, QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion"),
                    QStringLiteral("CommonFilesDir"), QStringLiteral("C:\\Program Files\\Common Files"));
        for (const char *path : {"C:\\windows\\system32\\mscoree.dll", "C:\\windows\\system32\\notepad.exe",
                                 "C:\\Program Files\\Common Files", "C:\\Program Files\\App\\app.dll",
                                 "C:\\Program Files\\App 1.0\\uninst.exe"})
            m_files.insert(QString::fromLatin1(path).toLower());
    }

    Registry &registry() override { return m_registry; }
    PathState pathState(const QString &path) override
    {
        // Checked before the lookup: any '%' left after expansion or any '~' short name is
        // Unknown, so such rows report nothing.
        if (path.contains(QLatin1Char('%')) || path.contains(QLatin1Char('~')))
            return PathState::Unknown;
        return m_files.contains(path.trimmed().toLower()) ? PathState::Exists : PathState::Missing;
    }
    QString windowsDirectory() override { return QStringLiteral("C:\\windows"); }
    QString systemDirectory() override { return QStringLiteral("C:\\windows\\system32"); }
    // Only Exists counts as a file; Unknown is treated as not a file.
    bool isFile(const QString &path) override { return pathState(path) == PathState::Exists; }
    // Host paths, drives and shortcut targets are empty, since the path checks here never reach
    // the host file system.
    QString hostPath(const QString &) override { return QString(); }
    QList<WinDrive> drives() override { return {}; }
    QString shortcutTarget(const QString &) override { return QString(); }

private:
    Registry m_registry;
    QSet<QString> m_files;
};

// keyPath lies under LocalMachine. An empty valueName stands for the key's default value, whose
// records carry the name "(Default)".
struct Case
{
    const char *section;
    const char *keyPath;
    const char *valueName;
    const char *value;
    QStringList keyValues;
};

const char *activeX = "ActiveX \\ COM";
const char *kRunKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
const char *kUninstallKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\App";
const char *clsid = "CLSID\\{1}\\InprocServer32";

const Case kCases[] = {
    {activeX, clsid, "", R"("C:\x\gone.ocx")", {R"(C:\x\gone.ocx)"}},
    {activeX, clsid, "", "mscoree.dll", {}},
    {activeX, clsid, "", "gone.dll", {R"(C:\windows\system32\gone.dll)"}},
    {activeX, clsid, "", R"(C:\x\y.exe)", {}},
    {activeX, clsid, "", R"(C:\x\y.OCX)", {R"(C:\x\y.OCX)"}},
    {activeX, clsid, "", R"(%Systemroot%\System32\z.dll)", {R"(C:\windows\System32\z.dll)"}},
    {activeX, clsid, "", R"(%ProgramFiles%\App\gone.dll)", {R"(C:\Program Files\App\gone.dll)"}},
    {activeX, clsid, "", R"(%ProgramFiles%\App\app.dll)", {}},
    {activeX, clsid, "", "%Sysroot%", {}},
    {activeX, clsid, "", R"(C:\PROGRA~1\App\gone.dll)", {}},
    {activeX, "CLSID\\{1}\\ProgID", "", "Salt.Control.ocx", {}},
    {activeX, "CLSID\\{1}\\VersionIndependentProgID", "", "Salt.ocx", {}},
    {activeX, clsid, "", "file:///C:/x/gone%20now.dll", {R"(C:\x\gone now.dll)"}},
    {activeX, clsid, "", "http://example.com/x.dll", {}},
    {"Windows Fonts",
     "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts",
     "Arial",
     "arial.ttf",
     {R"(C:\windows\Fonts\arial.ttf)"}},
    {"Windows Fonts", "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts", "VGA", "vgaoem.fon", {}},
    {"Help Files", "SOFTWARE\\Microsoft\\Windows\\Help", "a.hlp", R"(C:\Help)", {R"(C:\Help\a.hlp)"}},
    {"Microsoft Shared",
     "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs",
     R"(C:\x\y.dll)",
     "1",
     {R"(C:\x\y.dll)"}},
    {"Microsoft Shared", "SOFTWARE\\Microsoft\\Shared Tools\\T", "Path", R"(C:\x\y.jpeg)", {}},
    {"Microsoft Shared", "SOFTWARE\\Microsoft\\Shared Tools\\T", "Path", R"(Tool at C:\x\y.exe)", {R"(C:\x\y.exe)"}},
    {"Application Paths", "Software\\Microsoft\\Windows\\ShellNoRoam\\MUICache", "@shell32.dll,-1", "x", {}},
    {"Application Paths",
     "Software\\Microsoft\\Windows\\ShellNoRoam\\MUICache",
     R"(C:\old\app.exe)",
     "App",
     {R"(C:\old\app.exe)"}},
    {"Application Paths",
     "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\a.exe",
     "Path",
     R"(C:\Program Files\App;)",
     {}},
    {"Application Paths", "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\n.exe", "", "notepad.exe", {}},
    {"VxD Section", "SYSTEM\\CurrentControlSet\\Control\\VirtualDeviceDrivers", "VMM", "*vmm", {}},
    {"VxD Section",
     "SYSTEM\\CurrentControlSet\\Control\\VirtualDeviceDrivers",
     "X",
     R"(C:\WINDOWS\SYSTEM\x.vxd)",
     {R"(C:\WINDOWS\SYSTEM\x.vxd)"}},
    {"VxD Section", "SYSTEM\\CurrentControlSet\\Control\\VirtualDeviceDrivers", "X", R"(:\x\y.vxd)", {}},
    {"Device Drivers", "x", "x", R"(C:\gone.sys)", {}},
    // A command line whose whole text is no file is judged by the text before each blank.
    {"Windows Startup", kRunKey, "Spaced", R"(C:\Program Files\App 1.0\uninst.exe -x)", {}},
    {"Windows Startup",
     kRunKey,
     "SpacedGone",
     R"(C:\Program Files\App 1.0\gone.exe -x)",
     {R"(C:\Program Files\App 1.0\gone.exe -x)"}},
    {"Uninstall Section", kUninstallKey, "UninstallString", R"(C:\Program Files\App 1.0\uninst.exe /remove now)", {}},
};

} // namespace

TEST(PathChecks, ValueGivesKeyValues)
{
    QTemporaryDir dir;
    ListedFiles files(dir.filePath(QStringLiteral("system.reg")));
    for (const Case &c : kCases) {
        // Fresh records and a fresh context for each row, so no record from one row is counted in
        // the next.
        QList<ProblemRecord> records;
        ScanContext context(files, records);
        CheckPathExistinDirectory(context, QString::fromUtf8(c.value), QString::fromLatin1(c.section),
                                  QString::fromLatin1(c.valueName), RegRoot::LocalMachine,
                                  QString::fromLatin1(c.keyPath));
        QStringList keyValues;
        for (const ProblemRecord &record : records) {
            keyValues.append(record.KeyValue);
            // A default value, with an empty name, must be recorded under the name "(Default)".
            EXPECT_EQ(record.KeyName, *c.valueName ? QString::fromLatin1(c.valueName) : QStringLiteral("(Default)"));
            // The MainKey text every record is expected to carry for RegRoot::LocalMachine.
            EXPECT_EQ(record.MainKey, QStringLiteral("-2147483646"));
            EXPECT_EQ(record.FullKeyPath, QString::fromLatin1(c.keyPath));
        }
        // Joined into one string so a failure prints the whole expected and actual lists side by
        // side.
        EXPECT_EQ(keyValues.join(QLatin1Char('\n')).toStdString(), c.keyValues.join(QLatin1Char('\n')).toStdString())
            << c.section << " " << c.keyPath << " " << c.valueName << " = " << c.value;
    }
}

// Links that lead back up the tree would make every path up to the link limit a new key.
TEST(RegistryWalk, EveryKeyIsWalkedOnceWhereverLinksLead)
{
    QTemporaryDir dir;
    const QString hive = dir.filePath(QStringLiteral("system.reg"));
    // The hive holds a Run key whose subkeys link back up the tree.
    ASSERT_TRUE(testsupport::writeBytes(hive, testsupport::runKeyWithLinkLoops()));
    ListedFiles files(hive);
    QList<ProblemRecord> records;
    ScanContext context(files, records);
    EnumerateRegKeys(context, RegRoot::LocalMachine, QString::fromLatin1(kRunKey), QStringLiteral("Windows Startup"));
    QStringList found;
    for (const ProblemRecord &record : records)
        found << record.KeyName + QStringLiteral(" in ") + record.FullKeyPath.mid(qstrlen(kRunKey));
    // The left(200) cap keeps the failure message short if the walk repeats keys through the
    // loops.
    EXPECT_EQ(found.join(QLatin1Char('\n')).left(200).toStdString(), "Gone in \\App\nAlso in \\App\\Side");
}
