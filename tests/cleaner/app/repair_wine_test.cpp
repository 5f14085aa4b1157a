// Wine as the peer: a prefix made by wineboot, values added by `wine reg add` and shortcuts
// made by WScript.Shell are repaired and restored by the cleaner; `wine reg query` must see
// them gone and then back with the same type and data, and every shortcut back byte for byte.
#include "cleaner/app/backupfile.h"
#include "cleaner/app/environmentpaths.h"
#include "cleaner/app/prefixregistry.h"
#include "cleaner/app/repairjob.h"
#include "cleaner/app/restorejob.h"
#include "cleaner/scan/recheck.h"
#include "cleaner/scan/registryscanner.h"
#include "cleaner/scan/wineprefixenvironment.h"
#include "platform/registry/registry.h"
#include "tests/support/testfiles.h"
#include "registrydata.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

#include <gtest/gtest.h>

using namespace app;
using namespace scan;
using testsupport::readBytes;

namespace {

bool haveWine()
{
    // Every one of the three tools must be on PATH. Without wineserver, settle() and the
    // destructor could not wait for or stop the prefix's server, so a missing tool counts the same
    // as no Wine at all.
    for (const char *tool : {"wine", "wineboot", "wineserver"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return false;
    return true;
}

// Owns one temporary Wine prefix for the whole suite. Each process run against it inherits the
// prefix's environment. Most helpers wait for the wineserver afterwards, so the hive files on disk
// match what the command wrote before the cleaner reads them.
class WinePrefix
{
public:
    // The prefix lives in the "prefix" subfolder. The "program/Backup", "outside" and "moved"
    // folders that the tests create sit beside it, outside the prefix.
    QTemporaryDir dir;
    // Set only between beginSession() and endSession(). The destructor checks it to kill a cmd
    // left running by a failed test.
    std::unique_ptr<QProcess> session;
    QString prefix() const { return dir.path() + "/prefix"; }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // "-all" silences Wine's debug channels, so the captured output holds only what the
        // command prints.
        env.insert("WINEDEBUG", "-all");
        env.insert("WINEPREFIX", prefix());
        // No menu entries: winemenubuilder outlives the program and writes into the shared $HOME.
        env.insert("WINEDLLOVERRIDES", "mscoree,mshtml=;winemenubuilder.exe=d");
        // With DISPLAY removed, Wine runs without a window, both headless and on a desktop.
        env.remove("DISPLAY");
        return env;
    }
    // Starts the program with the prefix environment and waits up to ten minutes. The long limit
    // allows for a first wineboot. Only standard output is returned.
    QByteArray run(const QString &program, const QStringList &args, int *code = nullptr) const
    {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(program, args);
        p.waitForFinished(600000);
        if (code)
            *code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        return p.readAllStandardOutput();
    }
    // Keeps cmd (reading from a pipe) running until endSession(), so that the commands in between
    // run in one Wine session instead of each starting and ending one of its own.
    void beginSession()
    {
        session = std::make_unique<QProcess>();
        session->setProcessEnvironment(environment());
        session->setProcessChannelMode(QProcess::MergedChannels);
        session->start("wine", {"cmd"});
        QByteArray output;
        // Reads merged output until cmd prints its '>' prompt, so commands run only once the
        // session is up. The loop gives up after two minutes with no new output.
        while (!output.contains('>') && session->waitForReadyRead(120000))
            output += session->readAll();
    }
    void endSession()
    {
        // Closing cmd's input ends it the way end-of-file ends any piped shell. Waiting for it
        // before settle() lets the wineserver finish writing the hives.
        session->closeWriteChannel();
        session->waitForFinished(120000);
        session.reset();
        settle();
    }
    // Waits for the wineserver to end, so the hive files are current and ours to write.
    void settle() const { run("wineserver", {"-w"}); }
    // Runs one Wine command outside any session and settles after it. The test's next read of the
    // hive files then sees the change.
    void wine(const QStringList &args) const
    {
        run("wine", args);
        settle();
    }
    QString query(const QString &key) const
    {
        // "/s" lists subkeys too, so the HKLM query also shows the Sub key's Path value.
        const QByteArray out = run("wine", {"reg", "query", key, "/s"});
        settle();
        // Drops the carriage returns from Wine's CRLF output, so expected lines can end in "\n".
        return QString::fromUtf8(out).remove('\r');
    }
    ~WinePrefix()
    {
        if (session)
            session->kill();
        // Stops the prefix's wineserver before the member QTemporaryDir is destroyed, which
        // happens after this body, so the folder is removed with no server still using it.
        if (dir.isValid())
            run("wineserver", {"-k"});
    }
};

// Shared by every test in the suite and null when Wine is missing. Because the prefix is shared,
// each test leaves the SaltruneTest values and shortcuts as it found them.
WinePrefix *prefix = nullptr;

// Builds a scan row for the value name under path in root, ticked unless told otherwise. The hive
// name follows the root: HKLM gives "HKEY_LOCAL_MACHINE" and any other root gives
// "HKEY_CURRENT_USER". The section is "Application Paths" unless a test overrides it.
ProblemRecord reg(qint32 root, const QString &path, const QString &name, bool ticked = true)
{
    return {QString::number(root),
            name,
            "C:\\gone\\thing.exe",
            "Application Paths",
            path,
            root == HKLM ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER",
            ticked};
}

// A shortcut row carries the Drive C: section name twice and the described link as "target ->
// path", with path given in Windows form.
ProblemRecord shortcut(const QString &path)
{
    const QString section = "Windows Shortcuts(Drive C:)";
    return {section, "", "C:\\gone\\one.exe -> " + path, section, path, "", true};
}

class RepairOnWine : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Leaving prefix null makes SetUp skip every test, instead of failing them on a machine
        // without Wine.
        if (!haveWine())
            return;
        prefix = new WinePrefix;
        int code = -1;
        prefix->run("wineboot", {"-i"}, &code);
        // Waits until wineboot's server has written the new hives, before any reg add runs against
        // them.
        prefix->settle();
        const QString k = "HKCU\\Software\\SaltruneTest";
        const QList<QStringList> adds = {
            {"reg", "add", k, "/v", "Text", "/t", "REG_SZ", "/d", "C:\\gone\\app.exe", "/f"},
            {"reg", "add", k, "/v", "Expand", "/t", "REG_EXPAND_SZ", "/d", "%SystemRoot%\\gone.dll,1", "/f"},
            {"reg", "add", k, "/v", "Count", "/t", "REG_DWORD", "/d", "42", "/f"},
            {"reg", "add", k, "/v", "Multi", "/t", "REG_MULTI_SZ", "/d", "first\\0second", "/f"},
            {"reg", "add", k, "/v", "Bin", "/t", "REG_BINARY", "/d", "0102ff", "/f"},
            {"reg", "add", k, "/v", "Quoted", "/t", "REG_SZ", "/d", "\"C:\\Program Files\\gone\\x.exe\" -run", "/f"},
            {"reg", "add", k, "/v", "Keep", "/t", "REG_SZ", "/d", "C:\\gone\\kept.exe", "/f"},
            {"reg", "add", k, "/ve", "/t", "REG_SZ", "/d", "C:\\gone\\default.exe", "/f"},
            {"reg", "add", "HKLM\\Software\\SaltruneTest\\Sub", "/v", "Path", "/t", "REG_SZ", "/d", "C:\\gone\\x.exe",
             "/f"},
        };
        // The nine reg adds and the cscript run share one session. Each command then does not pay
        // for a wineserver start and stop.
        prefix->beginSession();
        for (const QStringList &add : adds)
            prefix->run("wine", add);
        QDir().mkpath(prefix->prefix() + "/drive_c/SaltruneLinks");
        QFile vbs(prefix->prefix() + "/drive_c/makelinks.vbs");
        vbs.open(QIODevice::WriteOnly);
        // The script's lines end in CRLF. The second shortcut has a space in its name and an
        // argument, so restoring it byte for byte covers both.
        vbs.write("Set sh = CreateObject(\"WScript.Shell\")\r\n"
                  "Set l = sh.CreateShortcut(\"C:\\SaltruneLinks\\one.lnk\")\r\n"
                  "l.TargetPath = \"C:\\gone\\one.exe\"\r\nl.Save\r\n"
                  "Set l = sh.CreateShortcut(\"C:\\SaltruneLinks\\two words.lnk\")\r\n"
                  "l.TargetPath = \"C:\\gone\\two.exe\"\r\nl.Arguments = \"-x\"\r\nl.Save\r\n");
        vbs.close();
        prefix->run("wine", {"cscript", "//nologo", "C:\\makelinks.vbs"});
        prefix->endSession();
    }
    static void TearDownTestSuite()
    {
        // Deleting the prefix runs its destructor, which kills the wineserver and removes the
        // temporary folder.
        delete prefix;
        prefix = nullptr;
    }

