/*
 * Tests the backup side of the cleaner: file names chosen for new backups, the INI-style backup
 * file, the zip archive of shortcut files, and the listing of backups on disk. backupfile::write
 * records entries that IniFile, crudini (when it is installed) and backupfile::read must all read
 * back the same way. backuparchive keeps shortcut files under their Windows paths and extract puts
 * them back under the drive folder that TestPaths maps, refusing names that lead elsewhere.
 * backuplist reads every .bkp file's header to sort, group by Wine prefix and mark backups that
 * cannot give back all their repair undid.
 */
#include "cleaner/app/backuparchive.h"
#include "cleaner/app/backupfile.h"
#include "cleaner/app/backupnames.h"
#include "cleaner/app/restorejob.h"
#include "platform/ini/inifile.h"
#include "testpaths.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <zip.h>

using namespace app;
using namespace ini;
using namespace scan;
using testsupport::readBytes;
using testsupport::writeBytes;

namespace {

// Runs an external tool and returns its standard output, waiting up to 30 seconds; when asked, the
// exit code is reported, or -1 if the program did not exit normally.
QString run(const QString &program, const QStringList &args, int *exitCode = nullptr)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Builds a ticked registry record under HKEY_LOCAL_MACHINE in the "Application Paths" section with
// a fixed MainKey text; only the name, value and key path vary between callers.
ProblemRecord record(const QString &name, const QString &value, const QString &path)
{
    return {QStringLiteral("-2147483646"),        name, value, QStringLiteral("Application Paths"), path,
            QStringLiteral("HKEY_LOCAL_MACHINE"), true};
}

} // namespace

TEST(BackupNames, SecondsSinceMidnight)
{
    struct Case
    {
        QTime time;
        const char *text;
    };
    // Worked example: 12:34:56.520 is 12*3600 + 34*60 + 56 = 45296 seconds, written "45296.52"
    // with its trailing zero dropped; a whole number such as 300 gets no decimal point, and
    // 86399.999 rounds to 86400.
    const Case cases[] = {
        {QTime(12, 34, 56, 520), "45296.52"},
        {QTime(2, 30, 12, 345), "9012.345"},
        {QTime(0, 5, 0), "300"},
        {QTime(0, 0, 0), "0"},
        {QTime(23, 59, 59, 999), "86400"}, // 7 significant digits of a 32-bit float
    };
    for (const Case &c : cases)
        EXPECT_EQ(backupnames::secondsSinceMidnightText(c.time), QLatin1String(c.text)) << c.text;
}

TEST(BackupNames, ArchiveReplacesOnlyTheFinalExtensionIgnoringCase)
{
    // The case of ".BKP" does not matter; a folder named old.bkp keeps its name, and of a doubled
    // extension only the last one is replaced.
    EXPECT_EQ(backupnames::archivePathFor("/p/Backup/SaltruneBK300.BKP"), "/p/Backup/SaltruneBK300.zip");
    EXPECT_EQ(backupnames::archivePathFor("/p/old.bkp/SaltruneBK1.bkp"), "/p/old.bkp/SaltruneBK1.zip");
    EXPECT_EQ(backupnames::archivePathFor("/p/SaltruneBK1.bkp.bkp"), "/p/SaltruneBK1.bkp.zip");
    // With no extension at all, ".zip" is appended.
    EXPECT_EQ(backupnames::archivePathFor("/p/SaltruneBK1"), "/p/SaltruneBK1.zip");
}

TEST(BackupNames, NeverReusesAnOldBackupOrArchive)
{
    QTemporaryDir dir;
    const QTime t(0, 5, 0);
    // 0:05:00 is 300 seconds past midnight, hence SaltruneBK300.
    const QString first = backupnames::freeBackupPath(dir.path(), t);
    EXPECT_EQ(first, dir.path() + "/SaltruneBK300.bkp");
    ASSERT_TRUE(writeBytes(first, "old"));
    const QString second = backupnames::freeBackupPath(dir.path(), t);
    EXPECT_EQ(second, dir.path() + "/SaltruneBK300_2.bkp");
    // Only the archive of the second name exists, not its .bkp, yet that name is skipped too: a
    // name is free only when neither the backup nor its archive is on disk.
    ASSERT_TRUE(writeBytes(backupnames::archivePathFor(second), "old"));
    EXPECT_EQ(backupnames::freeBackupPath(dir.path(), t), dir.path() + "/SaltruneBK300_3.bkp");
}

