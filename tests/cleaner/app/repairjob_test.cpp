/*
 * Drives RepairJob and RestoreJob end to end against a FakeRegistry and a temporary prefix folder.
 * The tests check what a repair changes, what it writes to its backup file and shortcut archive,
 * and how a restore puts things back. The Repair fixture seeds four registry values and one
 * shortcut file, builds five problem rows and snapshots the registry as before. Each test then
 * runs a repair, often breaking a step through the job's beforeStep hook, and compares
 * registry.saved, the shortcut file and the backup folder with that snapshot. Restore tests read
 * the backup with backupfile::read and answer replaceNewer to choose between a value's current
 * data and the backup's.
 */
#include "cleaner/app/backuparchive.h"
#include "cleaner/app/backupfile.h"
#include "cleaner/app/backupnames.h"
#include "cleaner/app/repairjob.h"
#include "cleaner/app/restorejob.h"
#include "fakeregistry.h"
#include "testpaths.h"
#include "tests/support/filefaults.h"
#include "tests/support/testfiles.h"
#include "registrydata.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace app;
using namespace scan;
using testsupport::readBytes;
using testsupport::writeBytes;

namespace {

// Builds a registry problem row for value name under key path in hive root; the hive's display
// name is chosen from root, so any root other than HKLM shows as HKEY_CURRENT_USER.
ProblemRecord reg(qint32 root, const QString &path, const QString &name, const QString &value)
{
    // The root is kept as its decimal text, and value is the scan's text for the data, which need
    // not match the bytes in the fake registry: Count holds four bytes while its row says "7".
    return {QString::number(root),
            name,
            value,
            QStringLiteral("Application Paths"),
            path,
            root == HKLM ? QStringLiteral("HKEY_LOCAL_MACHINE") : QStringLiteral("HKEY_CURRENT_USER"),
            false};
}

// Builds a broken-shortcut row: the Windows path of the .lnk goes in the slot where reg puts the
// key path, and it is the path the repair maps to a file under drive_c.
ProblemRecord shortcut(const QString &windowsPath)
{
    // The same section text fills both section fields, and the value reads as a missing target
    // followed by the shortcut's own path.
    const QString section = QStringLiteral("Windows Shortcuts(Drive C:)");
    return {section,   QString(), QStringLiteral("C:\\gone.exe -> ") + windowsPath, section, windowsPath,
            QString(), false};
}

// Five problems of which rows 2, 3 and 5 are ticked: a DWORD, the unnamed value and a shortcut.
class Repair : public ::testing::Test
{
protected:
    // Runs before each test with a fresh temporary directory; tests that run more than one repair
    // or restore reset registry.saved to before and call discardChanges to start over.
    void SetUp() override
    {
        driveC = dir.path() + "/drive_c";
        backupFolder = dir.path() + "/program/Backup"; // not there yet: the repair makes it
        shortcutHost = driveC + "/users/me/Desktop/Old.lnk";
        // The seeded shortcut; later checks compare its bytes after the delete and after a
        // restore.
        ASSERT_TRUE(writeBytes(shortcutHost, shortcutBytes));
        // Keep (row 0) and Other (row 3) stay unticked and must survive every repair; Count and
        // the unnamed value of Software\B are ticked.
        registry.put(HKLM, "Software\\A", "Keep", 1, sz("C:\\keep.exe"));
        // The explicit length keeps the embedded zero bytes; without it the QByteArray would end
        // at the first '\0'.
        registry.put(HKLM, "Software\\A", "Count", 4, QByteArray("\x07\0\0\0", 4));
        // An empty name is the key's unnamed value, which rows show as "(Default)"; restore tests
        // expect this stored data back, not the row's text.
        registry.put(HKCU, "Software\\B", "", 2, sz("%WINDIR%\\x.dll,1"));
        registry.put(HKLM, "Software\\C", "Other", 1, sz("C:\\other.exe"));
        rows = {reg(HKLM, "Software\\A", "Keep", "C:\\keep.exe"), reg(HKLM, "Software\\A", "Count", "7"),
                reg(HKCU, "Software\\B", "(Default)", "C:\\windows\\x.dll"),
                reg(HKLM, "Software\\C", "Other", "C:\\other.exe"), shortcut("C:\\users\\me\\Desktop\\Old.lnk")};
        // Indexes 1, 2 and 4 are rows two, three and five of the class comment: Count, the unnamed
        // value and the shortcut.
        for (int r : {1, 2, 4})
            rows[r].ticked = true;
        // Snapshot taken after seeding: equality with it later proves a restore or a refused
        // repair left every value as it was. Its addresses are lower-case, as every lookup below
        // writes them.
        before = registry.saved;
    }

    // Runs one repair with the fixture's folder and time; sabotage, when given, is called before
    // each RepairStep so a test can break the disk or the registry at that point.
    RepairReport repair(std::function<void(RepairStep)> sabotage = {})
    {
        RepairJob job(registry, paths);
        job.backupFolder = backupFolder;
        // A fixed time keeps the backup file names asserted below the same on every run.
        job.now = QDateTime(QDate(2026, 12, 12), QTime(0, 5, 0));
        job.beforeStep = std::move(sabotage);
        return job.run(rows);
    }

