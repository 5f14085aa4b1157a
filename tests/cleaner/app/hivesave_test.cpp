// The repair and the restore over a prefix's two hive files (no Wine needed): a save that
// fails on user.reg leaves system.reg as it was, says so, and leaves nothing behind that a
// later repair or restore could trip over.
#include "cleaner/app/backupfile.h"
#include "cleaner/app/prefixregistry.h"
#include "cleaner/app/repairjob.h"
#include "cleaner/app/restorejob.h"
#include "platform/registry/registry.h"
#include "testpaths.h"
#include "tests/support/filefaults.h"
#include "tests/support/testfiles.h"
#include "registrydata.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

using namespace app;
using namespace registry;
using namespace scan;
using testsupport::readBytes;
using testsupport::writeBytes;

namespace {

// The machine hive holds one App Paths key, whose "Path" value the HKLM row deletes. The file is
// short enough that its save still fits under the 2048-byte limit used by Fault::TooLarge.
const QByteArray kSystem = "WINE REGISTRY Version 2\n"
                           ";; All keys relative to REGISTRY\\\\Machine\n"
                           "\n"
                           "#arch=win32\n"
                           "\n"
                           "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\App Paths\\\\gone.exe] 1797100104\n"
                           "#time=1dd8a6692d45dfc\n"
                           "@=\"C:\\\\gone\\\\gone.exe\"\n"
                           "\"Path\"=\"C:\\\\gone\"\n";

// The user hive holds the Run value "Gone", which the HKCU row deletes. The 3000-byte "Long" value
// keeps user.reg above 2048 bytes even after "Gone" is removed, so under Fault::TooLarge only this
// file's save fails.
const QByteArray kUser = "WINE REGISTRY Version 2\n"
                         ";; All keys relative to REGISTRY\\\\User\\\\S-1-5-21-0-0-0-1000\n"
                         "\n"
                         "#arch=win32\n"
                         "\n"
                         "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Run] 1797100104\n"
                         "#time=1dd8a6692d45dfc\n"
                         "\"Gone\"=\"C:\\\\gone\\\\tray.exe\"\n"
                         "\n"
                         "[Software\\\\Notes] 1797100104\n"
                         "#time=1dd8a6692d45dfc\n"
                         "\"Long\"=\""
                         + QByteArray(3000, 'n') + "\"\n";

// Builds one ticked problem in the order the ProblemRecord aggregate takes its fields. HKLM gets
// the HKEY_LOCAL_MACHINE label and any other root gets HKEY_CURRENT_USER.
ProblemRecord row(qint32 root, const QString &path, const QString &name)
{
    return {QString::number(root),
            name,
            QStringLiteral("C:\\gone\\gone.exe"),
            QStringLiteral("Application Paths"),
            path,
            root == HKLM ? QStringLiteral("HKEY_LOCAL_MACHINE") : QStringLiteral("HKEY_CURRENT_USER"),
            true};
}

// What makes the save of user.reg fail.
enum class Fault { TooLarge, Locked };

// Each test runs once per Fault value. SetUp rewrites both hives into a fresh temporary prefix, so
// every run starts from exactly kSystem and kUser.
class TwoHives : public ::testing::TestWithParam<Fault>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(writeBytes(system(), kSystem));
        ASSERT_TRUE(writeBytes(user(), kUser));
        // Must follow both writes, because openPrefix reads the hive files as they are on disk at
        // this moment.
        ASSERT_TRUE(registry.openPrefix(dir.path() + "/prefix")) << registry.errorString().toStdString();
        // The first row targets system.reg and the second user.reg, so a repair of both rows has
        // to save both hives.
        rows = {row(HKLM, "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\gone.exe", "Path"),
                row(HKCU, "Software\\Microsoft\\Windows\\CurrentVersion\\Run", "Gone")};
    }

    QString system() const { return prefixFolder() + "/system.reg"; }
    QString user() const { return prefixFolder() + "/user.reg"; }
    // Creates drive_c on every call, so the prefix folder exists before system() or user() is
    // used.
    QString prefixFolder() const
    {
        QDir().mkpath(dir.path() + "/prefix/drive_c");
        return dir.path() + "/prefix";
    }

    // Runs work while user.reg cannot be saved; false when the fault cannot be made here.
    template <typename Work>
    bool withUserHiveFailing(Work work)
    {
        // The guards live only for this call and are destroyed when it returns, so the fault is
        // lifted before the test reads the files or runs a second job.
        std::optional<testsupport::FileSizeLimit> limit;
        std::optional<testsupport::ImmutableFile> locked;
        if (GetParam() == Fault::Locked) {
            locked.emplace(user());
            // When the immutable flag cannot be set, the caller skips the test instead of running
            // work with no fault in place.
            if (!locked->active())
                return false;
        }
        // Both files shrink, but only system.reg stays below the limit.
        if (GetParam() == Fault::TooLarge)
            limit.emplace(2048);
        work();
        return true;
    }

    QTemporaryDir dir;
    Registry registry;
    // File lookups for the jobs are rooted at the prefix's drive_c.
    TestPaths paths{dir.path() + "/prefix/drive_c"};
    QList<ProblemRecord> rows;
    // The backup folder lies outside the prefix; backuplist::list pairs it with the prefix path to
    // find its backups.
    QString backupFolder = dir.path() + "/program/Backup";
};

} // namespace