TEST(BackupFile, ReadsBackThroughOurIniClassAndCrudini)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/SaltruneBK300.bkp";
    const QString longValue = QString(300, QLatin1Char('x'));
    // The entries cover a quoted path with spaces and raw original data holding zero bytes, a
    // default value with an empty original, a shortcut record with no original at all, and a
    // 300-character value.
    QList<BackupEntry> entries = {
        {2, record("Path", "\"C:\\Program Files\\a b\\x.exe\" -run=1", "SOFTWARE\\A"),
         OriginalValue{true, 2, QByteArray("%\0S\0\0\0", 6)}},
        {3, record("(Default)", "(value not set)", "SOFTWARE\\B"), OriginalValue{false, 0, {}}},
        {5,
         {"Windows Shortcuts(Drive C:)", "", "C:\\gone.exe -> C:\\x.lnk", "Windows Shortcuts(Drive C:)", "C:\\x.lnk",
          "", true},
         std::nullopt},
        {7, record("Long", longValue, "SOFTWARE\\C"), OriginalValue{true, 4, QByteArray("\x2a\0\0\0", 4)}},
    };
    QString error;
    ASSERT_TRUE(
        backupfile::write(path, "12/12/2026 6:40:00 PM", "/prefix", entries, backupfile::Stage::Finished, &error))
        << error.toStdString();

    {
        IniFile ini(path);
        EXPECT_EQ(ini.ReadSections(),
                  QStringList({"Backup Info", "Restore: 2", "Restore: 3", "Restore: 5", "Restore: 7"}));
        EXPECT_EQ(ini.ReadString("Backup Info", "Time", "?"), "12/12/2026 6:40:00 PM");
        // A record with no original is written without any original keys: its section holds just
        // the six record keys.
        EXPECT_EQ(ini.ReadSection("Restore: 5"),
                  QStringList({"MainKey", "KeyName", "KeyValue", "Section", "FullKeyPath", "MainKeyName"}));
        EXPECT_EQ(ini.ReadString("Restore: 5", "KeyName", "?"), "");
        EXPECT_EQ(ini.ReadString("Restore: 2", "OriginalType", "?"), "2");
    }

    const QString crudini = QStandardPaths::findExecutable("crudini");
    // The crudini checks run only where it is on the PATH; they show the file is plain INI that
    // another parser reads, with original data written as hex (the bytes 2a 00 00 00 appear as
    // "2a000000").
    if (!crudini.isEmpty()) {
        EXPECT_EQ(run(crudini, {"--get", path, "Restore: 3", "FullKeyPath"}).trimmed(), "SOFTWARE\\B");
        EXPECT_EQ(run(crudini, {"--get", path, "Restore: 2", "MainKeyName"}).trimmed(), "HKEY_LOCAL_MACHINE");
        EXPECT_EQ(run(crudini, {"--get", path, "Restore: 7", "OriginalData"}).trimmed(), "2a000000");
    }

    const backupfile::Contents back = backupfile::read(path);
    EXPECT_EQ(back.time, "12/12/2026 6:40:00 PM");
    ASSERT_EQ(back.records.size(), 4);
    // The ticked flag is not kept in the file, so records come back unticked; all other fields and
    // the originals must match exactly.
    for (int i = 0; i < 4; ++i) {
        ProblemRecord expected = entries[i].record;
        expected.ticked = false;
        EXPECT_EQ(back.records[i], expected) << i;
        EXPECT_EQ(back.originals[i], entries[i].original) << i;
    }
}

TEST(BackupFile, OldBackupsCarryTheRowAcrossSectionsAndIgnoreUnknownKeys)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/SaltruneBK1.bkp";
    // An old-style file: the row begins in "Restore: 1" and carries on into a lower-case "restore:
    // 4" section, while an unknown key (Colour) and the unrelated [Other] section are skipped.
    ASSERT_TRUE(writeBytes(path, "[Backup Info]\r\nTime=12/11/2005 5:03:10 PM\r\n\r\n"
                                 "[Restore: 1]\r\nMainKey=-2147483647\r\nKeyName=Run\r\nColour=red\r\n\r\n"
                                 "[restore: 4]\r\nKeyValue=C:\\x.exe\r\nFullKeyPath=Software\\Run\r\n\r\n"
                                 "[Other]\r\nMainKey=ignored\r\n"));
    const backupfile::Contents back = backupfile::read(path);
    // All keys from both Restore sections join into one record, and no original is read for it.
    ASSERT_EQ(back.records.size(), 1);
    EXPECT_EQ(back.records[0].KeyName, "Run");
    EXPECT_EQ(back.records[0].KeyValue, "C:\\x.exe");
    EXPECT_EQ(back.records[0].FullKeyPath, "Software\\Run");
    EXPECT_FALSE(back.originals[0].has_value());
}