    // Declared before paths so dir already exists when paths is initialised from dir.path(), since
    // members are built in declaration order.
    QTemporaryDir dir;
    QString driveC, backupFolder, shortcutHost;
    // The explicit length of 21 keeps the embedded zero bytes in the content.
    const QByteArray shortcutBytes{"L\0\0\0shortcut bytes\r\n", 21};
    FakeRegistry registry;
    TestPaths paths{dir.path() + "/drive_c"};
    QList<ProblemRecord> rows;
    // Compared whole against registry.saved, so any extra, missing or changed value shows.
    QMap<FakeRegistry::Address, OriginalValue> before;
};

} // namespace

// A ticked row whose problem is gone since the scan is left whole: neither changed nor archived
// nor deleted, nor in the backup; the report says how many and why.
TEST_F(Repair, RowsValidAgainAtRepairTimeAreLeftAlone)
{
    // Built by hand rather than through repair() so stillBroken can be set, the check the job
    // makes on each ticked row at repair time.
    RepairJob job(registry, paths);
    job.backupFolder = backupFolder;
    job.now = QDateTime(QDate(2026, 12, 12), QTime(0, 5, 0));
    // Only the unnamed value stays broken: shortcut rows and Count answer false, so of three
    // ticked rows one is fixed and two are left.
    job.stillBroken = [](const ProblemRecord &record) {
        return !record.isBrokenShortcut() && record.KeyName != "Count";
    };
    const RepairReport report = job.run(rows);
    ASSERT_EQ(report.stoppedAt, RepairReport::Stop::None) << report.reason.toStdString();
    EXPECT_EQ(report.fixed, 1);
    // The left rows are named in row order, the registry value by hive, key and name, the shortcut
    // by its Windows path.
    EXPECT_EQ(report.message(), "Windows Registry has been cleaned.\r\n\r\nProblems found: 5\r\nProblems fixed: 1\r\n"
                                "Problems left as they are: 2 (the files they name are there again since the scan):\r\n"
                                "HKEY_LOCAL_MACHINE\\Software\\A - Count\r\nC:\\users\\me\\Desktop\\Old.lnk");
    // Count and the shortcut file are exactly as they were before the repair.
    EXPECT_EQ(registry.saved.value({HKLM, "software\\a", "count"}), before.value({HKLM, "software\\a", "count"}));
    EXPECT_EQ(readBytes(shortcutHost), shortcutBytes);
    // Nothing was archived, so no archive path is reported, yet the backup file exists holding
    // only the one fixed record.
    EXPECT_TRUE(report.archivePath.isEmpty());
    const backupfile::Contents backup = backupfile::read(report.backupPath);
    ASSERT_EQ(backup.records.size(), 1);
    EXPECT_EQ(backup.records[0].KeyName, "(Default)");
}

// The deep scan listed C:\Data Dir.v2\Gone Tool.lnk; then the folder is moved away and a link to
// a folder outside the prefix, holding a file of that name, put in its place: before the repair
// starts, or after the file was archived and before it is deleted. The outside file is neither
// archived nor deleted, with a backup or without, and the row is listed as left with why.
TEST_F(Repair, AShortcutBehindALinkPutInPlaceOfItsFolderIsLeft)
{
    // outside lies beyond drive_c, so a shortcut reached through a link to it is beyond what the
    // repair may touch.
    const QString outside = dir.path() + "/outside";
    const QString folder = driveC + "/Data Dir.v2";
    struct Case
    {
        const char *name;
        bool backup;
        RepairStep swapBefore;
    };
    // Only swapBefore == Files changes behaviour; the other two step values just mark cases
    // swapped before run starts, which differ in takeBackup.
    const Case cases[] = {
        {"swapped before the repair, with a backup", true, RepairStep::Backup},
        {"swapped before the repair, without a backup", false, RepairStep::Registry},
        {"swapped before the delete", true, RepairStep::Files},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes the previous case: the backup folder, the link the swap left at folder's path and
        // the moved folder all go before a real folder is written again.
        QDir(backupFolder).removeRecursively();
        QFile::remove(folder);
        QDir(dir.path() + "/moved").removeRecursively();
        // Writing the shortcut makes the real "Data Dir.v2" folder again; the second write gives
        // outside a file of the same name with other content.
        ASSERT_TRUE(writeBytes(folder + "/Gone Tool.lnk", shortcutBytes));
        ASSERT_TRUE(writeBytes(outside + "/Gone Tool.lnk", "outside's own"));
        rows = {shortcut("C:\\Data Dir.v2\\Gone Tool.lnk")};
        rows[0].ticked = true;

        RepairJob job(registry, paths);
        job.backupFolder = backupFolder;
        job.takeBackup = c.backup;
        job.now = QDateTime(QDate(2026, 12, 12), QTime(0, 5, 0));
        // Renames the real folder to moved and puts a link to outside at its old path, so the same
        // Windows path now reaches outside's file.
        const auto swap = [&] {
            ASSERT_TRUE(QDir().rename(folder, dir.path() + "/moved"));
            ASSERT_TRUE(QFile::link(outside, folder));
        };
        // Swapping before run makes the job leave the row out as unreachable; swapping in the
        // Files hook lets it archive the real file first and then meet the link when deleting.
        if (c.swapBefore != RepairStep::Files)
            swap();
        else
            job.beforeStep = [&](RepairStep step) {
                if (step == RepairStep::Files)
                    swap();
            };
        const RepairReport report = job.run(rows);
        // In every case the job finishes; the unreachable row is not a reason to stop.
        ASSERT_EQ(report.stoppedAt, RepairReport::Stop::None) << report.message().toStdString();
        EXPECT_EQ(readBytes(outside + "/Gone Tool.lnk"), "outside's own");
        EXPECT_EQ(report.fixed, 0);
        const QString message = report.message();
        // leftOut holds rows skipped before any change, failures the delete refused after
        // archiving.
        const QStringList lines = c.swapBefore == RepairStep::Files ? report.failures : report.leftOut;
        ASSERT_EQ(lines.size(), 1) << message.toStdString();
        EXPECT_TRUE(lines[0].startsWith("C:\\Data Dir.v2\\Gone Tool.lnk: ")) << lines[0].toStdString();
        EXPECT_TRUE(lines[0].contains("outside the drives")) << lines[0].toStdString();
        if (c.swapBefore == RepairStep::Files) {
            // The file read before the swap is in the archive and still in its folder.
            EXPECT_EQ(backuparchive::entryNames(report.archivePath), QStringList{"C:/Data Dir.v2/Gone Tool.lnk"});
            // The archived original is still on disk, now under moved, since nothing was deleted.
            EXPECT_EQ(readBytes(dir.path() + "/moved/Gone Tool.lnk"), shortcutBytes);
            continue;
        }
        // With nothing archived no archive is made, whether or not a backup was taken.
        EXPECT_TRUE(message.contains("Shortcut files left as they are: 1 (the scan would not reach them so now):"))
            << message.toStdString();
        EXPECT_TRUE(report.archivePath.isEmpty());
    }
}