TEST_P(TwoHives, ChangesAreHeldForSaveOnlyWhenAsked)
{
    // A freshly opened Registry writes through. Wrapping it in PrefixRegistry leaves that
    // unchanged; only holdChangesUntilSave turns it off.
    ASSERT_TRUE(registry.writeThrough());
    PrefixRegistry target(registry);
    EXPECT_TRUE(registry.writeThrough());
    target.holdChangesUntilSave();
    EXPECT_FALSE(registry.writeThrough());
}

TEST_P(TwoHives, AFailedRepairChangesNothingAndTheNextCanBeUndone)
{
    PrefixRegistry target(registry);
    // With changes held for one save, a failing user.reg must leave system.reg untouched, which
    // the checks below verify.
    target.holdChangesUntilSave();
    RepairReport failed;
    RepairJob job(target, paths);
    job.backupFolder = backupFolder;
    // The clock is fixed here and moved 60 seconds on before the second run, so each run gets its
    // own fixed time.
    job.now = QDateTime(QDate(2026, 12, 12), QTime(0, 5, 0));
    if (!withUserHiveFailing([&] { failed = job.run(rows); }))
        GTEST_SKIP() << "chattr +i is not available here";
    // Stop::Registry means the run stopped at the registry save, and savedInPart false means
    // neither hive was written.
    ASSERT_EQ(failed.stoppedAt, RepairReport::Stop::Registry);
    EXPECT_FALSE(failed.savedInPart);
    EXPECT_EQ(readBytes(system()), kSystem) << "system.reg saved without user.reg";
    EXPECT_EQ(readBytes(user()), kUser);
    const QString message = failed.message();
    EXPECT_TRUE(message.startsWith("The registry could not be saved, so nothing was repaired: no registry file and "
                                   "no shortcut file was changed."))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QDir::toNativeSeparators(user()))) << message.toStdString();
    EXPECT_TRUE(message.contains("No registry file was changed.")) << message.toStdString();
    // The same job and rows run again; the fault guards are gone, so both hives save this time.
    EXPECT_TRUE(backuplist::list(backupFolder, dir.path() + "/prefix").isEmpty()) << "the failed repair left a backup";

    // The same rows again, with the fault gone: its backup gives back both values.
    job.now = job.now.addSecs(60);
    const RepairReport repaired = job.run(rows);
    ASSERT_EQ(repaired.stoppedAt, RepairReport::Stop::None) << repaired.message().toStdString();
    EXPECT_FALSE(readBytes(system()).contains("\"Path\"="));
    EXPECT_FALSE(readBytes(user()).contains("\"Gone\"="));
    const QList<BackupListing> backups = backuplist::list(backupFolder, dir.path() + "/prefix");
    ASSERT_FALSE(backups.isEmpty());
    RestoreJob restore(target, paths);
    // The backup taken is backups.last(), the one left by the repair that succeeded.
    const RestoreReport restored = restore.run(backupfile::read(backups.last().path), QString());
    EXPECT_TRUE(restored.succeeded()) << restored.message().toStdString();
    Registry check;
    ASSERT_TRUE(check.openPrefix(dir.path() + "/prefix"));
    // Returns "<missing>" when the value is absent, so a lost value fails the comparison readably
    // instead of dereferencing an empty optional.
    const auto text = [&](RegRoot root, const ProblemRecord &r) {
        const std::optional<RegValue> value = check.queryValue(root, r.FullKeyPath, r.KeyName);
        return value ? value->toText() : QStringLiteral("<missing>");
    };
    // Both original values come back: "C:\gone" from kSystem and "C:\gone\tray.exe" from kUser.
    EXPECT_EQ(text(HKEY_LOCAL_MACHINE, rows[0]), "C:\\gone");
    EXPECT_EQ(text(HKEY_CURRENT_USER, rows[1]), "C:\\gone\\tray.exe");
}