TEST(BackupArchive, WritesWhatUnzipAcceptsAndPutsFilesBackByteForByte)
{
    QTemporaryDir dir;
    const QString driveC = dir.path() + "/drive_c";
    const TestPaths paths(driveC);
    // The first file's 17 bytes hold zero bytes and a CR LF pair, so any text conversion inside
    // the archive would break the byte-for-byte check.
    const QByteArray a("L\0\0\0\x01\x14\x02\0binary\r\n\0", 17), b("second shortcut");
    const QString hostA = driveC + "/users/me/Desktop/Gone App.lnk", hostB = driveC + "/x.lnk";
    ASSERT_TRUE(writeBytes(hostA, a) && writeBytes(hostB, b));

    const QString zipPath = dir.path() + "/SaltruneBK1.zip";
    QString error;
    ASSERT_TRUE(backuparchive::write(zipPath, {{"C:\\users\\me\\Desktop\\Gone App.lnk", a}, {"C:\\x.lnk", b}}, &error))
        << error.toStdString();
    // Entry names keep the drive letter but use forward slashes in place of the recorded
    // backslashes.
    EXPECT_EQ(backuparchive::entryNames(zipPath), QStringList({"C:/users/me/Desktop/Gone App.lnk", "C:/x.lnk"}));
    const QString unzip = QStandardPaths::findExecutable("unzip");
    if (!unzip.isEmpty()) {
        int code = -1;
        run(unzip, {"-t", zipPath}, &code);
        EXPECT_EQ(code, 0);
    }
    // Writing to a path where an archive already exists fails instead of overwriting it.
    EXPECT_FALSE(backuparchive::write(zipPath, {{"C:\\x.lnk", b}}, &error)) << "an archive is never reused";

    // Both shortcuts and the whole folder above the first are removed, so extract must create the
    // missing folders as well as the files.
    QDir(driveC + "/users").removeRecursively();
    QFile::remove(hostB);
    const backuparchive::ExtractResult result = backuparchive::extract(
        zipPath, paths, {"C:\\users\\me\\Desktop\\Gone App.lnk", "C:\\x.lnk"});
    EXPECT_EQ(result.restored, 2);
    EXPECT_TRUE(result.failures.isEmpty());
    EXPECT_EQ(readBytes(hostA), a);
    EXPECT_EQ(readBytes(hostB), b);
}

TEST(BackupArchive, RefusesNamesThatLeaveTheDrives)
{
    QTemporaryDir dir;
    const QString driveC = dir.path() + "/drive_c";
    QDir().mkpath(driveC);
    // A symbolic link inside drive_c that points at the folder holding drive_c, so
    // "C:/up/evil.lnk" would land outside the drive if the link were followed.
    QFile::link(dir.path(), driveC + "/up"); // a link inside the drive that leads out of it
    const QString zipPath = dir.path() + "/evil.zip";
    const char *names[] = {"../evil.lnk", "C:/../evil.lnk", "C:/a/../../evil.lnk", "/tmp/evil.lnk", "Z:/evil.lnk",
                           "evil.lnk",    "C:/up/evil.lnk", "C:/./evil.lnk",       "C:/ok.lnk"};
    // extract is given the names in the backslash form a backup records them, while the zip
    // entries keep forward slashes.
    QStringList recorded;
    for (const char *name : names)
        recorded << QString::fromUtf8(name).replace('/', '\\');
    {
        int code = 0;
        // ZIP_CREATE together with ZIP_EXCL builds a fresh archive and fails if the file already
        // exists; libzip is used directly so the archive can hold names backuparchive::write would
        // never produce.
        zip_t *z = zip_open(zipPath.toUtf8().constData(), ZIP_CREATE | ZIP_EXCL, &code);
        ASSERT_NE(z, nullptr);
        for (const char *name : names)
            zip_file_add(z, name, zip_source_buffer(z, "bad", 3, 0), ZIP_FL_ENC_UTF_8);
        ASSERT_EQ(zip_close(z), 0);
    }
    const backuparchive::ExtractResult result = backuparchive::extract(zipPath, TestPaths(driveC), recorded);
    // Only C:/ok.lnk may be written; each of the other eight names must end up either as a failure
    // or as refused, and nothing may appear beside drive_c.
    EXPECT_EQ(result.restored, 1);
    EXPECT_EQ(result.failures.size() + result.refused.size(), qsizetype(std::size(names)) - 1);
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/evil.lnk"));
    EXPECT_EQ(readBytes(driveC + "/ok.lnk"), "bad");
}