TEST_F(Repair, TicksDecideWhatChangesAndRestorePutsEverythingBack)
{
    // The default run: rows two, three and five ticked, nothing broken.
    const RepairReport report = repair();
    ASSERT_EQ(report.stoppedAt, RepairReport::Stop::None) << report.reason.toStdString();
    EXPECT_EQ(report.found, 5);
    EXPECT_EQ(report.fixed, 3);
    EXPECT_TRUE(report.message().endsWith("Problems found: 5\r\nProblems fixed: 3"));

    // Exactly the ticked rows changed.
    auto after = registry.saved;
    // Count is deleted, while the ticked unnamed value is emptied to type 1 with two zero bytes
    // instead; the unticked Keep and Other keep their data.
    EXPECT_FALSE(after.contains({HKLM, "software\\a", "count"}));
    EXPECT_EQ(after.value({HKCU, "software\\b", ""}), (OriginalValue{true, 1, QByteArray(2, '\0')}));
    EXPECT_EQ(after.value({HKLM, "software\\a", "keep"}), before.value({HKLM, "software\\a", "keep"}));
    EXPECT_EQ(after.value({HKLM, "software\\c", "other"}), before.value({HKLM, "software\\c", "other"}));
    // The ticked shortcut file is deleted from drive_c, having first been archived.
    EXPECT_FALSE(QFileInfo::exists(shortcutHost));
    // All registry changes go out in a single save.
    EXPECT_EQ(registry.saves, 1);

    // Backup file and archive share one base name, differing only in extension.
    EXPECT_EQ(report.backupPath, backupFolder + "/SaltruneBK300.bkp");
    EXPECT_EQ(report.archivePath, backupFolder + "/SaltruneBK300.zip");
    EXPECT_EQ(backuparchive::entryNames(report.archivePath), QStringList{"C:/users/me/Desktop/Old.lnk"});
    const backupfile::Contents backup = backupfile::read(report.backupPath);
    // Records follow row order, registry rows first and then the shortcut, and hold only the
    // ticked rows that were fixed.
    ASSERT_EQ(backup.records.size(), 3);
    EXPECT_EQ(backup.records[0].KeyName, "Count");
    EXPECT_EQ(backup.records[1].KeyName, "(Default)");
    EXPECT_TRUE(backup.records[2].isBrokenShortcut());

    // Restoring with the archive gives back both registry values and the shortcut bytes, so the
    // registry equals the snapshot again.
    RestoreJob restore(registry, paths);
    const RestoreReport restored = restore.run(backup, report.archivePath);
    EXPECT_TRUE(restored.succeeded()) << restored.message().toStdString();
    EXPECT_EQ(restored.message(), "Restore completed successfully.");
    EXPECT_EQ(registry.saved, before);
    EXPECT_EQ(readBytes(shortcutHost), shortcutBytes);

    // A second repair at the same second never touches the first backup.
    rows[1].ticked = false;
    EXPECT_EQ(repair().backupPath, backupFolder + "/SaltruneBK300_2.bkp");
}

