/*
 * Tests the main window and the pieces it drives: the scan page, the results tree, the repair, the
 * restore dialog and the restore itself, closing, menus and tray, the splash, and the per-prefix
 * single-instance lock. The `MainWindow` fixture builds a settings file, a `FakeInstallation`
 * whose registry lives in memory, and an `frmMain` on top of them. `ScriptedDialogs` records every
 * message box and plays back queued answers and modal-dialog handlers, so a test queues its
 * answers before the click that raises them. Most tests load records into `lvwErrors`, call
 * `showScanResults`, and then repair through `cmdRepairCorruptFiles_Click` or restore through
 * `cmdRestore_Click` followed by `cmdRestoreNow_Click`. `ListedInstallation` adds an in-memory
 * hive and a set of existing files, so a real scan can run without Wine.
 */
#include "cleaner/app/backupfile.h"
#include "cleaner/app/clstray.h"
#include "cleaner/app/commandcolumn.h"
#include "cleaner/app/frmmain.h"
#include "cleaner/app/restorejob.h"
#include "cleaner/app/frmrestore.h"
#include "cleaner/app/frmsplash.h"
#include "cleaner/app/installation.h"
#include "cleaner/app/resultspage.h"
#include "cleaner/app/resultstree.h"
#include "cleaner/app/scanpage.h"
#include "cleaner/app/startpage.h"
#include "cleaner/scan/registrywrappers.h"
#include "cleaner/scan/scanenvironment.h"
#include "cleaner/app/singleinstance.h"
#include "platform/registry/settingsstore.h"
#include "fakeinstallation.h"
#include "platform/ui/scripteddialogs.h"
#include "testpaths.h"
#include "registrydata.h"
#include "tests/support/testfiles.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace app;
using namespace registry;
using namespace scan;
using namespace ui;
using namespace winenv;

namespace {

// Builds a problem record under HKLM with key Software\<section>, value name `name`, and data
// C:\missing\<name>.exe. For example, row("Help Files", "two") points at Software\Help Files,
// value two, holding C:\missing\two.exe.
ProblemRecord row(const QString &section, const QString &name)
{
    return {QString::number(HKLM), name, "C:\\missing\\" + name + ".exe", section, "Software\\" + section,
            "HKEY_LOCAL_MACHINE",  false};
}

class MainWindow : public ::testing::Test
{
protected:
    // Members initialise in declaration order, so `dir` exists before the settings file and drive
    // folder are placed in it. `dialogs` likewise exists before `form` is built and is destroyed
    // after it.
    MainWindow()
        : settings(openSettings(dir.path() + "/settings.reg")), installation(dir.path() + "/drive_c"),
          form(installation, *settings, dir.path(), "1.25")
    {
    }

    // The result of `open` is not checked; the settings file does not exist yet when a test
    // starts.
    static std::unique_ptr<SettingsStore> openSettings(const QString &file)
    {
        auto store = std::make_unique<SettingsStore>();
        store->open(file);
        return store;
    }

    // Three records: A, B, A, plus one of a section no list knows.
    void loadResults()
    {
        // The last section matches no section the scan knows. The tree test expects it to still
        // show, rated High.
        form.lvwErrors = {row("Application Paths", "one"), row("Help Files", "two"), row("Application Paths", "three"),
                          row("Windows Shortcuts(Drive Q:)", "four")};
        // Each record also goes into the fake registry as a committed string value (type 1). This
        // gives the repair something to delete and the restore something to compare against.
        for (const ProblemRecord &r : form.lvwErrors)
            installation.registry.put(HKLM, r.FullKeyPath, r.KeyName, 1, sz(r.KeyValue));
        form.showScanResults();
    }

    QTemporaryDir dir;
    ui::ScriptedDialogs dialogs;
    std::unique_ptr<SettingsStore> settings;
    FakeInstallation installation;
    frmMain form;
};

// An installation with a registry in memory and a few files, for scans without Wine.
class ListedInstallation : public FakeInstallation, public ScanEnvironment
{
public:
    // The hive file named here does not exist in the temporary folder. With write-through off,
    // values set by a test stay in memory.
    ListedInstallation(const QString &dir) : FakeInstallation(dir + "/drive_c")
    {
        m_registry.openHiveFile(dir + "/system.reg", RegRoot::LocalMachine);
        m_registry.setWriteThrough(false);
    }
    QString problem() const override { return {}; }
    ScanEnvironment *environment() override { return this; }

