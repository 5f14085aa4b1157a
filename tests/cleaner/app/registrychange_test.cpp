// A registry that changes while the window is open: another program (Wine, `wine reg add`)
// rewrites a hive file between the scan and the repair, or while a repair or a restore works.
// The prefix is written by hand and its hive files are rewritten the way Wine leaves them
// after `wineserver -k`: a whole new file. No Wine is needed.
#include "cleaner/app/backupfile.h"
#include "cleaner/app/environmentpaths.h"
#include "cleaner/app/frmbootingspeed.h"
#include "cleaner/app/frmmain.h"
#include "cleaner/app/frmrestore.h"
#include "cleaner/app/prefixinstallation.h"
#include "cleaner/app/repairjob.h"
#include "cleaner/app/restorejob.h"
#include "cleaner/scan/wineprefixenvironment.h"
#include "platform/registry/settingsstore.h"
#include "platform/ui/scripteddialogs.h"
#include "tests/support/filefaults.h"
#include "tests/support/handmadeprefix.h"
#include "tests/support/memoryuse.h"
#include "tests/support/testfiles.h"
#include "registrydata.h"

#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

using namespace app;
using namespace registry;
using namespace scan;
using testsupport::readBytes;
using testsupport::writeBytes;

namespace {

// user.reg with the Run key holding the given value lines.
QByteArray userReg(const QByteArray &runValues)
{
    return testsupport::HandMadePrefix::userHiveHeader
           + QByteArray("[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Run] 1700000000\n"
                        "#time=1d9\n")
           + runValues;
}

const QByteArray broken = "\"Gone\"=\"C:\\\\gone\\\\gone.exe\"\n"
                          "\"Tool\"=\"C:\\\\gone\\\\tool.exe\"\n";
// What `wine reg add ... /v Tool /d C:\tools\tool.exe /f` and a value added after the start
// leave: Tool now names a file that is there.
const QByteArray changed = "\"Added\"=\"C:\\\\added\\\\new.exe\"\n"
                           "\"Gone\"=\"C:\\\\gone\\\\gone.exe\"\n"
                           "\"Tool\"=\"C:\\\\tools\\\\tool.exe\"\n";

const QString run = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

class RegistryChange : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(made.ok());
        ASSERT_TRUE(writeBytes(userPath(), userReg(broken)));
        ASSERT_TRUE(writeBytes(made.driveC() + "/tools/tool.exe", "MZ"));
        QString error;
        std::unique_ptr<WinePrefixEnvironment> environment = WinePrefixEnvironment::open(made.path(), &error);
        ASSERT_TRUE(environment) << error.toStdString();
        installation = std::make_unique<PrefixInstallation>(std::move(environment));
        settings.open(dir.path() + "/settings.reg");
        form = std::make_unique<frmMain>(*installation, settings, dir.path(), "1.25");
    }

    QString userPath() const { return made.path() + "/user.reg"; }
    QString systemPath() const { return made.path() + "/system.reg"; }
    // Another program writes system.reg anew with the machine's Run key holding these values.
    void rewriteMachineRun(const QByteArray &values)
    {
        if (machineHive.isEmpty())
            machineHive = readBytes(systemPath());
        const QString temporary = made.path() + "/system.reg.new";
        ASSERT_TRUE(writeBytes(temporary, machineHive
                                              + "\n[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Run] "
                                                "1700000000\n#time=1d9\n"
                                              + values));
        ASSERT_TRUE(::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(systemPath()).constData())
                    == 0);
    }
    QStringList boxTexts() const
    {
        QStringList texts;
        for (const auto &box : dialogs.boxes())
            texts << box.text;
        return texts;
    }
    // Another program writes user.reg anew.
    void rewrite(const QByteArray &values)
    {
        const QString temporary = made.path() + "/user.reg.new";
        ASSERT_TRUE(writeBytes(temporary, userReg(values)));
        ASSERT_TRUE(::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(userPath()).constData()) == 0);
    }
    QStringList foundNames() const
    {
        QStringList names;
        for (const ProblemRecord &r : form->lvwErrors)
            names << r.KeyName;
        names.sort();
        return names;
    }
    QStringList backups() const { return QDir(dir.path() + "/Backup").entryList({"*.bkp", "*.zip"}, QDir::Files); }

    QTemporaryDir dir;
    testsupport::HandMadePrefix made{(QDir().mkpath(dir.path() + "/prefix"), dir.path() + "/prefix")};
    ui::ScriptedDialogs dialogs;
    SettingsStore settings;
    std::unique_ptr<PrefixInstallation> installation;
    std::unique_ptr<frmMain> form;
    QByteArray machineHive;
};

} // namespace