TEST(BackupList, ListsBackupsInTimeOrderAndDeletesOneWithItsArchive)
{
    QTemporaryDir dir;
    const auto backup = [&](const QString &name, const QString &time) {
        EXPECT_TRUE(writeBytes(dir.path() + "/" + name, ("[Backup Info]\r\nTime=" + time + "\r\n").toUtf8()));
    };
    // The three backups differ in name case, one starts with a dot, and one has a time that cannot
    // be read.
    backup("SaltruneBK300.bkp", "12/12/2026 12:05:00 AM");
    backup("saltrunebk9012.345.BKP", "12/11/2005 5:03:10 PM");
    backup(".SaltruneBK1.bkp", "not a date");
    ASSERT_TRUE(writeBytes(dir.path() + "/SaltruneBK300.zip", "zip"));
    ASSERT_TRUE(writeBytes(dir.path() + "/notes.txt", "other"));

    // Only the .bkp files are listed; the .zip and .txt files are not. Rows come in order of their
    // sort key, and the unreadable time comes first.
    const QList<BackupListing> rows = backuplist::list(dir.path(), QString());
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].fileName, ".SaltruneBK1.bkp"); // unreadable time: listed all the same
    EXPECT_TRUE(rows[0].shownTime.isEmpty());
    EXPECT_EQ(rows[1].shownTime, "Dec 11, 2005 at 05:03:10 PM");
    // The sort key is the time as year, month, day, hour, minute and second, with 5:03:10 PM
    // written as 170310.
    EXPECT_EQ(rows[1].sortKey, "20051211170310");
    EXPECT_EQ(rows[2].fileName, "SaltruneBK300.bkp");

    // Removing a backup also deletes its archive of the same name, leaving the other two listed.
    EXPECT_TRUE(backuplist::remove(rows[2].path));
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/SaltruneBK300.bkp"));
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/SaltruneBK300.zip"));
    EXPECT_EQ(backuplist::list(dir.path(), QString()).size(), 2);
}

TEST(BackupList, CountsTheBackupsOfOtherPrefixesItLeavesOut)
{
    QTemporaryDir dir;
    const QString prefix = dir.path() + "/prefix";
    QDir().mkpath(prefix);
    const auto backup = [&](const QString &name, const QString &madeFor) {
        const QString info = "[Backup Info]\r\nTime=12/11/2005 5:03:10 PM\r\n"
                             + (madeFor.isEmpty() ? QString() : "Prefix=" + madeFor + "\r\n");
        EXPECT_TRUE(writeBytes(dir.path() + "/" + name, info.toUtf8()));
    };
    backup("SaltruneBK1.bkp", prefix);
    backup("SaltruneBK2.bkp", "/moved/from/here"); // this prefix before it was moved
    backup("SaltruneBK3.bkp", "/moved/from/here");
    backup("SaltruneBK4.bkp", "/other/prefix");
    backup("SaltruneBK5.bkp", "");

    QList<backuplist::OtherPrefix> others;
    // Two backups count as this prefix's own: BK1, which names it, and BK5, which names no prefix;
    // the other three are only counted per prefix.
    EXPECT_EQ(backuplist::list(dir.path(), prefix, &others).size(), 2);
    ASSERT_EQ(others.size(), 2);
    EXPECT_EQ(others[0].prefix, "/moved/from/here");
    EXPECT_EQ(others[0].backups, 2);
    EXPECT_EQ(backuplist::otherPrefixesText(others),
              "3 backups made for other Wine prefixes (or for this one before it was moved) are not shown:\n"
              "/moved/from/here (2)\n/other/prefix (1)");

    // Five more prefixes of one backup each make seven others; the text names five of them, ending
    // at /p2, and counts the remaining two, using the singular once only one is left.
    for (int i = 0; i < 5; ++i)
        backup(QString("SaltruneBK1%1.bkp").arg(i), QString("/p%1").arg(i));
    backuplist::list(dir.path(), prefix, &others);
    EXPECT_TRUE(backuplist::otherPrefixesText(others).endsWith("/p2 (1)\nand 2 more prefixes")) << others.size();
    others.removeLast();
    EXPECT_TRUE(backuplist::otherPrefixesText(others).endsWith("/p2 (1)\nand 1 more prefix")) << others.size();
    EXPECT_TRUE(backuplist::otherPrefixesText({}).isEmpty());
}