    Registry &registry() override { return m_registry; }
    // Paths are lower-cased before lookup, so tests must put lower-case paths into `files`.
    PathState pathState(const QString &path) override
    {
        return files.contains(path.toLower()) ? PathState::Exists : PathState::Missing;
    }
    bool isFile(const QString &path) override { return pathState(path) == PathState::Exists; }
    QString windowsDirectory() override { return "C:\\windows"; }
    QString systemDirectory() override { return "C:\\windows\\system32"; }
    QString hostPath(const QString &) override { return {}; }
    QList<WinDrive> drives() override { return {}; }
    QString shortcutTarget(const QString &) override { return {}; }

    QSet<QString> files;

private:
    Registry m_registry;
};

const QString appPaths = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths";

} // namespace

// Each name must be findable from the window by object name, including timers, image lists and
// menus kept only for their names.
TEST_F(MainWindow, EveryGivenNameIsFoundFromTheWindow)
{
    for (const char *name : {"picMain",
                             "picScanning",
                             "PicResults",
                             "screens",
                             "cmdQuickScan",
                             "cmdDeepScan",
                             "cmdRestore",
                             "lvwResultProgress",
                             "PgbScanning",
                             "lblRegistryScan",
                             "lblRegistryFilesScan",
                             "cmdCancel",
                             "TmrIncrementProgressBar",
                             "imgListOfProblems",
                             "imgListOfItemsInBackupFile",
                             "tvwResults",
                             "picFixProblemLowerBase",
                             "pgbDeletingErrors",
                             "lblStatusOfActionTaken",
                             "lblTotalErrors",
                             "cmdRepairCorruptFiles",
                             "picRestoreLowerBase",
                             "cmdRestoreNow",
                             "tmrUnload",
                             "mnuAction",
                             "mnuTools",
                             "mnuFile",
                             "mnuHelp",
                             "mnuTray",
                             "mnuAQuickScan",
                             "mnuADeepScan",
                             "mnuARestore",
                             "mnuAInternetSystemCleaner",
                             "mnuExit",
                             "mnuTOptionsAndSettings",
                             "mnuFileScanforProblems",
                             "MnuFileSpeedUpMyComputer",
                             "mnuFileSpeedUpMyInternet",
                             "mnuFilePrintListofErrors",
                             "mnuFileExit",
                             "mnuHOnlineHelp",
                             "mnuHelpAboutThisProgram",
                             "mnuShowSaltrune",
                             "mnuCloseThisMenu",
                             "mnuTrayExit"})
        EXPECT_NE(form.findChild<QObject *>(name), nullptr) << name;
    // The found objects must be the same ones the window exposes as members, and the results tree
    // must sit inside the results page.
    EXPECT_EQ(form.findChild<QWidget *>("PicResults"), form.PicResults);
    EXPECT_EQ(form.findChild<QTreeWidget *>("tvwResults"), form.PicResults->tvwResults);
}

// Runs a real quick scan against `ListedInstallation`. The expectations right after each click
// show the scan has finished within the call.
TEST_F(MainWindow, AScanFillsTheSectionListThenShowsTheResultsOrTheStartScreen)
{
    ListedInstallation listed(dir.path());
    // Two App Paths entries are written, but only here.exe's target is in `files`, so exactly one
    // problem is expected.
    SetKeyValue(listed.registry(), RegRoot::LocalMachine, appPaths + "\\gone.exe", "", "C:\\Gone\\gone.exe");
    SetKeyValue(listed.registry(), RegRoot::LocalMachine, appPaths + "\\here.exe", "", "C:\\Here\\here.exe");
    listed.files = {"c:\\here\\here.exe"};
    frmMain window(listed, *settings, dir.path(), "1.25");
    ScanPage &scanning = *window.picScanning;
    ResultsPage &results = *window.PicResults;

    window.cmdQuickScan_Click();
    EXPECT_EQ(window.screens->currentWidget(), window.PicResults);
    EXPECT_TRUE(dialogs.boxes().isEmpty());
    QTreeWidget &sections = *scanning.lvwResultProgress;
    ASSERT_GT(sections.topLevelItemCount(), 1);
    for (int i = 0; i < sections.topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = sections.topLevelItem(i);
        const bool found = row->text(0) == "Application Paths";
        // Every known section gets a progress row, and only the one section with a problem reports
        // a non-zero count.
        EXPECT_EQ(row->text(2), found ? "1 Registry Problems" : "0 Registry Problems") << row->text(0).toStdString();
        // Rows with problems are drawn in dark red (C0 0 0); all the others use some other colour.
        EXPECT_EQ(row->foreground(0).color() == QColor(0xC0, 0, 0), found) << row->text(0).toStdString();
    }
    // Sections with no problems get no node in the results tree.
    ASSERT_EQ(results.tvwResults->topLevelItemCount(), 1);
    EXPECT_EQ(results.tvwResults->topLevelItem(0)->text(0), "Application Paths (1 Registry Problems)");
    EXPECT_EQ(results.lblTotalErrors->text(), "1");
    EXPECT_TRUE(results.lblTotalErrors->isVisibleTo(&window));
    EXPECT_TRUE(results.imgListOfProblems->isVisibleTo(&window));
    EXPECT_FALSE(results.imgListOfItemsInBackupFile->isVisibleTo(&window));
    EXPECT_TRUE(results.cmdRepairCorruptFiles->isEnabled());
    EXPECT_FALSE(scanning.cmdCancel->isVisibleTo(&window));
    EXPECT_FALSE(scanning.TmrIncrementProgressBar->isActive());
    for (QToolButton *b :
         {window.leftColumn->cmdQuickScan, window.leftColumn->cmdDeepScan, window.leftColumn->cmdRestore})
        EXPECT_TRUE(b->isEnabled());
    EXPECT_TRUE(window.mnuAQuickScan->isEnabled());

    // Nothing left to find: the start screen and the good news.
    listed.files << "c:\\gone\\gone.exe";
    window.cmdQuickScan_Click();
    EXPECT_EQ(window.screens->currentWidget(), window.picMain);
    ASSERT_EQ(dialogs.boxes().size(), 1);
    EXPECT_EQ(dialogs.boxes()[0].text, "Congratulations!!! No problem found.");
    EXPECT_EQ(results.tvwResults->topLevelItemCount(), 0);
}