    void SetUp() override
    {
        if (!prefix)
            GTEST_SKIP() << "Wine is not installed";
    }

    std::unique_ptr<WinePrefixEnvironment> openPrefix() const
    {
        QString error;
        auto environment = WinePrefixEnvironment::open(prefix->prefix(), &error);
        // Uses EXPECT because a fatal assertion cannot return a value. Callers check the pointer
        // themselves.
        EXPECT_TRUE(environment) << error.toStdString();
        return environment;
    }

    // Runs job(target, paths) on the prefix as the window does: its registry held until saved.
    template <typename Report, typename Job>
    Report onPrefix(Job job) const
    {
        // Each job opens the prefix anew, so it reads the hives as the last settled command left
        // them.
        const auto environment = openPrefix();
        if (!environment)
            return {};
        PrefixRegistry target(environment->registry());
        target.holdChangesUntilSave();
        EnvironmentPaths paths(*environment);
        return job(target, paths);
    }

    // Repairs rows on the prefix as the window does, with its backup in backupFolder.
    RepairReport repair(const QList<ProblemRecord> &rows, const QString &backupFolder) const
    {
        // Report is named explicitly so that onPrefix can return an empty report when the prefix
        // fails to open.
        return onPrefix<RepairReport>([&](PrefixRegistry &target, EnvironmentPaths &paths) {
            RepairJob job(target, paths);
            job.backupFolder = backupFolder;
            return job.run(rows);
        });
    }