TEST_F(Repair, AFailedStepStopsBeforeTheNextOne)
{
    struct Case
    {
        RepairStep step;
        RepairReport::Stop stop;
        bool registryChanged, fileDeleted, backupKept;
    };
    // Files is the only step after the save: by then the registry is changed and the backup kept,
    // so the job does not stop but counts the undeletable shortcut as not fixed.
    const Case cases[] = {
        {RepairStep::Backup, RepairReport::Stop::Backup, false, false, false},
        {RepairStep::Archive, RepairReport::Stop::Archive, false, false, false},
        {RepairStep::Registry, RepairReport::Stop::Registry, false, false, false},
        {RepairStep::Files, RepairReport::Stop::None, true, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.step));
        // QFile::remove clears the plain file the Backup case puts where the folder goes;
        // removeRecursively clears a real folder.
        QFile::remove(backupFolder);
        QDir(backupFolder).removeRecursively();
        // Resets the fake to the snapshot with no pending changes and saves allowed, and writes
        // the shortcut back.
        registry.saved = before;
        registry.discardChanges();
        registry.failSave = false;
        ASSERT_TRUE(writeBytes(shortcutHost, shortcutBytes));
        // The hook acts only at the case's own step; every other step passes untouched.
        const RepairReport report = repair([&](RepairStep s) {
            if (s != c.step)
                return;
            switch (s) {
            case RepairStep::Backup: // a file where the folder should be
                QDir(backupFolder).removeRecursively();
                EXPECT_TRUE(writeBytes(backupFolder, "in the way"));
                break;
            case RepairStep::Archive: // something already at the archive's name
                QDir().mkpath(backupFolder + "/SaltruneBK300.zip");
                break;
            case RepairStep::Registry: registry.failSave = true; break;
            case RepairStep::Save: break;
            case RepairStep::Files: // the shortcut cannot be deleted
                QFile::remove(shortcutHost);
                // A folder with content now sits at the shortcut's path, so deleting it as a file
                // fails and the path still exists.
                QDir().mkpath(shortcutHost + "/inside");
                break;
            }
        });
        EXPECT_EQ(report.stoppedAt, c.stop) << report.message().toStdString();
        EXPECT_EQ(registry.saved != before, c.registryChanged);
        // In the Files case the folder is at that path, so the shortcut counts as not deleted.
        EXPECT_EQ(!QFileInfo::exists(shortcutHost), c.fileDeleted);
        EXPECT_EQ(QFileInfo(backupFolder + "/SaltruneBK300.bkp").isFile(), c.backupKept);
        if (c.step == RepairStep::Files) {
            EXPECT_EQ(report.fixed, 2);
            EXPECT_EQ(report.notFixed, 1);
            EXPECT_TRUE(report.message().contains("Problems not fixed: 1"));
            // Clears the folder so the next case can write the shortcut file again.
            QDir(shortcutHost).removeRecursively();
        }
        // When archiving fails, the backup file already written is removed too, so no backup is
        // listed without its archive.
        if (c.step == RepairStep::Archive) {
            EXPECT_TRUE(report.message().startsWith(
                "The shortcut files could not be archived, so nothing was repaired.\r\n\r\n"))
                << report.message().toStdString();
            EXPECT_TRUE(report.backupPath.isEmpty());
            EXPECT_TRUE(backuplist::list(backupFolder, QString()).isEmpty()) << "a backup without its archive stayed";
            // Clears the folder planted at the archive's name.
            QDir(backupFolder + "/SaltruneBK300.zip").removeRecursively();
        }
        // A refused save leaves neither archive nor backup, and the fake drops its pending
        // deletion of Count.
        if (c.step == RepairStep::Registry) {
            EXPECT_TRUE(report.message().startsWith("The registry could not be saved, so nothing was repaired: no "
                                                    "registry file and no shortcut file was changed."))
                << report.message().toStdString();
            EXPECT_FALSE(QFileInfo::exists(backupFolder + "/SaltruneBK300.zip")) << "a repair that did not happen "
                                                                                    "leaves no backup";
            EXPECT_EQ(registry.value(HKLM, "Software\\A", "Count"), before.value({HKLM, "software\\a", "count"}))
                << "unsaved deletions are dropped";
        }
    }
}

TEST_F(Repair, RefusedWhileWineRunsAndSkipsForgedRecords)
{
    // A non-empty refusal makes the fake decline; the job stops before it makes the backup folder.
    registry.refusal = "Wine is running on this prefix.";
    RepairReport report = repair();
    EXPECT_EQ(report.stoppedAt, RepairReport::Stop::Refused);
    EXPECT_TRUE(report.message().contains("Wine is running"));
    EXPECT_FALSE(QDir(backupFolder).exists());

    registry.refusal.clear();
    // The shortcut row's path now holds line breaks and text shaped like a backup section: the job
    // counts it as not fixed, keeps the text out of the backup file and leaves the real shortcut,
    // while both registry rows are fixed.
    rows[4].FullKeyPath = "C:\\x.lnk\r\n[Restore: 9]\r\nMainKey=-2147483646";
    report = repair();
    EXPECT_EQ(report.fixed, 2);
    EXPECT_EQ(report.notFixed, 1);
    EXPECT_FALSE(readBytes(report.backupPath).contains("Restore: 9"));
    EXPECT_TRUE(QFileInfo::exists(shortcutHost));
}

TEST_F(Repair, WithoutBackupTheShortcutGoesAndNothingIsWritten)
{
    RepairJob job(registry, paths);
    // Without a backup, now is not set and backupFolder, though given, is never created.
    job.takeBackup = false;
    job.backupFolder = backupFolder;
    const RepairReport report = job.run(rows);
    // The shortcut is still deleted, with no archive taken first.
    EXPECT_EQ(report.fixed, 3);
    EXPECT_FALSE(QFileInfo::exists(shortcutHost));
    EXPECT_FALSE(QDir(backupFolder).exists());
}