// A line break cannot stand in a line of the file: the prefix is recorded encoded, and its
// backups stay its own (not another prefix's with a blank in the path).
TEST(BackupList, APrefixWithALineBreakInItsPathKeepsItsBackups)
{
    QTemporaryDir dir;
    // The two paths differ only in a line break against a blank, so an encoding that turned one
    // into the other would mix up their backups.
    const QString prefix = dir.path() + "/wine\nprefix", lookalike = dir.path() + "/wine prefix";
    const QString backups = dir.path() + "/Backup";
    for (const QString &folder : {prefix, lookalike, backups})
        ASSERT_TRUE(QDir().mkpath(folder));
    QString error;
    // This entry gives a fourth, empty field besides the original; the record only needs to
    // round-trip its prefix.
    ASSERT_TRUE(backupfile::write(backups + "/SaltruneBK1.bkp", "12/11/2005 5:03:10 PM", prefix,
                                  {{1, record("Run", "C:\\gone.exe", "Software\\Run"), std::nullopt, std::nullopt}},
                                  backupfile::Stage::Finished, &error))
        << error.toStdString();
    EXPECT_EQ(backupfile::read(backups + "/SaltruneBK1.bkp").prefix, prefix);
    EXPECT_EQ(backuplist::list(backups, prefix).size(), 1);
    QList<backuplist::OtherPrefix> others;
    EXPECT_TRUE(backuplist::list(backups, lookalike, &others).isEmpty());
    ASSERT_EQ(others.size(), 1);
    EXPECT_EQ(others[0].prefix, prefix);
}

// Older backups record neither the end of their repair nor which shortcut files went into the
// archive: they list and read as whole ones did.
TEST(BackupList, MarksBackupsThatCannotGiveBackAllTheirRepairUndid)
{
    QTemporaryDir dir;
    const QString info = "[Backup Info]\r\nTime=12/11/2005 5:03:10 PM\r\n";
    const QString shortcutRecord = "[Restore: 4]\r\nMainKey=Windows Shortcuts(Drive C:)\r\nKeyName=\r\n"
                                   "KeyValue=x\r\nSection=Windows Shortcuts(Drive C:)\r\nFullKeyPath=C:\\a.lnk\r\n";
    struct Case
    {
        const char *file;
        QString text;
        bool archive;
        const char *incomplete;
    };
    // The "incomplete" text is empty where the backup can give everything back: no shortcut
    // records, an archive that is present, or shortcuts marked as not archived. It names the first
    // reason that applies otherwise, for example a recorded archive that is missing even though
    // the repair finished.
    const Case cases[] = {
        {"SaltruneBK1.bkp", info, false, ""},
        {"SaltruneBK2.bkp", info + shortcutRecord, true, ""},
        {"SaltruneBK3.bkp", info + shortcutRecord, false, "its shortcut archive is missing"},
        {"SaltruneBK4.bkp", info + shortcutRecord + "Archived=False\r\n", false, ""}, // gone before the repair
        {"SaltruneBK5.bkp", info + "Finished=False\r\n", false, "its repair did not finish"},
        {"SaltruneBK6.bkp", info + "Finished=True\r\n" + shortcutRecord + "Archived=True\r\n", false,
         "its shortcut archive is missing"},
        {"SaltruneBK7.bkp", info + "Finished=False\r\nRegistrySaved=False\r\n", false,
         "nothing of its repair reached the registry"},
        {"SaltruneBK8.bkp", info + "Finished=False\r\nRegistrySaved=True\r\n" + shortcutRecord, true,
         "the registry holds its repair, but its shortcut files may not all be gone"},
    };
    // Something else named like a backup is listed without being waited on.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.path() + "/SaltruneBK9.bkp").constData(), 0600), 0);
    for (const Case &c : cases) {
        ASSERT_TRUE(writeBytes(dir.path() + "/" + c.file, c.text.toUtf8()));
        if (c.archive) {
            ASSERT_TRUE(writeBytes(dir.path() + "/" + QString(c.file).replace(".bkp", ".zip"), "zip"));
        }
    }
    // The FIFO named like a backup must not be waited on, since opening a FIFO for reading blocks
    // until a writer appears; it is still listed, with an empty time.
    const QList<BackupListing> rows = backuplist::list(dir.path(), QString());
    // The eight written cases plus the FIFO.
    ASSERT_EQ(rows.size(), std::size(cases) + 1);
    for (const BackupListing &row : rows) {
        if (row.fileName == "SaltruneBK9.bkp") {
            EXPECT_TRUE(row.shownTime.isEmpty());
            continue;
        }
        // The single digit after "SaltruneBK" (ten characters) picks the case, so BK1 maps to
        // cases[0].
        const Case &c = cases[row.fileName.mid(10, 1).toInt() - 1];
        EXPECT_EQ(row.incomplete, c.incomplete) << c.file;
    }
}