    // Restores the backup on the prefix as the window does, answering every question about a value
    // changed since the repair with yes; asked collects the questions.
    RestoreReport restore(const backupfile::Contents &backup, const QString &archive, bool yes,
                          QList<NewerValue> *asked) const
    {
        return onPrefix<RestoreReport>([&](PrefixRegistry &target, EnvironmentPaths &paths) {
            RestoreJob job(target, paths);
            // Called once for each value or key that changed after the repair. It records the
            // question and gives every one the same answer.
            job.replaceNewer = [&](const NewerValue &newer) {
                asked->append(newer);
                return yes;
            };
            return job.run(backup, archive);
        });
    }

    QString links() const { return prefix->prefix() + "/drive_c/SaltruneLinks"; }

    // Keep is unticked, to show that unticked rows stay as they are. NeverThere was never added.
    // Path sits in HKLM under Sub. Together with the two shortcuts these make twelve rows, eleven
    // of them ticked.
    QList<ProblemRecord> rows() const
    {
        const QString k = "Software\\SaltruneTest";
        return {reg(HKCU, k, "Text"),
                reg(HKCU, k, "Expand"),
                reg(HKCU, k, "Count"),
                reg(HKCU, k, "Keep", false),
                reg(HKCU, k, "Multi"),
                reg(HKCU, k, "Bin"),
                reg(HKCU, k, "Quoted"),
                reg(HKCU, k, "(Default)"),
                reg(HKLM, k + "\\Sub", "Path"),
                reg(HKCU, k, "NeverThere"),
                shortcut("C:\\SaltruneLinks\\one.lnk"),
                shortcut("C:\\SaltruneLinks\\two words.lnk")};
    }
};

} // namespace