TEST_F(RegistryChange, EachScanStartsFromTheHiveFilesAsTheyAreNow)
{
    form->cmdQuickScan_Click();
    EXPECT_EQ(foundNames(), QStringList({"Gone", "Tool"}));

    rewrite(changed);
    form->cmdQuickScan_Click();
    EXPECT_EQ(foundNames(), QStringList({"Added", "Gone"})) << "the old read was scanned";
}

TEST_F(RegistryChange, ARepairAfterTheHiveChangedIsRefusedAndTheNextScanRepairsOnlyWhatIsBrokenNow)
{
    form->cmdQuickScan_Click();
    ASSERT_EQ(foundNames(), QStringList({"Gone", "Tool"}));
    rewrite(changed);

    dialogs.queueAnswer(ui::BoxAnswer::Yes);
    form->cmdRepairCorruptFiles_Click();
    ASSERT_FALSE(dialogs.boxes().isEmpty());
    const QString refusal = dialogs.boxes().last().text;
    EXPECT_TRUE(refusal.startsWith("Nothing was repaired.\r\n\r\nThe registry changed since the scan: "))
        << refusal.toStdString();
    EXPECT_TRUE(refusal.contains(userPath())) << refusal.toStdString();
    EXPECT_TRUE(refusal.endsWith("Scan again, then repair the problems it finds.")) << refusal.toStdString();
    EXPECT_EQ(readBytes(userPath()), userReg(changed)) << "the value that is valid now was deleted";
    EXPECT_TRUE(backups().isEmpty()) << backups().join(' ').toStdString();

    // Scan again and repair: only what is broken now goes, and its backup gives back exactly that.
    dialogs.clear();
    form->cmdQuickScan_Click();
    ASSERT_EQ(foundNames(), QStringList({"Added", "Gone"}));
    dialogs.queueAnswer(ui::BoxAnswer::Yes);
    form->cmdRepairCorruptFiles_Click();
    ASSERT_FALSE(dialogs.boxes().isEmpty());
    EXPECT_TRUE(dialogs.boxes().last().text.startsWith("Windows Registry has been cleaned."))
        << dialogs.boxes().last().text.toStdString();
    EXPECT_EQ(readBytes(userPath()).count("\"Tool\"=\"C:\\\\tools\\\\tool.exe\""), 1);
    EXPECT_FALSE(readBytes(userPath()).contains("Gone"));
    EXPECT_FALSE(readBytes(userPath()).contains("Added"));

    dialogs.queueModal([](QDialog &d) {
        static_cast<frmRestore &>(d).cmdOK->click();
        return int(QDialog::Accepted);
    });
    form->cmdRestore_Click();
    ASSERT_EQ(form->lvwErrors.size(), 2);
    form->cmdRestoreNow_Click();
    EXPECT_EQ(dialogs.boxes().last().text, "Restore completed successfully.");
    Registry registry;
    ASSERT_TRUE(registry.openPrefix(made.path()));
    for (const QString name : {"Added", "Gone", "Tool"})
        ASSERT_TRUE(registry.queryValue(RegRoot::CurrentUser, run, name)) << name.toStdString();
    EXPECT_EQ(registry.queryValue(RegRoot::CurrentUser, run, "Tool")->toText(), "C:\\tools\\tool.exe");
    EXPECT_EQ(registry.queryValue(RegRoot::CurrentUser, run, "Added")->toText(), "C:\\added\\new.exe");
}