TEST_F(Repair, BackupsBelongToTheirPrefix)
{
    const RepairReport report = repair();
    ASSERT_EQ(report.stoppedAt, RepairReport::Stop::None) << report.message().toStdString();
    const backupfile::Contents ours = backupfile::read(report.backupPath);
    // The backup records the prefix as the canonical path of the folder holding drive_c.
    EXPECT_EQ(ours.prefix, QFileInfo(dir.path()).canonicalFilePath());

    // The same backup taken to another prefix (its files copied there) is refused there.
    QTemporaryDir other;
    // A second prefix sharing the same fake registry; only the prefix check can keep the restore
    // out.
    const TestPaths otherPaths(other.path() + "/drive_c");
    // The registry is emptied so any write by the refused restore would show.
    registry.saved.clear();
    registry.discardChanges();
    RestoreJob elsewhere(registry, otherPaths);
    const RestoreReport refused = elsewhere.run(ours, report.archivePath);
    EXPECT_TRUE(refused.refused);
    EXPECT_TRUE(refused.message().startsWith("Nothing was restored.\r\n\r\nThis backup was made for the Wine prefix "
                                             + ours.prefix + ", not for the prefix in use (" + otherPaths.prefixFolder()
                                             + ")."))
        << refused.message().toStdString();
    EXPECT_TRUE(registry.saved.isEmpty());
    EXPECT_EQ(registry.saves, 1) << "only the repair saved";
    EXPECT_FALSE(QFileInfo::exists(other.path() + "/drive_c/users")) << "its shortcut came back in the wrong prefix";
    // backuplist::list filters by prefix: the other prefix sees no backup, the own prefix sees the
    // one.
    EXPECT_TRUE(backuplist::list(backupFolder, otherPaths.prefixFolder()).isEmpty());
    ASSERT_EQ(backuplist::list(backupFolder, paths.prefixFolder()).size(), 1);

    // At home it comes back, through a link to the prefix as well.
    QFile::link(dir.path(), other.path() + "/same");
    const TestPaths sameThroughLink(other.path() + "/same/drive_c");
    registry.saved = before;
    registry.discardChanges();
    EXPECT_TRUE(RestoreJob(registry, sameThroughLink).run(ours, report.archivePath).succeeded());
}

TEST_F(Repair, OldBackupsRestoreAsText)
{
    // A backup with records only: every original is nullopt, so the restore must rebuild values
    // from the records' text.
    backupfile::Contents old;
    old.records = {reg(HKLM, "Software\\A", "Count", "7"), reg(HKCU, "Software\\B", "(Default)", "(value not set)"),
                   reg(HKLM, "Software\\New", "Made", "C:\\made.exe")};
    old.originals = {std::nullopt, std::nullopt, std::nullopt};
    // As their repair left the registry: the value deleted, the unnamed one emptied; the key of
    // the third removed since, which is made again on the user's yes.
    registry.saved.remove({HKLM, "software\\a", "count"});
    // The unnamed value emptied as the repair leaves it: type 1, two zero bytes.
    registry.put(HKCU, "Software\\B", "", 1, QByteArray(2, '\0'));
    const auto asRepaired = registry.saved;
    RestoreJob restore(registry, paths);
    QList<NewerValue> asked;
    // Records each question and always answers yes.
    restore.replaceNewer = [&](const NewerValue &newer) {
        asked.append(newer);
        return true;
    };
    // The archive path names no file; this backup has no shortcut rows, so the restore still
    // succeeds.
    EXPECT_TRUE(restore.run(old, dir.path() + "/none.zip").succeeded());
    // Only the missing key is asked about; Count and the emptied unnamed value are put back
    // without a question.
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].change, NewerValue::Change::KeyRemoved);
    EXPECT_EQ(asked[0].value, "HKEY_LOCAL_MACHINE\\Software\\New - Made");
    // Count comes back as the text "7" under type 1, not the four bytes first stored, and "(value
    // not set)" makes the unnamed value removed rather than written.
    EXPECT_EQ(registry.saved.value({HKLM, "software\\a", "count"}), (OriginalValue{true, 1, sz("7")}));
    EXPECT_FALSE(registry.saved.contains({HKCU, "software\\b", ""}));
    EXPECT_EQ(registry.saved.value({HKLM, "software\\new", "made"}), (OriginalValue{true, 1, sz("C:\\made.exe")}));

    registry.saved = asRepaired;
    registry.discardChanges();
    // With the save failing, the same restore reports that the registry could not be saved.
    registry.failSave = true;
    const RestoreReport failed = restore.run(old, QString());
    EXPECT_FALSE(failed.succeeded());
    EXPECT_TRUE(failed.message().startsWith("The registry could not be saved"));
}

TEST(JobReports, NameEveryFailure)
{
    QStringList failures;
    // Twelve failures, all of which the message lists, none cut short.
    for (int i = 1; i <= 12; ++i)
        failures << QStringLiteral("value %1").arg(i);
    RepairReport repair;
    repair.found = 14;
    repair.fixed = 2;
    repair.notFixed = 12;
    repair.failures = failures;
    EXPECT_EQ(repair.message(), "Windows Registry has been cleaned.\r\n\r\nProblems found: 14\r\nProblems fixed: 2"
                                "\r\nProblems not fixed: 12\r\n\r\nvalue 1\r\nvalue 2\r\nvalue 3\r\nvalue 4\r\nvalue 5"
                                "\r\nvalue 6\r\nvalue 7\r\nvalue 8\r\nvalue 9\r\nvalue 10\r\nvalue 11\r\nvalue 12");

    RestoreReport restore;
    restore.valuesRestored = 3;
    restore.filesRestored = 1;
    // Any failure turns the restore message into "completed with errors" and lists each one.
    restore.failures = failures.mid(0, 2);
    EXPECT_EQ(restore.message(), "Restore completed with errors.\r\n\r\nValues restored: 3\r\nFiles restored: 1"
                                 "\r\nNot restored: 2\r\n\r\nvalue 1\r\nvalue 2");
}

