// A registry that changes while the window is open: another program (Wine, `wine reg add`)
// rewrites a hive file between the scan and the repair, or while a repair or a restore works.
// The prefix is written by hand and its hive files are rewritten the way Wine leaves them
// after `wineserver -k`: a whole new file. No Wine is needed.
#include "cleaner/app/backupfile.h"
#include "cleaner/app/environmentpaths.h"
#include "cleaner/app/frmmain.h"
#include "cleaner/app/frmrestore.h"
#include "cleaner/app/prefixinstallation.h"
#include "cleaner/app/repairjob.h"
#include "cleaner/app/restorejob.h"
#include "cleaner/scan/wineprefixenvironment.h"
#include "platform/registry/settingsstore.h"
#include "platform/ui/scripteddialogs.h"
#include "tests/support/handmadeprefix.h"
#include "tests/support/testfiles.h"
#include "registrydata.h"

#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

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