TEST_P(TwoHives, AFailedRestoreChangesNothingAndSaysSo)
{
    backupfile::Contents backup;
    backup.records = rows;
    // Each original is the 8 bytes of "new" in UTF-16 little-endian plus a null terminator, which
    // differs from what both hives hold now.
    backup.originals = {OriginalValue{true, 1, QByteArray("n\0e\0w\0\0\0", 8)},
                        OriginalValue{true, 1, QByteArray("n\0e\0w\0\0\0", 8)}};
    PrefixRegistry target(registry);
    target.holdChangesUntilSave();
    RestoreJob restore(target, paths);
    // Answering yes to every question makes both rows be written, so the save reaches user.reg and
    // hits the fault.
    restore.replaceNewer = [](const NewerValue &) { return true; }; // the hives hold the values: replace them
    RestoreReport report;
    if (!withUserHiveFailing([&] { report = restore.run(backup, QString()); }))
        GTEST_SKIP() << "chattr +i is not available here";
    EXPECT_FALSE(report.succeeded());
    EXPECT_FALSE(report.savedInPart);
    EXPECT_EQ(readBytes(system()), kSystem);
    EXPECT_EQ(readBytes(user()), kUser);
    EXPECT_TRUE(report.message().startsWith("The registry could not be saved, so nothing was restored: no registry "
                                            "file and no shortcut file was changed."))
        << report.message().toStdString();
}

// Names the instances TooLarge and Locked in the test output.
INSTANTIATE_TEST_SUITE_P(UserHive, TwoHives, ::testing::Values(Fault::TooLarge, Fault::Locked), [](const auto &info) {
    return std::string(info.param == Fault::TooLarge ? "TooLarge" : "Locked");
});

// A value the scan reached through both views of the classes (HKEY_CLASSES_ROOT\CLSID and
// HKEY_LOCAL_MACHINE\Software\Classes\CLSID) is one value: written again after the repair, the
// restore asks about it once, and that answer holds for both records.
TEST(ClassesViews, AValueRecordedUnderTwoViewsIsAskedAboutOnce)
{
    QTemporaryDir dir;
    const QString clsid = "{0F0E0D0C-0B0A-0908-0706-050403020100}";
    // Only the Software\Classes copy of the key exists on disk, holding "C:\new\x.dll", which
    // differs from the backup's "C:\gone\x.dll".
    ASSERT_TRUE(writeBytes(dir.path() + "/system.reg",
                           "WINE REGISTRY Version 2\n;; All keys relative to REGISTRY\\\\Machine\n\n#arch=win32\n\n"
                           "[Software\\\\Classes\\\\CLSID\\\\"
                               + clsid.toLatin1()
                               + "\\\\InprocServer32] 1797100104\n#time=1dd8a6692d45dfc\n@=\"C:\\\\new\\\\x.dll\"\n"));
    // user.reg holds only its header, with no keys.
    ASSERT_TRUE(writeBytes(dir.path() + "/user.reg",
                           "WINE REGISTRY Version 2\n;; All keys relative to REGISTRY\\\\User\\\\S-1-5-21-0-0-0-1000\n"
                           "\n#arch=win32\n"));
    Registry registry;
    ASSERT_TRUE(registry.openPrefix(dir.path())) << registry.errorString().toStdString();
    PrefixRegistry target(registry);
    target.holdChangesUntilSave();

    const auto record = [&](qint32 root, const QString &path) {
        return ProblemRecord{QString::number(root),
                             "(Default)",
                             "C:\\gone\\x.dll",
                             "ActiveX \\ COM",
                             path,
                             root == HKLM ? "HKEY_LOCAL_MACHINE" : "HKEY_CLASSES_ROOT",
                             false};
    };
    backupfile::Contents backup;
    // 0x80000000 is the HKEY_CLASSES_ROOT handle value. Both records name the same default value
    // of InprocServer32, once through each view.
    backup.records = {record(qint32(0x80000000u), "CLSID\\" + clsid + "\\InprocServer32"),
                      record(HKLM, "SOFTWARE\\Classes\\CLSID\\" + clsid + "\\InprocServer32")};
    backup.originals = {OriginalValue{true, 1, sz("C:\\gone\\x.dll")}, OriginalValue{true, 1, sz("C:\\gone\\x.dll")}};

    QList<bool> answers{false, true}; // a second question would be answered otherwise
    int asked = 0;
    TestPaths paths{dir.path() + "/drive_c"};
    RestoreJob restore(target, paths);
    // answers.value returns false for index 0, true for index 1 and a default false beyond that. A
    // single question therefore keeps the value, while a second question would replace it.
    restore.replaceNewer = [&](const NewerValue &) { return answers.value(asked++); };
    const RestoreReport report = restore.run(backup, QString());
    EXPECT_EQ(asked, 1);
    // One kept value for the two records shows they were treated as a single value.
    EXPECT_EQ(report.valuesKept.size(), 1) << report.message().toStdString();
    // The newer path survives, so the single "no" held for both views.
    EXPECT_EQ(
        registry.queryValue(HKEY_LOCAL_MACHINE, "Software\\Classes\\CLSID\\" + clsid + "\\InprocServer32", QString())
            ->toText(),
        "C:\\new\\x.dll");
}