TEST(ScanPage, RowsFollowTheSectionsAndCancelIsReported)
{
    // Built with an empty string, so this page works without a folder.
    ScanPage page(QString{});
    int cancels = 0;
    QObject::connect(&page, &ScanPage::cancelClicked, [&] { ++cancels; });
    EXPECT_FALSE(page.cmdCancel->isVisibleTo(&page));
    page.beginScan();
    EXPECT_TRUE(page.cmdCancel->isVisibleTo(&page));
    EXPECT_TRUE(page.TmrIncrementProgressBar->isActive());
    EXPECT_EQ(page.PgbScanning->value(), 0);

    ScanSection a{"Application Paths", "Scanning", "", "Medium"}, b{"Help Files", "Scanning", "", "Low"};
    // Rows are keyed by the numbers 4 and 7, not by position. The updates arrive in reverse order
    // and still land on their own rows.
    page.addProgressRow(4, a);
    page.addProgressRow(7, b);
    b.status = a.status = "Finished";
    a.problems = "2 Registry Problems";
    b.problems = "0 Registry Problems";
    page.updateProgressRow(7, b);
    page.updateProgressRow(4, a);
    QTreeWidget &rows = *page.lvwResultProgress;
    ASSERT_EQ(rows.topLevelItemCount(), 2);
    EXPECT_EQ(rows.topLevelItem(0)->text(2), "2 Registry Problems");
    EXPECT_EQ(rows.topLevelItem(1)->text(1), "Finished");
    EXPECT_EQ(rows.topLevelItem(0)->foreground(2).color(), QColor(0xC0, 0, 0));
    EXPECT_NE(rows.topLevelItem(1)->foreground(2).color(), QColor(0xC0, 0, 0));
    // The row added last stays current even though the other row was updated after it.
    EXPECT_EQ(rows.currentItem(), rows.topLevelItem(1)) << "the newest row is the current one";

    page.cmdCancel->click();
    EXPECT_EQ(cancels, 1);
    page.endScan();
    EXPECT_FALSE(page.TmrIncrementProgressBar->isActive());
    EXPECT_FALSE(page.cmdCancel->isVisibleTo(&page));
    EXPECT_FALSE(page.lblRegistryScan->isVisibleTo(&page));

    // The counts are values restored, values that already held the backup's data, and shortcut
    // files. The text switches between singular and plural, and mentions the middle count only
    // when it is not zero.
    page.showRestored("SaltruneBK1.bkp", 3, 0, 1);
    EXPECT_EQ(page.lblRegistryScan->text(), "Restored from SaltruneBK1.bkp: 3 registry values, 1 shortcut file.");
    page.showRestored("SaltruneBK2.bkp", 1, 0, 0);
    EXPECT_EQ(page.lblRegistryScan->text(), "Restored from SaltruneBK2.bkp: 1 registry value, 0 shortcut files.");
    page.showRestored("SaltruneBK3.bkp", 0, 25, 0);
    EXPECT_EQ(page.lblRegistryScan->text(), "Restored from SaltruneBK3.bkp: 0 registry values (25 more held the "
                                            "backup's data already), 0 shortcut files.");
    EXPECT_TRUE(page.lblRegistryScan->isVisibleTo(&page));
    // After a restore the label takes the place of the progress list.
    EXPECT_FALSE(page.lvwResultProgress->isVisibleTo(&page));
}