// A reinstall writes again values the repair deleted (or emptied): the restore replaces them
// only on the user's yes, and its report says which it kept and which it replaced.
TEST_F(Repair, ValuesWrittenAgainAfterTheRepairAreReplacedOnlyOnAYes)
{
    // A repair first, to get a backup and the registry as the repair left it.
    const RepairReport repaired = repair();
    ASSERT_EQ(repaired.stoppedAt, RepairReport::Stop::None) << repaired.message().toStdString();
    const backupfile::Contents backup = backupfile::read(repaired.backupPath);
    const auto afterRepair = registry.saved;
    // Data a reinstall might write again: Count with other bytes, the unnamed value with another
    // path.
    const OriginalValue newCount{true, 4, QByteArray("\x09\0\0\0", 4)}, newDefault{true, 1, sz("C:\\new\\x.dll")};

    struct Case
    {
        const char *name;
        bool rewritten; // else written again with the very data of the backup
        bool yes;
        const char *message;
    };
    // "no" keeps both new values and restores none; "yes" replaces both; "same data" writes the
    // backup's own data back, so nothing is asked and both count as already held.
    const Case cases[] = {
        {"no", true, false,
         "Restore completed.\r\n\r\nValues restored: 0\r\nFiles restored: 1\r\nLeft alone, changed after "
         "the repair: 2\r\n\r\nHKEY_LOCAL_MACHINE\\Software\\A - Count: kept as it is now, \"9\"\r\n"
         "HKEY_CURRENT_USER\\Software\\B - (Default): kept as it is now, \"C:\\new\\x.dll\""},
        {"yes", true, true,
         "Restore completed successfully.\r\n\r\nValues restored: 2\r\nFiles restored: 1\r\nPut back on your yes, "
         "changed after the repair: 2\r\n\r\nHKEY_LOCAL_MACHINE\\Software\\A - Count: was \"9\"\r\n"
         "HKEY_CURRENT_USER\\Software\\B - (Default): was \"C:\\new\\x.dll\""},
        {"same data", false, false,
         "Restore completed successfully.\r\n\r\nValues restored: 0\r\nValues that held the backup's data "
         "already: 2\r\nFiles restored: 1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the registry as the repair left it, with the shortcut gone, then
        // writes both values again.
        registry.saved = afterRepair;
        registry.discardChanges();
        QFile::remove(shortcutHost);
        const OriginalValue count = c.rewritten ? newCount : before.value({HKLM, "software\\a", "count"});
        const OriginalValue unnamed = c.rewritten ? newDefault : before.value({HKCU, "software\\b", ""});
        registry.put(HKLM, "Software\\A", "Count", count.type, count.data);
        registry.put(HKCU, "Software\\B", "", unnamed.type, unnamed.data);

        QList<NewerValue> asked;
        RestoreJob restore(registry, paths);
        restore.replaceNewer = [&](const NewerValue &newer) {
            asked.append(newer);
            return c.yes;
        };
        const RestoreReport report = restore.run(backup, repaired.archivePath);
        EXPECT_EQ(report.message(), c.message);
        EXPECT_EQ(readBytes(shortcutHost), shortcutBytes);
        // With the backup's own data written back, no question is asked and the registry equals
        // the snapshot.
        if (!c.rewritten) {
            EXPECT_TRUE(asked.isEmpty());
            EXPECT_EQ(registry.saved, before);
            continue;
        }
        // Questions come in backup order, Count first, each carrying the current and the backup's
        // text.
        ASSERT_EQ(asked.size(), 2);
        EXPECT_EQ(asked[0].value, "HKEY_LOCAL_MACHINE\\Software\\A - Count");
        EXPECT_EQ(asked[0].nowData, "9");
        EXPECT_EQ(asked[0].backupData, "7");
        EXPECT_EQ(asked[1].nowData, "C:\\new\\x.dll");
        EXPECT_EQ(asked[1].backupData, "%WINDIR%\\x.dll,1");
        EXPECT_EQ(registry.saved.value({HKLM, "software\\a", "count"}),
                  c.yes ? before.value({HKLM, "software\\a", "count"}) : newCount);
        EXPECT_EQ(registry.saved.value({HKCU, "software\\b", ""}),
                  c.yes ? before.value({HKCU, "software\\b", ""}) : newDefault);
        if (c.yes) {
            EXPECT_EQ(registry.saved, before);
        }
    }

    // Without anyone to ask (no question set), nothing newer is replaced either.
    registry.saved = afterRepair;
    registry.discardChanges();
    registry.put(HKLM, "Software\\A", "Count", newCount.type, newCount.data);
    const RestoreReport unasked = RestoreJob(registry, paths).run(backup, repaired.archivePath);
    // Only Count was written again, so only it is counted as kept.
    EXPECT_EQ(unasked.valuesKept.size(), 1);
    EXPECT_EQ(registry.saved.value({HKLM, "software\\a", "count"}), newCount);
}

// An uninstaller removes the key of a value the repair deleted, and the unnamed value the repair
// emptied is removed too: both changed after the repair, so the restore brings them back only on
// the user's yes, asking what it would do, and otherwise names them as left.
TEST_F(Repair, AKeyOrUnnamedValueRemovedSinceTheRepairComesBackOnlyOnAYes)
{
    const RepairReport repaired = repair();
    ASSERT_EQ(repaired.stoppedAt, RepairReport::Stop::None) << repaired.message().toStdString();
    const backupfile::Contents backup = backupfile::read(repaired.backupPath);
    const auto afterRepair = registry.saved;
    // The key set is saved too, so each pass can put Software\A back before removing it.
    const auto keysAfterRepair = registry.keys;
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "yes" : "no");
        registry.saved = afterRepair;
        registry.keys = keysAfterRepair;
        // An uninstaller's work: Count's whole key goes, and the emptied unnamed value is deleted.
        registry.removeKey(HKLM, "Software\\A");
        registry.saved.remove({HKCU, "software\\b", ""});
        registry.discardChanges();

        QList<NewerValue> asked;
        RestoreJob restore(registry, paths);
        restore.replaceNewer = [&](const NewerValue &newer) {
            asked.append(newer);
            return yes;
        };
        const RestoreReport report = restore.run(backup, repaired.archivePath);
        // One question per change: KeyRemoved for Count, Removed for the unnamed value, whose
        // current text is "(value not set)".
        ASSERT_EQ(asked.size(), 2);
        EXPECT_EQ(asked[0].change, NewerValue::Change::KeyRemoved);
        EXPECT_EQ(asked[0].value, "HKEY_LOCAL_MACHINE\\Software\\A - Count");
        EXPECT_EQ(asked[0].backupData, "7");
        EXPECT_EQ(asked[1].change, NewerValue::Change::Removed);
        EXPECT_EQ(asked[1].nowData, "(value not set)");
        EXPECT_EQ(asked[1].backupData, "%WINDIR%\\x.dll,1");
        // On yes the key is made again and both values return; on no both addresses stay absent,
        // which value() gives as a default OriginalValue.
        EXPECT_EQ(registry.keys.contains({HKLM, "software\\a"}), yes) << "the removed key made again";
        EXPECT_EQ(registry.saved.value({HKLM, "software\\a", "count"}),
                  yes ? before.value({HKLM, "software\\a", "count"}) : OriginalValue{});
        EXPECT_EQ(registry.saved.value({HKCU, "software\\b", ""}),
                  yes ? before.value({HKCU, "software\\b", ""}) : OriginalValue{});
        if (yes) {
            EXPECT_EQ(report.valuesReplaced,
                      QStringList({"HKEY_LOCAL_MACHINE\\Software\\A - Count: its key was removed, and is made again",
                                   "HKEY_CURRENT_USER\\Software\\B - (Default): was removed"}));
            continue;
        }
        EXPECT_EQ(report.valuesRestored, 0);
        EXPECT_EQ(report.valuesKept,
                  QStringList({"HKEY_LOCAL_MACHINE\\Software\\A - Count: its key is left removed, as it is now",
                               "HKEY_CURRENT_USER\\Software\\B - (Default): left removed, as it is now"}));
        // On no the message opens with "Restore completed." rather than "successfully", as nothing
        // was restored.
        EXPECT_TRUE(report.message().startsWith("Restore completed.\r\n\r\nValues restored: 0\r\n"))
            << report.message().toStdString();
    }
}