TEST_F(RepairOnWine, RepairThenRestoreGivesBackEveryValueAndShortcut)
{
    // Full reg query texts, compared whole after the restore. Any change in name, type or data
    // shows up.
    const QString hkcuBefore = prefix->query("HKCU\\Software\\SaltruneTest");
    const QString hklmBefore = prefix->query("HKLM\\Software\\SaltruneTest");
    // Stops at once if Wine's reg did not store the multi-string, since everything after depends
    // on that value.
    ASSERT_TRUE(hkcuBefore.contains("REG_MULTI_SZ")) << hkcuBefore.toStdString();
    const QByteArray one = readBytes(links() + "/one.lnk"), two = readBytes(links() + "/two words.lnk");
    // A shell link file begins with its header size, 0x4C, as a little-endian 32-bit number, so
    // its first byte is 'L' and the next three are zero.
    ASSERT_TRUE(one.startsWith(QByteArray("L\0\0\0", 4))) << "WScript.Shell made no shortcut";

    const QString backupFolder = prefix->dir.path() + "/program/Backup";
    const RepairReport report = repair(rows(), backupFolder);
    ASSERT_EQ(report.stoppedAt, RepairReport::Stop::None) << report.message().toStdString();
    // Eleven is the number of ticked rows: twelve rows minus the unticked Keep.
    EXPECT_EQ(report.fixed, 11);

    const QString hkcuAfter = prefix->query("HKCU\\Software\\SaltruneTest");
    // The four spaces on each side match reg query's name column only. A name that appears inside
    // some data or key path does not match.
    for (const char *gone : {"Text", "Expand", "Count", "Multi", "Bin", "Quoted"})
        EXPECT_FALSE(hkcuAfter.contains(QString("    %1    ").arg(gone))) << gone;
    EXPECT_TRUE(hkcuAfter.contains("    Keep    REG_SZ    C:\\gone\\kept.exe"));
    // The default value is expected to be emptied rather than deleted: it still lists as REG_SZ
    // with nothing after it.
    EXPECT_TRUE(hkcuAfter.contains("    (Default)    REG_SZ    \n")) << hkcuAfter.toStdString();
    EXPECT_FALSE(prefix->query("HKLM\\Software\\SaltruneTest").contains("Path"));
    EXPECT_FALSE(QFileInfo::exists(links() + "/one.lnk"));
    EXPECT_FALSE(QFileInfo::exists(links() + "/two words.lnk"));

    // Optional checks that run only when the tool is installed. "unzip -t" exits with 0 when every
    // entry of the archive tests good.
    if (const QString unzip = QStandardPaths::findExecutable("unzip"); !unzip.isEmpty()) {
        QProcess p;
        p.start(unzip, {"-t", report.archivePath});
        p.waitForFinished();
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardOutput().toStdString();
    }
    if (const QString crudini = QStandardPaths::findExecutable("crudini"); !crudini.isEmpty()) {
        QProcess p;
        // The section "Restore: 3" is expected to hold Count, the third row. Its 42 is 0x2a,
        // stored as a little-endian DWORD, so the four bytes in hex read 2a000000.
        p.start(crudini, {"--get", report.backupPath, "Restore: 3", "OriginalData"});
        p.waitForFinished();
        EXPECT_EQ(p.readAllStandardOutput().trimmed(), "2a000000");
    }

    // While Wine runs on the prefix, the restore is refused and says why.
    const backupfile::Contents backup = backupfile::read(report.backupPath);
    // One backup record for each of the eleven ticked rows.
    ASSERT_EQ(backup.records.size(), 11);
    {
        QProcess server;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("WINEPREFIX", prefix->prefix());
        server.setProcessEnvironment(env);
        // "-p" keeps a wineserver running on the prefix with no client attached, so the prefix
        // counts as in use while the restore is tried.
        server.start("wineserver", {"-p"});
        server.waitForFinished();
        const auto environment = openPrefix();
        ASSERT_TRUE(environment);
        PrefixRegistry target(environment->registry());
        target.holdChangesUntilSave();
        EnvironmentPaths paths(*environment);
        // The refusal is expected even though the archive path names a file this test never
        // creates.
        const RestoreReport refused = RestoreJob(target, paths).run(backup, backupFolder + "/none.zip");
        EXPECT_TRUE(refused.refused);
        EXPECT_FALSE(refused.message().isEmpty());
        // Stops that server and waits for it to end, so the real restore below finds the prefix
        // free.
        prefix->run("wineserver", {"-k"});
        prefix->settle();
    }

    // A fresh environment opened after the server is gone. The refused attempt's environment is
    // not reused.
    const auto environment = openPrefix();
    ASSERT_TRUE(environment);
    PrefixRegistry target(environment->registry());
    target.holdChangesUntilSave();
    EnvironmentPaths paths(*environment);
    const RestoreReport restored = RestoreJob(target, paths).run(backup, report.archivePath);
    EXPECT_TRUE(restored.succeeded()) << restored.message().toStdString();
    // The two restored files are the two shortcuts. Their bytes are compared with the originals
    // below.
    EXPECT_EQ(restored.filesRestored, 2);

    EXPECT_EQ(prefix->query("HKCU\\Software\\SaltruneTest").toStdString(), hkcuBefore.toStdString());
    EXPECT_EQ(prefix->query("HKLM\\Software\\SaltruneTest").toStdString(), hklmBefore.toStdString());
    EXPECT_EQ(readBytes(links() + "/one.lnk"), one);
    EXPECT_EQ(readBytes(links() + "/two words.lnk"), two);
}