// Record keys and ticks: section A holds records one and three. Its second child must carry the
// key "C3", the third record in `lvwErrors`.
TEST_F(MainWindow, TreeShowsOneNodePerSectionAndItsTicksDriveTheRepair)
{
    loadResults();
    QTreeWidget &tree = *form.PicResults->tvwResults;
    ASSERT_EQ(tree.topLevelItemCount(), 3);
    EXPECT_EQ(tree.topLevelItem(0)->text(0), "Application Paths (2 Registry Problems)");
    EXPECT_EQ(tree.topLevelItem(0)->text(1), "Medium");
    EXPECT_EQ(tree.topLevelItem(1)->text(1), "Low");
    EXPECT_EQ(tree.topLevelItem(2)->text(1), "High") << "an unknown section still shows";
    EXPECT_EQ(tree.topLevelItem(0)->child(1)->data(0, resultstree::KeyRole).toString(), "C3");
    EXPECT_FALSE(tree.topLevelItem(0)->isExpanded());
    for (const ProblemRecord &r : form.lvwErrors)
        EXPECT_TRUE(r.ticked);
    EXPECT_EQ(form.screens->currentWidget(), form.PicResults);

    // Untick section A: both its rows go; then tick its second child alone.
    tree.topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    EXPECT_FALSE(form.lvwErrors[0].ticked);
    EXPECT_FALSE(form.lvwErrors[2].ticked);
    EXPECT_EQ(tree.topLevelItem(0)->child(0)->checkState(0), Qt::Unchecked);
    // Ticking one child ticks only its record; the section's own tick stays off.
    tree.topLevelItem(0)->child(1)->setCheckState(0, Qt::Checked);
    EXPECT_TRUE(form.lvwErrors[2].ticked);
    EXPECT_FALSE(form.lvwErrors[0].ticked);
    EXPECT_EQ(tree.topLevelItem(0)->checkState(0), Qt::Unchecked) << "children never change their section";
    // This unticks "two", the only child of Help Files. The records still ticked are three and
    // four.
    tree.topLevelItem(1)->child(0)->setCheckState(0, Qt::Unchecked);

    // With backups off the repair writes no backup file, so the only boxes are the question and
    // the summary.
    settings->saveSetting("Saltrune", "Options", "chkTakeBackup", "False");
    // Queued before the click, this answers the confirmation that `cmdRepairCorruptFiles_Click`
    // shows.
    dialogs.queueAnswer(ui::BoxAnswer::Yes);
    form.cmdRepairCorruptFiles_Click();
    ASSERT_EQ(dialogs.boxes().size(), 2);
    EXPECT_EQ(dialogs.boxes()[0].text,
              "Saltrune will now fix your Windows Registry problems. Do you want to proceed? ");
    EXPECT_EQ(dialogs.boxes()[1].text,
              "Windows Registry has been cleaned.\r\n\r\nProblems found: 4\r\nProblems fixed: 2");
    const FakeRegistry &reg = installation.registry;
    EXPECT_TRUE(reg.saved.contains({HKLM, "software\\application paths", "one"}));
    EXPECT_FALSE(reg.saved.contains({HKLM, "software\\application paths", "three"}));
    EXPECT_TRUE(reg.saved.contains({HKLM, "software\\help files", "two"}));
    EXPECT_FALSE(reg.saved.contains({HKLM, "software\\windows shortcuts(drive q:)", "four"}));
    EXPECT_EQ(form.screens->currentWidget(), form.picMain);
    EXPECT_FALSE(form.PicResults->cmdRepairCorruptFiles->isEnabled());
}