// Written again with the very bytes of the backup, but as another type: it is not the value the
// backup holds, so the restore asks, and on no the value keeps its type.
TEST_F(Repair, AValueWrittenAgainWithTheBackupsBytesUnderAnotherTypeIsAskedAbout)
{
    const RepairReport repaired = repair();
    ASSERT_EQ(repaired.stoppedAt, RepairReport::Stop::None) << repaired.message().toStdString();
    const OriginalValue original = before.value({HKLM, "software\\a", "count"});
    // The same four bytes as before, under a different type.
    registry.put(HKLM, "Software\\A", "Count", 3 /* REG_BINARY */, original.data);

    QList<NewerValue> asked;
    RestoreJob restore(registry, paths);
    restore.replaceNewer = [&](const NewerValue &newer) {
        asked.append(newer);
        return false;
    };
    const RestoreReport report = restore.run(backupfile::read(repaired.backupPath), repaired.archivePath);
    ASSERT_EQ(asked.size(), 1);
    // The type differs, so it is Rewritten and the current data is shown as hex bytes.
    EXPECT_EQ(asked[0].change, NewerValue::Change::Rewritten);
    EXPECT_EQ(asked[0].nowData, "07 00 00 00");
    // On no the value keeps type 3 with its bytes.
    EXPECT_EQ(registry.saved.value({HKLM, "software\\a", "count"}), (OriginalValue{true, 3, original.data}));
    EXPECT_EQ(report.valuesKept.size(), 1);
}

// A second restore of the same backup writes nothing: the values hold its data already, and the
// report counts them apart from those it wrote.
TEST_F(Repair, ValuesThatHoldTheBackupsDataAlreadyAreCountedApart)
{
    const RepairReport repaired = repair();
    ASSERT_EQ(repaired.stoppedAt, RepairReport::Stop::None) << repaired.message().toStdString();
    const backupfile::Contents backup = backupfile::read(repaired.backupPath);
    // The first restore writes both values back.
    const RestoreReport first = RestoreJob(registry, paths).run(backup, repaired.archivePath);
    EXPECT_EQ(first.valuesRestored, 2);
    EXPECT_EQ(first.valuesAlready, 0);
    const int saves = registry.saves;

    // The second restore finds both values already hold the backup's data: nothing is written and
    // no save happens.
    const RestoreReport second = RestoreJob(registry, paths).run(backup, repaired.archivePath);
    EXPECT_EQ(second.valuesRestored, 0);
    EXPECT_EQ(second.valuesAlready, 2);
    EXPECT_EQ(registry.saves, saves) << "nothing to write, yet the registry was saved";
    // Values already held are counted on their own line, apart from those restored.
    EXPECT_TRUE(second.message().startsWith("Restore completed.\r\n\r\nValues restored: 0\r\nValues that held the "
                                            "backup's data already: 2\r\nFiles restored: 0"))
        << second.message().toStdString();
}