TEST_F(RepairOnWine, AHiveThatCannotBeSavedLeavesRegistryAndShortcutsAlone)
{
    const QString before = prefix->query("HKCU\\Software\\SaltruneTest");
    ASSERT_TRUE(QFileInfo::exists(links() + "/one.lnk"));
    const auto environment = openPrefix();
    ASSERT_TRUE(environment);
    PrefixRegistry target(environment->registry());
    target.holdChangesUntilSave();
    EnvironmentPaths paths(*environment);
    RepairJob job(target, paths);
    job.backupFolder = prefix->dir.path() + "/program/Backup";
    // A listing taken before the run. Comparing it afterwards shows that the refused repair left
    // no backup or archive behind.
    const QStringList backupsBefore = QDir(job.backupFolder).entryList(QDir::Files);
    // The hook runs before each step. Only the Save step is acted on, so every change before it
    // still happens in memory.
    job.beforeStep = [&](RepairStep step) {
        if (step != RepairStep::Save)
            return;
        // Someone else wrote user.reg meanwhile: our save must not overwrite it.
        QFile hive(prefix->prefix() + "/user.reg");
        // Appending one newline is enough to make user.reg differ from what the job read.
        hive.open(QIODevice::Append);
        hive.write("\n");
    };
    const RepairReport report = job.run(rows());
    // Found before the save: the changes made in memory went onto a read that is no longer the file.
    EXPECT_EQ(report.stoppedAt, RepairReport::Stop::Refused) << report.message().toStdString();
    // Nothing was changed, so the backup and archive of this repair are gone again.
    EXPECT_TRUE(report.backupPath.isEmpty());
    EXPECT_TRUE(report.archivePath.isEmpty());
    EXPECT_EQ(QDir(job.backupFolder).entryList(QDir::Files), backupsBefore);
    EXPECT_TRUE(QFileInfo::exists(links() + "/one.lnk"));
    EXPECT_TRUE(QFileInfo::exists(links() + "/two words.lnk"));
    EXPECT_EQ(prefix->query("HKCU\\Software\\SaltruneTest").toStdString(), before.toStdString());
    // The message begins with a fixed sentence using CRLF line breaks, followed by the reason.
    EXPECT_TRUE(report.message().startsWith("Nothing was repaired.\r\n\r\nThe registry changed since the scan: "))
        << report.message().toStdString();
}