// The repair runs with the fixture's settings and leaves a backup of its own in the Backup folder.
// The restore dialog then lists that backup alongside one written by hand.
TEST_F(MainWindow, RestoreLoadsABackupIntoTheTreeAndWritesItBack)
{
    loadResults();
    dialogs.queueAnswer(ui::BoxAnswer::Yes);
    form.cmdRepairCorruptFiles_Click();
    dialogs.clear();
    // Beside it: a backup of another prefix, never listed, and one older than the prefix record.
    const auto backup = [&](const QString &name, const QByteArray &info) {
        QFile f(dir.path() + "/Backup/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Backup Info]\r\nTime=12/11/2005 5:03:10 PM\r\n" + info);
    };
    // This backup names another prefix, so it is left out of the list and counted under
    // `lblOtherPrefixes` instead.
    backup("SaltruneBK1.bkp", "Prefix=/somewhere/else\r\n");
    // This backup has no prefix line, so it is listed with "prefix not recorded".
    backup("SaltruneBK2.bkp", "");

    dialogs.queueModal([](QDialog &d) {
        auto &restore = static_cast<frmRestore &>(d);
        EXPECT_EQ(restore.lvwBackups->topLevelItemCount(), 2);
        EXPECT_EQ(restore.lvwBackups->topLevelItem(0)->text(0), "SaltruneBK2.bkp");
        EXPECT_EQ(restore.lvwBackups->topLevelItem(0)->text(1), "Dec 11, 2005 at 05:03:10 PM (prefix not recorded)");
        // Item 0 is the 2005 backup and item 1 is the repair's backup, so the list runs oldest
        // first and the newest is preselected.
        EXPECT_EQ(restore.lvwBackups->currentItem(), restore.lvwBackups->topLevelItem(1)) << "the newest is chosen";
        // The backup of the other prefix does not vanish without a word.
        EXPECT_FALSE(restore.lblOtherPrefixes->isHidden());
        EXPECT_EQ(restore.lblOtherPrefixes->text(), "1 backup made for another Wine prefix (or for this one before "
                                                    "it was moved) is not shown:\n/somewhere/else (1)");
        restore.cmdOK->click();
        return int(QDialog::Accepted);
    });
    // The restore dialog opens modally, and the handler queued above inspects it and presses OK.
    form.cmdRestore_Click();
    EXPECT_TRUE(form.strBackupPath().endsWith(".bkp"));
    // The chosen backup is loaded back as four records. The tree shows it expanded with its
    // sections unticked.
    ASSERT_EQ(form.lvwErrors.size(), 4);
    EXPECT_TRUE(form.PicResults->tvwResults->topLevelItem(0)->isExpanded());
    EXPECT_EQ(form.PicResults->tvwResults->topLevelItem(0)->checkState(0), Qt::Unchecked);
    // While a backup is loaded, the restore button takes the repair button's place.
    EXPECT_TRUE(form.PicResults->cmdRestoreNow->isVisibleTo(&form));
    EXPECT_FALSE(form.PicResults->cmdRepairCorruptFiles->isVisibleTo(&form));

    form.cmdRestoreNow_Click();
    ASSERT_FALSE(dialogs.boxes().isEmpty());
    EXPECT_EQ(dialogs.boxes().last().text, "Restore completed successfully.");
    // After the restore, every record's value is committed again with its original type and data.
    for (const ProblemRecord &r : form.lvwErrors)
        EXPECT_EQ(installation.registry.saved.value({HKLM, r.FullKeyPath.toLower(), r.KeyName.toLower()}),
                  (OriginalValue{true, 1, sz(r.KeyValue)}));
}

// A value written again after the repair (a reinstall, say) is replaced only on a yes; the
// report names what was left alone. A backup whose repair never finished is marked in the list.
TEST_F(MainWindow, RestoreAsksBeforeReplacingAValueWrittenAgainAfterTheRepair)
{
    loadResults();
    dialogs.queueAnswer(ui::BoxAnswer::Yes);
    form.cmdRepairCorruptFiles_Click();
    dialogs.clear();
    const ProblemRecord again = form.lvwErrors[1];
    // `put` commits the new value directly, as another program writing the hive would.
    installation.registry.put(HKLM, again.FullKeyPath, again.KeyName, 1, sz("C:\\new\\two.exe"));
    // `Finished=False` marks a backup whose repair stopped part way, which the list must flag.
    ASSERT_TRUE(testsupport::writeBytes(dir.path() + "/Backup/SaltruneBK1.bkp",
                                        "[Backup Info]\r\nTime=12/11/2005 5:03:10 PM\r\nFinished=False\r\n"));

    dialogs.queueModal([](QDialog &d) {
        auto &restore = static_cast<frmRestore &>(d);
        // The hand-written 2005 backup is item 0 and carries the incomplete mark; the repair's own
        // backup, item 1, does not.
        EXPECT_EQ(restore.lvwBackups->topLevelItemCount(), 2);
        EXPECT_EQ(restore.lvwBackups->topLevelItem(0)->text(1),
                  "Dec 11, 2005 at 05:03:10 PM (prefix not recorded) (incomplete: its repair did not finish)");
        EXPECT_FALSE(restore.lvwBackups->topLevelItem(1)->text(1).contains("incomplete"));
        restore.cmdOK->click();
        return int(QDialog::Accepted);
    });
    form.cmdRestore_Click();
    // Declining the question about "two" leaves its new value in place.
    dialogs.queueAnswer(ui::BoxAnswer::No);
    form.cmdRestoreNow_Click();
    ASSERT_EQ(dialogs.boxes().size(), 2);
    // The question about the rewritten value is shown as a confirmation box.
    EXPECT_EQ(dialogs.boxes()[0].kind, BoxKind::Confirmation);
    EXPECT_EQ(dialogs.boxes()[0].text,
              "HKEY_LOCAL_MACHINE\\Software\\Help Files - two was written again after the repair: it holds "
              "\"C:\\new\\two.exe\" now.\r\n\r\nReplace it with \"C:\\missing\\two.exe\" from the backup?");
    // Three of the four values are restored; the summary ends by naming the one left alone and
    // what it holds now.
    EXPECT_TRUE(dialogs.boxes()[1].text.startsWith("Restore completed.\r\n\r\nValues restored: 3\r\n"))
        << dialogs.boxes()[1].text.toStdString();
    EXPECT_TRUE(dialogs.boxes()[1].text.endsWith("Left alone, changed after the repair: 1\r\n\r\n"
                                                 "HKEY_LOCAL_MACHINE\\Software\\Help Files - two: kept as it is now, "
                                                 "\"C:\\new\\two.exe\""))
        << dialogs.boxes()[1].text.toStdString();
    EXPECT_EQ(installation.registry.saved.value({HKLM, again.FullKeyPath.toLower(), again.KeyName.toLower()}),
              (OriginalValue{true, 1, sz("C:\\new\\two.exe")}));
}