TEST_F(RegistryChange, AHiveWrittenWhileTheRepairWorksStopsItBeforeAnythingIsSaved)
{
    const auto record = [](const QString &name) {
        return ProblemRecord{QString::number(qint32(0x80000001u)),
                             name,
                             "C:\\gone\\" + name,
                             "Windows Startup",
                             run,
                             "HKEY_CURRENT_USER",
                             true};
    };
    EnvironmentPaths paths(*installation->environment());
    RepairJob job(*installation->registryChanges(), paths);
    job.backupFolder = dir.path() + "/Backup";
    // The backup has been written from the read in memory; then Wine writes the file.
    job.beforeStep = [&](RepairStep step) {
        if (step == RepairStep::Registry)
            rewrite(changed);
    };
    const RepairReport report = job.run({record("Gone"), record("Tool")});
    EXPECT_EQ(report.stoppedAt, RepairReport::Stop::Refused) << report.message().toStdString();
    EXPECT_TRUE(report.message().contains("The registry changed since the scan")) << report.message().toStdString();
    EXPECT_EQ(readBytes(userPath()), userReg(changed));
    EXPECT_TRUE(backups().isEmpty()) << "a backup of a repair that did not happen";
}

TEST_F(RegistryChange, ARestoreWritesOntoTheFilesAsTheyAreAndSavesNothingWhenOneChangesMeanwhile)
{
    backupfile::Contents backup;
    backup.records = {{QString::number(qint32(0x80000001u)), "Back", "C:\\gone\\back.exe", "Windows Startup", run,
                       "HKEY_CURRENT_USER", false}};
    backup.originals = {OriginalValue{true, 1, sz("C:\\b")}};
    EnvironmentPaths paths(*installation->environment());

    // Written before the restore starts: the restore goes onto it.
    rewrite(changed);
    RestoreJob first(*installation->registryChanges(), paths);
    const RestoreReport restored = first.run(backup, QString());
    EXPECT_TRUE(restored.succeeded()) << restored.message().toStdString();
    EXPECT_TRUE(readBytes(userPath()).contains("\"Tool\"=\"C:\\\\tools\\\\tool.exe\""));
    EXPECT_TRUE(readBytes(userPath()).contains("\"Back\"="));

    // Written while it works: nothing is saved.
    RestoreJob second(*installation->registryChanges(), paths);
    backup.records[0].KeyName = "Again";
    second.rowStarted = [&](const QString &) { rewrite(broken); };
    const RestoreReport refused = second.run(backup, QString());
    EXPECT_TRUE(refused.refused);
    EXPECT_TRUE(refused.message().startsWith("Nothing was restored.\r\n\r\nThe registry changed while the restore "
                                             "was writing it: "))
        << refused.message().toStdString();
    EXPECT_EQ(readBytes(userPath()), userReg(broken));
}