// A reinstall writes again, with Wine's own `reg add`, values the repair deleted or emptied:
// the restore keeps them unless the user says yes, and says which it kept.
TEST_F(RepairOnWine, ValuesWrittenAgainAfterTheRepairAreReplacedOnlyOnAYes)
{
    const QString key = "HKCU\\Software\\SaltruneTest";
    const QString before = prefix->query(key);
    const QString backupFolder = prefix->dir.path() + "/program/Backup";
    // One value the repair deletes, and the default value, which it empties.
    const QList<ProblemRecord> repaired = {reg(HKCU, "Software\\SaltruneTest", "Text"),
                                           reg(HKCU, "Software\\SaltruneTest", "(Default)")};
    const RepairReport report = repair(repaired, backupFolder);
    ASSERT_EQ(report.stoppedAt, RepairReport::Stop::None) << report.message().toStdString();
    prefix->beginSession();
    prefix->run("wine", {"reg", "add", key, "/v", "Text", "/t", "REG_SZ", "/d", "C:\\new\\app.exe", "/f"});
    prefix->run("wine", {"reg", "add", key, "/ve", "/t", "REG_SZ", "/d", "C:\\new\\default.exe", "/f"});
    prefix->endSession();
    const QString reinstalled = prefix->query(key);
    // Makes sure the reinstall really reached the hive before the restore is asked about it.
    ASSERT_TRUE(reinstalled.contains("    Text    REG_SZ    C:\\new\\app.exe\n")) << reinstalled.toStdString();

    const backupfile::Contents backup = backupfile::read(report.backupPath);
    // "No" runs first: it keeps the reinstalled values, so the "yes" pass is asked about both
    // again. Ending with "yes" puts the prefix back to before, as the other tests need.
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "yes" : "no");
        QList<NewerValue> asked;
        const RestoreReport restored = restore(backup, report.archivePath, yes, &asked);
        EXPECT_EQ(asked.size(), 2);
        EXPECT_EQ(restored.valuesKept.size(), yes ? 0 : 2) << restored.message().toStdString();
        EXPECT_EQ(restored.valuesReplaced.size(), yes ? 2 : 0) << restored.message().toStdString();
        EXPECT_EQ(prefix->query(key).toStdString(), (yes ? before : reinstalled).toStdString());
    }
}

// The repair deletes an uninstall entry's UninstallString; then the application's uninstaller
// removes the whole key (`wine reg delete`). The restore does not bring the key back holding that
// one value unless the user says yes.
TEST_F(RepairOnWine, AKeyAnUninstallerRemovedComesBackOnlyOnAYes)
{
    // A key of its own under Uninstall, so removing it does not touch the shared SaltruneTest
    // values.
    const QString path = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\SaltruneGone";
    const QString key = "HKLM\\" + path;
    prefix->beginSession();
    prefix->run("wine", {"reg", "add", key, "/v", "DisplayName", "/t", "REG_SZ", "/d", "Gone Tool", "/f"});
    prefix->run("wine",
                {"reg", "add", key, "/v", "UninstallString", "/t", "REG_SZ", "/d", "C:\\gone\\unins.exe", "/f"});
    prefix->endSession();
    ProblemRecord uninstall = reg(HKLM, path, "UninstallString");
    // Overrides the default "Application Paths" section so the row is treated as an uninstall
    // entry.
    uninstall.Section = "Uninstall Section";
    const RepairReport report = repair({uninstall}, prefix->dir.path() + "/program/Backup");
    ASSERT_EQ(report.stoppedAt, RepairReport::Stop::None) << report.message().toStdString();
    // wine() settles after the delete, so the following query and the restore both see the key
    // gone.
    prefix->wine({"reg", "delete", key, "/f"});
    ASSERT_FALSE(prefix->query(key).contains("DisplayName"));

    const backupfile::Contents backup = backupfile::read(report.backupPath);
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "yes" : "no");
        QList<NewerValue> asked;
        const RestoreReport restored = restore(backup, report.archivePath, yes, &asked);
        // The key's removal is asked about once, as a whole, not once for each value.
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked[0].change, NewerValue::Change::KeyRemoved);
        const QString now = prefix->query(key);
        // On "yes" the key comes back holding only the repaired value. DisplayName, which the
        // backup never held, stays gone in both passes.
        EXPECT_EQ(now.contains("    UninstallString    REG_SZ    C:\\gone\\unins.exe\n"), yes) << now.toStdString();
        EXPECT_FALSE(now.contains("DisplayName"));
        EXPECT_EQ(restored.valuesKept.size(), yes ? 0 : 1) << restored.message().toStdString();
    }
}