// What the restore asks before it undoes a change made after the repair says which change.
TEST(RestoreQuestions, SayWhatChangedAfterTheRepair)
{
    const QString value = "HKEY_LOCAL_MACHINE\\Software\\Gone - UninstallString";
    struct Case
    {
        NewerValue::Change change;
        const char *now;
        const char *question;
    };
    // Each kind of later change gets its own wording: a rewritten value, a removed value, and a
    // removed key.
    const Case cases[] = {
        {NewerValue::Change::Rewritten, "C:\\new\\unins.exe",
         " was written again after the repair: it holds \"C:\\new\\unins.exe\" now.\r\n\r\nReplace it with "
         "\"C:\\gone\\unins.exe\" from the backup?"},
        {NewerValue::Change::Removed, "(value not set)",
         " was removed after the repair.\r\n\r\nThe backup holds \"C:\\gone\\unins.exe\". Write it again?"},
        {NewerValue::Change::KeyRemoved, "(value not set)",
         " was removed after the repair (an uninstaller may have removed it, or it was renamed).\r\n\r\nThe backup "
         "holds \"C:\\gone\\unins.exe\". Make the key again to hold it?"},
    };
    for (const Case &c : cases) {
        // Each question must contain both its own wording for the change and the full value name.
        const QString question = newerValueQuestion({value, c.now, "C:\\gone\\unins.exe", false, c.change});
        EXPECT_TRUE(question.contains(QString(c.question))) << question.toStdString();
        EXPECT_TRUE(question.contains(value)) << question.toStdString();
    }
}

// With an empty Backup folder, OK and Delete each show the same message. Cancel then leaves no
// backup path chosen.
TEST_F(MainWindow, RestoreDialogWithoutBackups)
{
    frmRestore restore(dir.path() + "/Backup", dir.path());
    restore.cmdOK->click();
    restore.cmdDeleteBackup->click();
    ASSERT_EQ(dialogs.boxes().size(), 2);
    EXPECT_EQ(dialogs.boxes()[0].text, "Backup not found on your PC.");
    EXPECT_EQ(dialogs.boxes()[1].text, "Backup not found on your PC.");
    restore.cmdCancel->click();
    EXPECT_TRUE(restore.strBackupPath().isEmpty());
}

TEST_F(MainWindow, ExitIsRefusedWhileARepairRuns)
{
    loadResults();
    // Tries both ways of leaving, closing the window and `ExitApplication`, from inside
    // `deleteValue`, that is, while the repair is under way.
    struct ClosingRegistry : FakeRegistry
    {
        frmMain *form = nullptr;
        bool deleteValue(qint32 root, const QString &path, const QString &name) override
        {
            form->close();
            form->ExitApplication();
            return FakeRegistry::deleteValue(root, path, name);
        }
    };
    dialogs.queueAnswer(ui::BoxAnswer::Yes);
    form.cmdRepairCorruptFiles_Click();
    dialogs.clear();

    ClosingRegistry closing;
    closing.form = &form;
    // Wraps the fixture's installation so the second window uses the closing registry but the same
    // prefix paths.
    struct Swap : Installation
    {
        Installation &inner;
        RegistryChanges &registry;
        Swap(Installation &i, RegistryChanges &r) : inner(i), registry(r) {}
        QString problem() const override { return {}; }
        ScanEnvironment *environment() override { return nullptr; }
        RegistryChanges *registryChanges() override { return &registry; }
        const PrefixPaths *paths() const override { return inner.paths(); }
    } swap(installation, closing);
    frmMain second(swap, *settings, dir.path(), "1.25");
    second.lvwErrors = {row("Application Paths", "one")};
    second.showScanResults();
    // From here on, the leave attempts go to the window whose repair is running.
    closing.form = &second;
    dialogs.queueAnswer(ui::BoxAnswer::Yes);
    second.cmdRepairCorruptFiles_Click();
    QStringList texts;
    for (const ui::ShownBox &b : dialogs.boxes())
        texts << b.text;
    // Both attempts are refused with the same message, one from the close and one from
    // `ExitApplication`.
    EXPECT_EQ(texts.count("Wait until the repair has finished and then exit."), 2);
    // The unload timer that ends the program never starts while the repair runs.
    EXPECT_FALSE(second.tmrUnload->isActive());
}