// A hive file replaced by one that cannot be read is not walked as an empty registry (in which
// nothing is ever broken): the scan stops and names it and why, and so do the start-up list and
// a start of the program. A FIFO is never waited on and a device never read to its end, so the
// window answers at once; an empty file is no registry either.
TEST_F(RegistryChange, AHiveFileThatCannotBeReadAgainStopsTheScanAndIsNamed)
{
    struct Fault
    {
        const char *name;
        std::function<bool(const QString &)> make;
        const char *why;
    };
    const Fault faults[] = {
        {"a folder", [](const QString &p) { return QDir().mkdir(p); }, "not a regular file but a folder"},
        {"a FIFO", [](const QString &p) { return ::mkfifo(QFile::encodeName(p).constData(), 0600) == 0; },
         "not a regular file but a FIFO"},
        {"a link to /dev/zero", [](const QString &p) { return QFile::link("/dev/zero", p); },
         "not a regular file but a character device"},
        {"empty", [](const QString &p) { return writeBytes(p, QByteArray()); }, "is empty, so it holds no registry"},
    };
    const QByteArray hive = readBytes(systemPath());
    testsupport::AddressSpaceCeiling ceiling(qint64(2) << 30); // /dev/zero read to its end fails here
    for (const Fault &fault : faults) {
        SCOPED_TRACE(fault.name);
        dialogs.clear();
        ASSERT_TRUE(QFile::remove(systemPath()));
        ASSERT_TRUE(fault.make(systemPath()));

        form->cmdQuickScan_Click();
        ASSERT_EQ(dialogs.boxes().size(), 1) << boxTexts().join('|').toStdString();
        const QString text = dialogs.boxes().last().text;
        EXPECT_TRUE(text.startsWith("The registry could not be read, so it was not scanned.\r\n\r\n"))
            << text.toStdString();
        EXPECT_TRUE(text.contains(systemPath())) << text.toStdString();
        EXPECT_TRUE(text.contains(QLatin1String(fault.why))) << text.toStdString();
        EXPECT_TRUE(form->lvwErrors.isEmpty());

        dialogs.clear();
        frmBootingSpeed startup(*installation, settings, dir.path());
        ASSERT_EQ(dialogs.boxes().size(), 1);
        EXPECT_TRUE(dialogs.boxes().last().text.startsWith("The start-up programs cannot be listed"))
            << dialogs.boxes().last().text.toStdString();
        EXPECT_TRUE(dialogs.boxes().last().text.contains(systemPath()));
        EXPECT_FALSE(startup.cmdDone->isEnabled());

        backupfile::Contents backup;
        backup.records = {{QString::number(qint32(0x80000001u)), "Back", "C:\\gone\\back.exe", "Windows Startup", run,
                           "HKEY_CURRENT_USER", false}};
        EnvironmentPaths paths(*installation->environment());
        const RestoreReport restore = RestoreJob(*installation->registryChanges(), paths).run(backup, QString());
        EXPECT_TRUE(restore.refused);
        EXPECT_TRUE(restore.reason.contains(QLatin1String(fault.why))) << restore.reason.toStdString();

        QString atStart;
        EXPECT_EQ(WinePrefixEnvironment::open(made.path(), &atStart), nullptr);
        EXPECT_TRUE(atStart.contains(systemPath())) << atStart.toStdString();
        EXPECT_TRUE(atStart.contains(QLatin1String(fault.why))) << atStart.toStdString();

        QDir().rmdir(systemPath());
        QFile::remove(systemPath());
        ASSERT_TRUE(writeBytes(systemPath(), hive));
    }
}