// A repair stopped at any point (killed, say) leaves a backup whose label says how far it came:
// nothing reached the registry before the hives are saved; from the save on, the registry holds
// it, though its shortcut files may not all be deleted yet; whole once they are. A repair without
// shortcut files is whole from the save on. Even a backup that cannot be marked whole at the end
// (its folder full) says the registry holds it.
TEST_F(Repair, ABackupsLabelSaysHowFarItsRepairCame)
{
    // Labels as the listing reports them; an empty label means the backup is whole.
    const QString started = "nothing of its repair reached the registry";
    const QString saved = "the registry holds its repair, but its shortcut files may not all be gone";
    struct Case
    {
        const char *name;
        bool shortcut;
        bool folderFull; // at the end
        QString atSave, atFiles, after;
    };
    // atSave and atFiles are the labels the hook sees at those steps, after the label once run
    // returns.
    const Case cases[] = {
        {"with a shortcut", true, false, started, saved, ""},
        {"registry only", false, false, started, "", ""},
        {"folder full at the end", true, true, started, saved, saved},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        registry.saved = before;
        registry.discardChanges();
        QDir(backupFolder).removeRecursively();
        ASSERT_TRUE(writeBytes(shortcutHost, shortcutBytes));
        // The registry-only case unticks the shortcut row.
        rows[4].ticked = c.shortcut;
        // Held from the Files step until run returns, so the final rewrite of the backup fails and
        // it keeps the label it had.
        std::optional<testsupport::FileSizeLimit> full;
        QMap<RepairStep, QString> labels;
        // The hook records a label only once exactly one backup is listed, so steps before the
        // backup is written add nothing.
        const RepairReport report = repair([&](RepairStep step) {
            const QList<BackupListing> listed = backuplist::list(backupFolder, paths.prefixFolder());
            if (listed.size() == 1)
                labels[step] = listed[0].incomplete;
            if (step == RepairStep::Files && c.folderFull)
                full.emplace(64);
        });
        // Lifts the limit before any files are read back.
        full.reset();
        ASSERT_EQ(report.stoppedAt, RepairReport::Stop::None) << report.message().toStdString();
        EXPECT_EQ(labels.value(RepairStep::Save), c.atSave);
        EXPECT_EQ(labels.value(RepairStep::Files), c.atFiles);
        const QList<BackupListing> listed = backuplist::list(backupFolder, paths.prefixFolder());
        ASSERT_EQ(listed.size(), 1);
        EXPECT_EQ(listed[0].incomplete, c.after);
        // backupUnfinished is set only when the final rewrite failed.
        EXPECT_EQ(report.backupUnfinished.isEmpty(), !c.folderFull) << report.backupUnfinished.toStdString();
        const backupfile::Contents backup = backupfile::read(report.backupPath);
        // The backup holds every fixed record whether or not its last rewrite happened.
        EXPECT_EQ(backup.records.size(), c.shortcut ? 3 : 2) << "written again whole";
        EXPECT_EQ(backup.originals[0], before.value({HKLM, "software\\a", "count"}));
    }
}

// A backup found without its archive is listed as incomplete, and its restore names the
// shortcut files it cannot give back; one whose file was gone before the repair is not missed.
TEST_F(Repair, ABackupWithoutItsArchiveNamesTheShortcutsItCannotRestore)
{
    // A sixth ticked row, for a shortcut file that was never created.
    rows.append(shortcut("C:\\users\\me\\Desktop\\Gone before.lnk"));
    rows.last().ticked = true;
    const RepairReport repaired = repair();
    ASSERT_EQ(repaired.stoppedAt, RepairReport::Stop::None) << repaired.message().toStdString();
    // Removes the archive, leaving the backup file on its own.
    ASSERT_TRUE(QFile::remove(repaired.archivePath));

    const QList<BackupListing> listed = backuplist::list(backupFolder, paths.prefixFolder());
    ASSERT_EQ(listed.size(), 1);
    // The listing flags the backup for its missing archive.
    EXPECT_EQ(listed[0].incomplete, "its shortcut archive is missing");

    const RestoreReport report =
        RestoreJob(registry, paths).run(backupfile::read(repaired.backupPath), repaired.archivePath);
    // Both registry values come back, but the missing archive makes the restore fail.
    EXPECT_FALSE(report.succeeded());
    EXPECT_EQ(report.valuesRestored, 2);
    // Only Old.lnk, which was archived, is named as lost; Gone before.lnk did not exist at repair
    // time and is not named.
    EXPECT_EQ(report.failures,
              QStringList({"C:\\users\\me\\Desktop\\Old.lnk: not restored, the backup's shortcut archive "
                           + QDir::toNativeSeparators(repaired.archivePath) + " is missing"}));
    EXPECT_TRUE(report.message().startsWith("Restore completed with errors.")) << report.message().toStdString();
    EXPECT_EQ(registry.saved, before);
}