TEST_F(MainWindow, MenusTrayAndHiddenItems)
{
    EXPECT_EQ(form.windowTitle(), "Saltrune");
    EXPECT_EQ(form.mnuShowSaltrune->text(), "Saltrune v1.25");
    EXPECT_EQ(form.mnuHOnlineHelp->text(), "Saltrune Online Help...");
    EXPECT_EQ(form.mnuHelpAboutThisProgram->text(), "About Saltrune");
    // The File menu and the Internet cleaner item exist only by name and stay hidden.
    EXPECT_FALSE(form.mnuFile->menuAction()->isVisible());
    EXPECT_FALSE(form.mnuAInternetSystemCleaner->isVisible());
    // The tray menu is built but never added to the menu bar.
    EXPECT_FALSE(form.menuBar()->actions().contains(form.mnuTray->menuAction()));
    EXPECT_FALSE(form.mnuFileScanforProblems->isEnabled());
    EXPECT_EQ(form.screens->currentWidget(), form.picMain);

    // No notification area offscreen: minimising keeps the window reachable.
    form.show();
    // Minimising goes to the tray only when the platform offers one; without a tray, the window
    // must stay visible.
    form.setWindowState(Qt::WindowMinimized);
    QCoreApplication::processEvents();
    EXPECT_EQ(form.objTray().bRunningInTray(), clsTray::isAvailable());
    if (!clsTray::isAvailable()) {
        EXPECT_TRUE(form.isVisible());
    }

    // Closing asks first and ends only after Yes.
    form.close();
    EXPECT_EQ(dialogs.boxes().last().text, "Are you sure want to close this application?");
    EXPECT_FALSE(form.tmrUnload->isActive());
    dialogs.queueAnswer(ui::BoxAnswer::Yes);
    form.close();
    // A Yes starts the unload timer. The test stops it again so the program does not end.
    EXPECT_TRUE(form.tmrUnload->isActive());
    form.tmrUnload->stop();

    // The help page opens in the desktop's program for it.
    QFile(dir.path() + "/SaltruneHelp.htm").open(QIODevice::WriteOnly);
    form.mnuHOnlineHelp->trigger();
    ASSERT_EQ(dialogs.openedUrls().size(), 1);
    EXPECT_TRUE(dialogs.openedUrls()[0].toLocalFile().endsWith("/SaltruneHelp.htm"));
}

// A second call does nothing. The first one shows the installation's problem text, since
// `FakeInstallation` has no prefix to scan.
TEST_F(MainWindow, QuickStartScansOnceAndWithoutAPrefixSaysSo)
{
    form.runQuickScanOnce();
    form.runQuickScanOnce();
    ASSERT_EQ(dialogs.boxes().size(), 1);
    EXPECT_EQ(dialogs.boxes()[0].text, "No Wine prefix here.");
}

TEST_F(MainWindow, StartsMinimisedWhenAskedAndStaysReachableWithoutATray)
{
    settings->saveSetting("Saltrune", "Options", "chkMinimizeToSysTray", "True");
    frmMain minimised(installation, *settings, dir.path(), "1.25");
    minimised.showAtStart();
    EXPECT_TRUE(minimised.isMinimized());
    // Visibility depends on whether a tray exists: with a tray the window hides, and without one
    // it stays visible while minimised.
    EXPECT_EQ(minimised.isVisible(), !clsTray::isAvailable());
}

// Reading a large prefix takes a while: it starts only once the splash is painted.
TEST(Splash, WorkBehindItStartsOnlyOnceItIsPainted)
{
    // Counts the splash's Paint events and lets each one through.
    struct PaintCounter : QObject
    {
        int paints = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            paints += event->type() == QEvent::Paint;
            return false;
        }
    } counter;
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    // The queued handler runs the dialog's own event loop, so the splash can actually paint.
    dialogs.queueModal([](QDialog &dialog) { return dialog.exec(); });
    frmSplash splash(dir.path());
    splash.installEventFilter(&counter);
    int paintsBefore = -1;
    // The callback records how many paints came before it; more than zero shows the work started
    // only after painting.
    splash.showWhile([&] { paintsBefore = counter.paints; });
    EXPECT_GT(paintsBefore, 0);
    EXPECT_EQ(dialogs.modalDialogs(), QStringList({"frmSplash"}));
}

