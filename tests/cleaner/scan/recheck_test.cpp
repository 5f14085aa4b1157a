// Checking a problem again at repair time, without Wine: a hand-made prefix whose Run key names
// a missing program, and a shortcut whose target the test gives.
#include "cleaner/scan/recheck.h"
#include "cleaner/scan/registryscanner.h"
#include "cleaner/scan/scancontext.h"
#include "cleaner/scan/wineprefixenvironment.h"
#include "tests/support/handmadeprefix.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace registry;
using namespace scan;
using namespace winenv;
using testsupport::writeBytes;

namespace {

// The prefix as the program reads it; every shortcut file points at `target`.
class OneTarget : public ScanEnvironment
{
public:
    // Forwards every call to the prefix except shortcut lookups: both overloads answer m_target,
    // so the shortcut file's bytes are never parsed.
    OneTarget(WinePrefixEnvironment &prefix, QString target) : m_prefix(prefix), m_target(std::move(target)) {}
    Registry &registry() override { return m_prefix.registry(); }
    PathState pathState(const QString &path) override { return m_prefix.pathState(path); }
    bool isFile(const QString &path) override { return m_prefix.isFile(path); }
    QString windowsDirectory() override { return m_prefix.windowsDirectory(); }
    QString systemDirectory() override { return m_prefix.systemDirectory(); }
    QString hostPath(const QString &path) override { return m_prefix.hostPath(path); }
    QList<WinDrive> drives() override { return m_prefix.drives(); }
    QString shortcutTarget(const QString &) override { return m_target; }
    QString shortcutTargetOf(const QByteArray &) override { return m_target; }
    // Forwarded so a file written during the test is seen on the next check.
    void dropFileSystemCache() override { m_prefix.dropFileSystemCache(); }

private:
    WinePrefixEnvironment &m_prefix;
    QString m_target;
};

} // namespace

TEST(Recheck, AProblemStandsUntilWhatItNamesIsThere)
{
    QTemporaryDir dir;
    // The comma operator creates the prefix folder first and then passes its path, so the folder
    // exists before HandMadePrefix is built.
    testsupport::HandMadePrefix made((QDir().mkpath(dir.path() + "/prefix"), dir.path() + "/prefix"));
    ASSERT_TRUE(made.ok());
    // Each "\\\\" in the literal becomes "\\" in the hive text, so the Tool value reads
    // C:\gone\tool.exe /q.
    ASSERT_TRUE(writeBytes(made.path() + "/user.reg",
                           QByteArray(testsupport::HandMadePrefix::userHiveHeader)
                               + "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Run] 1700000000\n"
                                 "#time=1d9\n\"Tool\"=\"C:\\\\gone\\\\tool.exe /q\"\n"));
    // The four-byte length keeps the three NUL bytes of the shortcut start.
    ASSERT_TRUE(writeBytes(made.driveC() + "/links/tool.lnk", QByteArray("L\0\0\0", 4)));
    QString error;
    const auto prefix = WinePrefixEnvironment::open(made.path(), &error);
    ASSERT_TRUE(prefix) << error.toStdString();
    OneTarget environment(*prefix, "C:\\gone\\tool.exe");
    RegistryScanner scanner(environment);
    scanner.scan(RegistryScanner::Mode::Quick);
    // The quick scan must give exactly one record, the Run value, which serves as the template for
    // the others.
    ASSERT_EQ(scanner.lvwErrors.size(), 1);
    const ProblemRecord value = scanner.lvwErrors[0];
    const QString section = "Windows Shortcuts(Drive C:)";
    // KeyValue has the "target -> shortcut" form of a drive search record.
    const ProblemRecord shortcut{
        section, "", "C:\\gone\\tool.exe -> C:\\links\\tool.lnk", section, "C:\\links\\tool.lnk", "", true};
    // The Run value's record moved to the "Registry Integrity" section, with a KeyValue that names
    // no file.
    ProblemRecord emptyKey = value;
    emptyKey.Section = "Registry Integrity";
    emptyKey.KeyValue = "(value not set)";
    // The same record naming a value the hive does not hold.
    ProblemRecord valueGone = value;
    valueGone.KeyName = "Gone";

    // After a cancelled scan the checks stop at once; checking again is no scan.
    blnCancelScan = true;
    // With the cancel flag set, all four still count as broken while the target is absent.
    for (const ProblemRecord &record : {value, shortcut, emptyKey, valueGone}) {
        // Cache dropped before each check so no answer is carried over from the last one.
        environment.dropFileSystemCache();
        EXPECT_TRUE(isStillBroken(environment, record)) << record.KeyValue.toStdString();
    }
    // Writes the target, so both the value and the shortcut resolve.
    ASSERT_TRUE(writeBytes(made.driveC() + "/gone/tool.exe", "MZ"));
    environment.dropFileSystemCache();
    EXPECT_FALSE(isStillBroken(environment, value)) << "the program is there again";
    EXPECT_FALSE(isStillBroken(environment, shortcut)) << "the target is there again";
    // Only records that name a file present on disk are cleared; these two stay broken.
    EXPECT_TRUE(isStillBroken(environment, emptyKey)) << "names no file";
    EXPECT_TRUE(isStillBroken(environment, valueGone)) << "nothing to check";
    // isStillBroken leaves the global flag as it found it.
    EXPECT_TRUE(blnCancelScan);
    // Reset so the flag does not carry into other tests in the same run.
    blnCancelScan = false;
}

// A shortcut whose target lay on a drive that is not there any more (a disk unmounted since the
// scan) cannot be judged: it is not counted as still broken, so the repair leaves it.
TEST(Recheck, AShortcutWhoseTargetCannotBeJudgedNowIsNotStillBroken)
{
    QTemporaryDir dir;
    testsupport::HandMadePrefix made((QDir().mkpath(dir.path() + "/prefix"), dir.path() + "/prefix"));
    ASSERT_TRUE(made.ok());
    const QString driveD = dir.path() + "/disk";
    ASSERT_TRUE(QDir().mkpath(driveD));
    // A dosdevices link named d: gives the prefix a drive D: backed by this folder.
    ASSERT_TRUE(QFile::link(driveD, made.path() + "/dosdevices/d:"));
    ASSERT_TRUE(writeBytes(made.driveC() + "/links/tool.lnk", QByteArray("L\0\0\0", 4)));
    QString error;
    const auto prefix = WinePrefixEnvironment::open(made.path(), &error);
    ASSERT_TRUE(prefix) << error.toStdString();
    OneTarget environment(*prefix, "D:\\tools\\tool.exe");
    const QString section = "Windows Shortcuts(Drive C:)";
    const ProblemRecord shortcut{
        section, "", "D:\\tools\\tool.exe -> C:\\links\\tool.lnk", section, "C:\\links\\tool.lnk", "", true};

    // Drive D: exists and the target is missing, so the shortcut is still broken.
    EXPECT_TRUE(isStillBroken(environment, shortcut)) << "the drive is there and the target is missing";
    // Removing the folder leaves the d: link dangling, so drive D: is gone.
    ASSERT_TRUE(QDir(driveD).removeRecursively());
    environment.dropFileSystemCache();
    // With its drive gone the target can no longer be judged, and reads as Unknown.
    ASSERT_EQ(environment.pathState("D:\\tools\\tool.exe"), PathState::Unknown);
    // Unknown is not counted as broken, so the record is left alone.
    EXPECT_FALSE(isStillBroken(environment, shortcut));
}