// The file a ticked problem names came back between the scan and the repair: the repair leaves
// that value as it is, backs up only what it changes, and says how many it left and why.
TEST_F(RegistryChange, AProblemWhoseFileCameBackSinceTheScanIsLeftAtRepair)
{
    form->cmdQuickScan_Click();
    ASSERT_EQ(foundNames(), QStringList({"Gone", "Tool"}));
    ASSERT_TRUE(writeBytes(made.driveC() + "/gone/tool.exe", "MZ"));

    dialogs.queueAnswer(ui::BoxAnswer::Yes);
    form->cmdRepairCorruptFiles_Click();
    const QString text = dialogs.boxes().last().text;
    EXPECT_TRUE(text.startsWith("Windows Registry has been cleaned.\r\n\r\nProblems found: 2\r\nProblems fixed: 1\r\n"
                                "Problems left as they are: 1 (the files they name are there again since the scan):\r\n"
                                "HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run - Tool"))
        << text.toStdString();
    EXPECT_TRUE(readBytes(userPath()).contains("\"Tool\"=\"C:\\\\gone\\\\tool.exe\""));
    EXPECT_FALSE(readBytes(userPath()).contains("Gone"));
    const QStringList files = QDir(dir.path() + "/Backup").entryList({"*.bkp"}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    const backupfile::Contents backup = backupfile::read(dir.path() + "/Backup/" + files[0]);
    ASSERT_EQ(backup.records.size(), 1);
    EXPECT_EQ(backup.records[0].KeyName, "Gone");
}

// A repair refused for a full disk wrote nothing: the scan it was made from still holds, and the
// next Repair does the work.
TEST_F(RegistryChange, ARepairThatCouldNotSaveLeavesTheScanGoodForTheNextOne)
{
    settings.saveSetting("Saltrune", "Options", "chkTakeBackup", "False");
    form->cmdQuickScan_Click();
    ASSERT_EQ(foundNames(), QStringList({"Gone", "Tool"}));
    {
        testsupport::FileSizeLimit full(64);
        dialogs.queueAnswer(ui::BoxAnswer::Yes);
        form->cmdRepairCorruptFiles_Click();
    }
    EXPECT_TRUE(dialogs.boxes().last().text.startsWith("The registry could not be saved, so nothing was repaired"))
        << dialogs.boxes().last().text.toStdString();
    EXPECT_EQ(readBytes(userPath()), userReg(broken));

    dialogs.queueAnswer(ui::BoxAnswer::Yes);
    form->cmdRepairCorruptFiles_Click();
    EXPECT_TRUE(dialogs.boxes().last().text.startsWith("Windows Registry has been cleaned."))
        << dialogs.boxes().last().text.toStdString();
    EXPECT_FALSE(readBytes(userPath()).contains("gone.exe"));
}

// An expandable string names the file its variables lead to, as Windows expands it to run it.
TEST_F(RegistryChange, AnExpandableRunValueThatNamesAMissingFileIsReported)
{
    ASSERT_TRUE(writeBytes(made.driveC() + "/Program Files/Here/app.exe", "MZ"));
    rewrite("\"Expand\"=str(2):\"%ProgramFiles%\\\\Gone\\\\app.exe /min\"\n"
            "\"Here\"=str(2):\"%ProgramFiles%\\\\Here\\\\app.exe\"\n");
    form->cmdQuickScan_Click();
    ASSERT_EQ(foundNames(), QStringList({"Expand"}));
    EXPECT_EQ(form->lvwErrors[0].KeyValue, "C:\\Program Files\\Gone\\app.exe");
}

// No to replacing the value the start-up list holds now: the parked entry stays parked, and its
// row says so.
TEST_F(RegistryChange, ARowKeptParkedIsUnticked)
{
    rewriteMachineRun("\"App\"=\"C:\\\\App\\\\app.exe\"\n");
    {
        frmBootingSpeed park(*installation, settings, dir.path());
        ASSERT_EQ(park.lvwWindowsStartupFiles->topLevelItemCount(), 1);
        park.lvwWindowsStartupFiles->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
        park.cmdDone_Click();
        ASSERT_TRUE(dialogs.boxes().isEmpty()) << boxTexts().join('|').toStdString();
    }
    rewriteMachineRun("\"App\"=\"C:\\\\App\\\\v2\\\\app.exe\"\n"); // installed again meanwhile

    frmBootingSpeed manager(*installation, settings, dir.path());
    QTreeWidget *list = manager.lvwWindowsStartupFiles;
    ASSERT_EQ(list->topLevelItemCount(), 2);
    QTreeWidgetItem *parked = list->topLevelItem(1);
    ASSERT_EQ(parked->text(0), "C:\\App\\app.exe");
    parked->setCheckState(0, Qt::Checked);
    dialogs.queueAnswer(ui::BoxAnswer::No);
    manager.cmdDone_Click();
    ASSERT_EQ(dialogs.boxes().size(), 2) << boxTexts().join('|').toStdString();
    EXPECT_TRUE(dialogs.boxes()[0].text.contains("Replace it with the parked"));
    EXPECT_EQ(parked->checkState(0), Qt::Unchecked);
    EXPECT_EQ(list->topLevelItem(0)->checkState(0), Qt::Checked);
    EXPECT_TRUE(readBytes(systemPath()).contains("v2"));
}