// The second holder is refused while the first holds the lock, and succeeds once the first is
// destroyed.
TEST(SingleInstance, ASecondLockIsRefusedUntilTheFirstGoes)
{
    QTemporaryDir dir;
    auto first = std::make_unique<SingleInstance>(dir.path());
    ASSERT_TRUE(first->tryLock());
    SingleInstance second(dir.path());
    EXPECT_FALSE(second.tryLock());
    first.reset();
    EXPECT_TRUE(second.tryLock());
}

TEST(SingleInstance, OneLockPerPrefixWhereverTheProgramRuns)
{
    QTemporaryDir dir;
    const QString a = dir.path() + "/a", b = dir.path() + "/b", runtime = dir.path() + "/runtime";
    for (const QString &folder : {a, b, runtime})
        QDir().mkpath(folder);
    // The link points at prefix a, to check that the lock follows the real folder.
    QFile::link(a, dir.path() + "/a-link");

    SingleInstance onA(a, runtime), onB(b, runtime);
    ASSERT_TRUE(onA.tryLock());
    EXPECT_TRUE(onB.tryLock()) << "another prefix is served by another instance";
    // With the prefix folder present, the lock file lies inside it.
    EXPECT_TRUE(onA.lockFilePath().startsWith(a + "/")) << onA.lockFilePath().toStdString();
    // A trailing slash or a link to the same folder names the same prefix, so it meets the held
    // lock.
    EXPECT_FALSE(SingleInstance(a + "/", runtime).tryLock());
    EXPECT_FALSE(SingleInstance(dir.path() + "/a-link", runtime).tryLock()) << "the same prefix through a link";

    // No prefix folder (nothing to serve, but one instance all the same): the runtime folder.
    SingleInstance none(dir.path() + "/missing", runtime), other(dir.path() + "/gone", runtime);
    ASSERT_TRUE(none.tryLock());
    EXPECT_TRUE(none.lockFilePath().startsWith(runtime + "/")) << none.lockFilePath().toStdString();
    EXPECT_TRUE(other.tryLock());
    EXPECT_FALSE(SingleInstance(dir.path() + "/missing", runtime).tryLock());
}

// A link planted at the lock's name is no lock file: nothing is made where it points.
TEST(SingleInstance, ALinkAtTheLocksNameIsNotFollowed)
{
    QTemporaryDir dir;
    const QString target = dir.path() + "/elsewhere";
    SingleInstance lock(dir.path());
    // The link points at a path that does not exist, so any file made through it would appear at
    // `target`.
    ASSERT_TRUE(QFile::link(target, lock.lockFilePath()));
    EXPECT_FALSE(lock.tryLock());
    EXPECT_FALSE(QFileInfo::exists(target)) << "an empty file made through the link";
    EXPECT_TRUE(QFileInfo(lock.lockFilePath()).isSymLink());
}

TEST(SingleInstance, OnlyALockHeldByALiveProcessCounts)
{
    QTemporaryDir dir;
    const QString original = dir.path() + "/original", copy = dir.path() + "/copy", left = dir.path() + "/left";
    for (const QString &folder : {original, copy, left})
        QDir().mkpath(folder);

    // A prefix copied while the program runs on the original carries the lock file along.
    SingleInstance running(original);
    ASSERT_TRUE(running.tryLock());
    // The copy carries the running instance's lock file across under the name .saltrune.lock.
    ASSERT_TRUE(QFile::copy(running.lockFilePath(), copy + "/.saltrune.lock"));
    SingleInstance onCopy(copy);
    // A lock file alone does not block; only the lock held on the original folder does.
    EXPECT_TRUE(onCopy.tryLock()) << "the copied lock file was taken for a running instance";
    EXPECT_FALSE(SingleInstance(original).tryLock());

    // A file left by an instance that is gone, naming this very process.
    ASSERT_TRUE(testsupport::writeBytes(left + "/.saltrune.lock",
                                        QByteArray::number(QCoreApplication::applicationPid()) + "\nhost\nsaltrune\n"));
    SingleInstance afterCrash(left);
    EXPECT_TRUE(afterCrash.tryLock());

    // Held by another live process.
    const QString held = dir.path() + "/held";
    QDir().mkpath(held);
    QProcess holder;
    // The flock tool holds a lock on the file while sh waits on cat. "held" is printed once the
    // lock is in place, which `waitForReadyRead` waits for.
    holder.start("flock", {held + "/.saltrune.lock", "sh", "-c", "echo held; cat"});
    ASSERT_TRUE(holder.waitForReadyRead(10000));
    EXPECT_FALSE(SingleInstance(held).tryLock());
    // Closing stdin ends cat and the holder exits, which releases its lock before the last
    // attempt.
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(10000));
    EXPECT_TRUE(SingleInstance(held).tryLock());
}