// A deep scan lists a shortcut in C:\Data Dir.v2; then the folder is moved away and a link to a
// folder outside the prefix, holding a file of that name, put in its place. The repair leaves the
// outside file as it is and lists the row as left.
TEST_F(RepairOnWine, AFolderLinkMadeAfterTheScanLeadsTheRepairNowhere)
{
    // The folder name holds a space and a dot, so the scan and the repair must carry such a path
    // unchanged.
    const QString folder = prefix->prefix() + "/drive_c/Data Dir.v2";
    QDir().mkpath(folder);
    QFile vbs(prefix->prefix() + "/drive_c/makegone.vbs");
    ASSERT_TRUE(vbs.open(QIODevice::WriteOnly));
    vbs.write("Set l = CreateObject(\"WScript.Shell\").CreateShortcut(\"C:\\Data Dir.v2\\Gone Tool.lnk\")\r\n"
              "l.TargetPath = \"C:\\gone\\tool.exe\"\r\nl.Save\r\n");
    vbs.close();
    prefix->wine({"cscript", "//nologo", "C:\\makegone.vbs"});
    ASSERT_TRUE(QFileInfo::exists(folder + "/Gone Tool.lnk"));

    const auto environment = openPrefix();
    ASSERT_TRUE(environment);
    // A deep scan supplies the row exactly as the scanner reports it, together with the registry
    // read the repair is later handed.
    RegistryScanner scanner(*environment);
    scanner.scan(RegistryScanner::Mode::Deep);
    QList<ProblemRecord> found;
    // Each record is copied by value, so ticking it leaves the scanner's own list unchanged.
    for (ProblemRecord record : scanner.lvwErrors)
        if (record.FullKeyPath == "C:\\Data Dir.v2\\Gone Tool.lnk") {
            record.ticked = true;
            found.append(record);
        }
    ASSERT_EQ(found.size(), 1);

    const QString outside = prefix->dir.path() + "/outside";
    ASSERT_TRUE(testsupport::writeBytes(outside + "/Gone Tool.lnk", "outside's own"));
    // The real folder is moved away and a symbolic link to a folder outside the prefix takes its
    // path. The link holds a file with the scanned shortcut's name.
    ASSERT_TRUE(QDir().rename(folder, prefix->dir.path() + "/moved"));
    ASSERT_TRUE(QFile::link(outside, folder));

    PrefixRegistry target(environment->registry());
    target.holdChangesUntilSave();
    EnvironmentPaths paths(*environment);
    RepairJob job(target, paths);
    job.backupFolder = prefix->dir.path() + "/program/Backup";
    job.scannedRead = scanner.registryRead;
    // Drops what the environment remembers of the file system, so the recheck looks at the folder
    // as it is now, link included.
    environment->dropFileSystemCache();
    // Each row is checked again before it is repaired. This is where the link out of the prefix is
    // seen.
    job.stillBroken = [&](const ProblemRecord &record) { return isStillBroken(*environment, record); };
    const RepairReport report = job.run(found);
    ASSERT_EQ(report.stoppedAt, RepairReport::Stop::None) << report.message().toStdString();
    // The file outside the prefix must keep its bytes. The row is listed as left out instead.
    EXPECT_EQ(readBytes(outside + "/Gone Tool.lnk"), "outside's own");
    ASSERT_EQ(report.leftOut.size(), 1) << report.message().toStdString();
    EXPECT_TRUE(report.leftOut[0].contains("outside the drives")) << report.leftOut[0].toStdString();
    // Nothing was changed, so the repair made no archive.
    EXPECT_TRUE(report.archivePath.isEmpty());
    // Removes the link and moves the real folder back, so the prefix is as before for any later
    // test.
    QFile::remove(folder);
    QDir().rename(prefix->dir.path() + "/moved", folder);
}
