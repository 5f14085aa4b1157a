// The options dialog and its autostart entry, About, help, the problem list file, the companion
// item, the connection dialog's option keys and the keep list of the cache cleaner.
#include "cleaner/app/autostart.h"
#include "cleaner/app/frmabout.h"
#include "cleaner/app/frmmain.h"
#include "cleaner/app/frmoptionsandsettings.h"
#include "cleaner/app/frmspeedintenetconnection.h"
#include "cleaner/app/ieclearcache.h"
#include "cleaner/app/prefixpaths.h"
#include "cleaner/app/startupentries.h"
#include "cleaner/scan/scancontext.h"
#include "cleaner/app/toolmenus.h"
#include "fakeinstallation.h"
#include "platform/registry/settingsstore.h"
#include "platform/ui/scripteddialogs.h"
#include "tests/support/linkloops.h"
#include "tests/support/testfiles.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace app;
using namespace registry;
using namespace scan;
using namespace ui;
using testsupport::readBytes;

namespace {

// Every Tools test gets a temporary folder holding the settings hive, an installation's drive_c
// and, through XDG_CONFIG_HOME, the autostart folder. ScriptedDialogs records message boxes, file
// dialogs and opened URLs for the tests to read back.
class Tools : public ::testing::Test
{
protected:
    // installation is built from dir's path, which works because dir is declared before it.
    Tools() : installation(dir.path() + "/drive_c")
    {
        // Set before any autostart path is worked out, so entries land under dir/config/autostart;
        // the destructor unsets it again.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path() + "/config"));
        settings.open(dir.path() + "/settings.reg");
    }
    ~Tools() override { qunsetenv("XDG_CONFIG_HOME"); }

    QString option(const char *key) { return settings.getSetting("Saltrune", "Options", key, "<none>"); }

    QTemporaryDir dir;
    ui::ScriptedDialogs dialogs;
    SettingsStore settings;
    FakeInstallation installation;
};

TEST_F(Tools, OptionsRoundTripWritesRewritesAndRemovesTheAutostartEntry)
{
    const QString prefix = prefixIdentity(dir.path() + "/prefix");
    const QString entry = autostart::entryPath(prefix);
    // The entry's file name is derived from the prefix and begins with saltrune-.
    ASSERT_TRUE(entry.startsWith(dir.path() + "/config/autostart/saltrune-")) << entry.toStdString();
    {
        // Each block's dialog is destroyed at its end, so the next one reads only what the
        // settings and the entry file hold.
        frmOptionsAndSettings options(settings, "/opt/salt/saltrune", prefix);
        EXPECT_TRUE(options.chkTakeBackup->isChecked());
        EXPECT_FALSE(options.chkRunAtStartup->isChecked()) << "no entry exists before the first Apply";
        EXPECT_FALSE(options.chkMinimizeToSysTray->isChecked());
        // Apply starts disabled, turns on with a change and turns off again once applied.
        EXPECT_FALSE(options.cmdApply->isEnabled());
        options.chkRunAtStartup->setChecked(true);
        options.chkTakeBackup->setChecked(false);
        EXPECT_TRUE(options.cmdApply->isEnabled());
        options.cmdApply_Click();
        EXPECT_FALSE(options.cmdApply->isEnabled());
    }
    // Stored as the text "True" or "False".
    EXPECT_EQ(option("chkTakeBackup"), "False");
    EXPECT_EQ(option("chkRunAtStartup"), "True");
    EXPECT_EQ(option("chkMinimizeToSysTray"), "False");
    // Exec runs env with WINEPREFIX set to the prefix, then the quoted program path and -Quick.
    EXPECT_TRUE(
        readBytes(entry).contains("\nExec=env \"WINEPREFIX=" + prefix.toUtf8() + "\" \"/opt/salt/saltrune\" -Quick\n"))
        << readBytes(entry).toStdString();

    {
        // Apply rewrites the entry for the program as it is now.
        frmOptionsAndSettings options(settings, "/opt/other/saltrune", prefix);
        // A new dialog shows the saved choices and finds the entry written by the first.
        EXPECT_TRUE(options.chkRunAtStartup->isChecked());
        EXPECT_FALSE(options.chkTakeBackup->isChecked());
        options.chkMinimizeToSysTray->setChecked(true);
        options.cmdApply_Click();
    }
    EXPECT_EQ(option("chkMinimizeToSysTray"), "True");
    // The entry now names the second dialog's program path.
    EXPECT_TRUE(readBytes(entry).contains("\" \"/opt/other/saltrune\" -Quick\n"));

    {
        frmOptionsAndSettings options(settings, "/opt/other/saltrune", prefix);
        options.chkRunAtStartup->setChecked(false);
        options.cmdApply_Click();
        options.cmdApply_Click(); // unticked again: nothing to remove, nothing to say
    }
    EXPECT_FALSE(QFile::exists(entry));
    EXPECT_EQ(option("chkRunAtStartup"), "False");
    // None of the three dialogs showed a box.
    EXPECT_TRUE(dialogs.boxes().isEmpty());
}

// One settings store serves every prefix; each prefix has its own entry, and the entry an earlier
// version wrote without a prefix belongs to ~/.wine, the prefix it starts at log-on.
TEST_F(Tools, EachPrefixHasItsOwnStartupEntry)
{
    // HOME is moved into the temporary folder so that ~/.wine lies there too; it is restored at
    // the end.
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(dir.path() + "/home"));
    const QString a = prefixIdentity(dir.path() + "/a"), b = prefixIdentity(dir.path() + "/b");
    const QString homeWine = prefixIdentity(dir.path() + "/home/.wine");
    QString error;
    ASSERT_TRUE(autostart::write("/opt/saltrune", a, &error)) << error.toStdString();
    EXPECT_TRUE(autostart::exists(a));
    EXPECT_FALSE(autostart::exists(b));
    // Only a's entry exists, so b's dialog starts unticked.
    EXPECT_FALSE(frmOptionsAndSettings(settings, "/opt/saltrune", b).chkRunAtStartup->isChecked());
    ASSERT_TRUE(autostart::write("/opt/saltrune", b, &error));
    // Removing a's entry leaves b's in place.
    ASSERT_TRUE(autostart::remove(a, &error));
    EXPECT_FALSE(autostart::exists(a));
    EXPECT_TRUE(readBytes(autostart::entryPath(b)).contains("WINEPREFIX=" + b.toUtf8() + "\""));

    // An entry at the shared name with no WINEPREFIX in its Exec line counts for the home prefix
    // only.
    ASSERT_TRUE(testsupport::writeBytes(autostart::unnamedEntryPath(),
                                        "[Desktop Entry]\nType=Application\nExec=\"/opt/saltrune\" -Quick\n"));
    EXPECT_TRUE(autostart::exists(homeWine));
    EXPECT_FALSE(autostart::exists(a));
    EXPECT_TRUE(frmOptionsAndSettings(settings, "/opt/saltrune", homeWine).chkRunAtStartup->isChecked());
    // Writing the home prefix's own entry removes the prefix-less one.
    ASSERT_TRUE(autostart::write("/opt/saltrune", homeWine, &error));
    EXPECT_FALSE(QFile::exists(autostart::unnamedEntryPath())) << "two entries would start two instances";
    EXPECT_TRUE(autostart::exists(homeWine));
    // Removing the home prefix's entry also removes a prefix-less one found at the shared name
    // again, and b's stays.
    ASSERT_TRUE(testsupport::writeBytes(autostart::unnamedEntryPath(), "[Desktop Entry]\n"));
    ASSERT_TRUE(autostart::remove(homeWine, &error));
    EXPECT_FALSE(autostart::exists(homeWine));
    EXPECT_TRUE(autostart::exists(b));

    // env would take such a path for a variable and never start the program.
    EXPECT_FALSE(autostart::write("/opt/a=b/saltrune", a, &error));
    // The error names the offending "=" in quotes.
    EXPECT_TRUE(error.contains("\"=\"")) << error.toStdString();
    EXPECT_FALSE(autostart::exists(a));
    qputenv("HOME", home);
}

TEST_F(Tools, AnAutostartEntryThatCannotBeWrittenIsReportedAndTheBoxFollowsWhatExists)
{
    struct Case
    {
        const char *name;
        // Each case stops the entry from being created in a different way.
        bool readOnlyFolder; // else a file stands where the folder belongs
    };
    for (const Case &c : {Case{"read-only folder", true}, Case{"file in the folder's place", false}}) {
        SCOPED_TRACE(c.name);
        // Root passes permission checks, so the read-only case would write the entry anyway.
        if (c.readOnlyFolder && geteuid() == 0)
            continue; // permissions do not stop root
        const QString folder = dir.path() + "/config/autostart";
        // Clears what the previous case left, whether a folder or a file at the folder's name.
        QDir(folder).removeRecursively();
        QFile::remove(folder);
        if (c.readOnlyFolder) {
            ASSERT_TRUE(QDir().mkpath(folder));
            // The owner may read and enter the folder but not create files in it.
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        } else {
            QDir().mkpath(dir.path() + "/config");
            // An empty file takes the folder's name, so the folder cannot be made.
            QFile file(folder);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        dialogs.clear();
        frmOptionsAndSettings options(settings, "/opt/salt/saltrune", dir.path() + "/prefix");
        options.chkRunAtStartup->setChecked(true);
        options.cmdApply_Click();
        // Exactly one box reports the failure.
        ASSERT_EQ(dialogs.boxes().size(), 1);
        EXPECT_TRUE(dialogs.boxes()[0].text.startsWith("Saltrune could not be registered to run at start-up: "))
            << dialogs.boxes()[0].text.toStdString();
        // The box follows what exists: no entry was written, so it is unticked again and the
        // setting says False.
        EXPECT_FALSE(options.chkRunAtStartup->isChecked());
        EXPECT_EQ(option("chkRunAtStartup"), "False");
        // Write permission is given back so the next case and the temporary folder's cleanup can
        // delete the folder.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

// The quoted text itself: a launcher that accepts a sloppy form would not tell.
TEST(AutostartExecLine, ArgumentsAreQuotedByTheDesktopEntryRules)
{
    // A plain path is only wrapped in double quotes.
    EXPECT_EQ(autostart::execArgument("/opt/salt/saltrune"), "\"/opt/salt/saltrune\"");
    // Reserved characters get a backslash, then every backslash is doubled as a string value's.
    EXPECT_EQ(autostart::execArgument("/a b/$x`y\"z\\w"), R"("/a b/\\$x\\`y\\"z\\\\w")");
    // Each percent sign is doubled.
    EXPECT_EQ(autostart::execArgument("/a%b/%f"), "\"/a%%b/%%f\"") << "a field code never stands in a path";
    // A newline and a tab become the two-character escapes \n and \t, not doubled backslashes.
    EXPECT_EQ(autostart::execArgument("/a\nb\tc"), R"("/a\nb\tc")");
    // An apostrophe needs nothing inside double quotes.
    EXPECT_EQ(autostart::execArgument("/it's"), "\"/it's\"");
}

// The desktop session's own launcher runs the Exec line: the program gets -Quick as its one
// argument and the prefix in WINEPREFIX, however odd either path.
TEST_F(Tools, TheAutostartEntryStartsTheProgramOnItsPrefixAsADesktopWould)
{
    if (QStandardPaths::findExecutable("gio").isEmpty())
        GTEST_SKIP() << "gio (libglib2.0-bin) is not installed";
    // The folder name holds characters that the shell and desktop-entry quoting both treat
    // specially.
    const QString folder = dir.path() + "/odd $name \"with\" `quotes` \\ 100% and 'more'";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString program = folder + "/saltrune";
    // The prefix holds %u and $HOME, which must reach the program literally.
    const QString prefix = prefixIdentity(dir.path() + "/my prefix \"%u\" $HOME");
    ASSERT_TRUE(QDir().mkpath(prefix));
    const QString record = dir.path() + "/arguments";
    // The program is a shell script that writes $0, each argument and WINEPREFIX, one per line,
    // into the record file.
    ASSERT_TRUE(testsupport::writeBytes(program, "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" \"$WINEPREFIX\" > '"
                                                     + QFile::encodeName(record) + "'\n"));
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QString error;
    ASSERT_TRUE(autostart::write(program, prefix, &error)) << error.toStdString();

    QProcess gio;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("WINEPREFIX", "/somewhere/else"); // the session's own says nothing
    gio.setProcessEnvironment(environment);
    gio.start("gio", {"launch", autostart::entryPath(prefix)});
    ASSERT_TRUE(gio.waitForFinished(30000));
    ASSERT_EQ(gio.exitCode(), 0) << gio.readAllStandardError().toStdString();
    // gio may return before the program has run, so this waits up to 1200 times 50 ms, a minute,
    // for three lines.
    for (int i = 0; i < 1200 && readBytes(record).count('\n') < 3; ++i)
        QThread::msleep(50);
    // Exactly three lines: the program's path, -Quick as the single argument, and the prefix.
    EXPECT_EQ(QString::fromUtf8(readBytes(record)), program + "\n-Quick\n" + prefix + "\n");
}

TEST_F(Tools, AboutShowsProductVersionAndLinkAndOpensTheLink)
{
    // The version text passed here is what the title and the version label show.
    frmAbout about(settings, dir.path(), "1.25");
    EXPECT_EQ(about.windowTitle(), "About - Saltrune v 1.25");
    EXPECT_EQ(about.lblProductName->text(), "Saltrune");
    EXPECT_EQ(about.lblVersion->text(), "Version 1.25");
    EXPECT_FALSE(about.lblDisclaimer->text().isEmpty());
    EXPECT_TRUE(about.cmdOK->isDefault());
    // Opens the address the link label shows.
    about.lblURL_Click();
    ASSERT_EQ(dialogs.openedUrls().size(), 1);
    EXPECT_EQ(dialogs.openedUrls()[0], QUrl(about.lblURL->text()));

    // A URL saved under Saltrune_Version/About is the one the next dialog opens.
    settings.saveSetting("Saltrune_Version", "About", "URL", "https://example.org/Saltrune");
    // The next open reports failure, which leads to the box below.
    dialogs.setOpenUrlResult(false);
    frmAbout again(settings, dir.path(), "1.25");
    again.lblURL_Click();
    EXPECT_EQ(dialogs.openedUrls().last(), QUrl("https://example.org/Saltrune"));
    ASSERT_EQ(dialogs.boxes().size(), 1);
    // The box gives the address so the user can open it by hand.
    EXPECT_EQ(dialogs.boxes()[0].text, "Could not find associated application!\r\n\r\nThe page could not be "
                                       "opened. Its address:\r\nhttps://example.org/Saltrune");
    EXPECT_EQ(dialogs.boxes()[0].caption, "Browser Not Found");
}

class MainWindowTools : public Tools
{
protected:
    // The main window is built on the fixture's installation and settings, with dir as its folder.
    MainWindowTools() : form(installation, settings, dir.path(), "1.25")
    {
        // Looked up by object name; stays null when no child has that name.
        tools = form.findChild<ToolMenus *>("toolMenus");
    }

    ProblemRecord row(const QString &value)
    {
        // Only the value varies; it is what the problem list prints for each row.
        return {"-2147483646", "v", value, "Application Paths", "Software\\x", "HKEY_LOCAL_MACHINE", true};
    }

    frmMain form;
    ToolMenus *tools = nullptr;
};

TEST_F(MainWindowTools, HelpOpensThePageAsItIsNamedOrSaysWhereItIs)
{
    // An empty page in the program's folder is enough to be opened.
    const QString page = dir.path() + "/SaltruneHelp.htm";
    QFile(page).open(QIODevice::WriteOnly);
    form.mnuHOnlineHelp->trigger();
    ASSERT_EQ(dialogs.openedUrls().size(), 1);
    EXPECT_EQ(dialogs.openedUrls()[0], QUrl::fromLocalFile(page)) << "whole path, letter case kept";
    EXPECT_TRUE(dialogs.boxes().isEmpty());

    // The desktop's opener started, then found nothing to show the page with.
    dialogs.setOpenUrlFailsLater(true);
    // The second open fails only after it has started, and the box names where the page is.
    form.mnuHOnlineHelp->trigger();
    ASSERT_EQ(dialogs.boxes().size(), 1);
    EXPECT_EQ(dialogs.boxes()[0].text, "Could not find associated application!\r\n\r\nThe page could not be "
                                       "opened. It is here:\r\n"
                                           + page);
    EXPECT_EQ(dialogs.boxes()[0].caption, "Browser Not Found");
}

TEST_F(MainWindowTools, ProblemListIsAppendedAndAFailedWriteIsReported)
{
    form.mnuFilePrintListofErrors->trigger();
    // With no problems listed, no file dialog opens.
    EXPECT_TRUE(dialogs.fileDialogs().isEmpty()) << "no problems, no dialog";

    // Three problem rows are set straight on the form.
    form.lvwErrors = {row("C:\\a.exe"), row("C:\\b.dll"), row("C:\\c.hlp")};
    const QString file = dir.path() + "/List.doc";
    // The spaces around the chosen name are trimmed, so the list lands at file itself, and the
    // next save appends to it.
    dialogs.queueFile(" " + file + " ");
    form.mnuFilePrintListofErrors->trigger();
    // An existing file: the list is added to its end, so the question is ours and says so (the
    // dialog's own "replace it?" would promise the opposite).
    dialogs.queueFile(file);
    dialogs.queueAnswer(BoxAnswer::Yes);
    form.mnuFilePrintListofErrors->trigger();
    ASSERT_EQ(dialogs.fileDialogs().size(), 2);
    EXPECT_EQ(dialogs.fileDialogs()[0].caption, "Saltrune - Save as");
    // The second dialog is told not to ask about overwriting.
    EXPECT_FALSE(dialogs.fileDialogs()[1].confirmOverwrite);
    // The product name comes first, then one "n->value" line per problem; each line is followed by
    // an empty one, and lines end in CRLF.
    const QByteArray once = "Saltrune\r\n\r\n1->C:\\a.exe\r\n\r\n2->C:\\b.dll\r\n\r\n3->C:\\c.hlp\r\n\r\n";
    EXPECT_EQ(readBytes(file), once + once);
    // Three boxes: saved, the append question, and saved again.
    ASSERT_EQ(dialogs.boxes().size(), 3);
    EXPECT_EQ(dialogs.boxes()[0].text, "File has been saved at :" + file);
    EXPECT_EQ(dialogs.boxes()[1].text, file + " already exists.\r\n\r\nAdd the list to the end of it?");
    EXPECT_EQ(dialogs.boxes()[1].buttons, BoxButtons::YesNo);

    dialogs.clear();
    dialogs.queueFile(file);
    dialogs.queueAnswer(BoxAnswer::No);
    form.mnuFilePrintListofErrors->trigger();
    EXPECT_EQ(readBytes(file), once + once) << "No leaves the file as it was";
    // Only the question was shown, and nothing was saved.
    EXPECT_EQ(dialogs.boxes().size(), 1);

    dialogs.clear();
    // The folder does not exist, so the write fails and is reported.
    dialogs.queueFile(dir.path() + "/no such folder/List.doc");
    form.mnuFilePrintListofErrors->trigger();
    ASSERT_EQ(dialogs.boxes().size(), 1);
    EXPECT_TRUE(dialogs.boxes()[0].text.startsWith("The list was not saved.")) << dialogs.boxes()[0].text.toStdString();

    dialogs.clear();
    dialogs.queueFile(""); // cancelled
    form.mnuFilePrintListofErrors->trigger();
    EXPECT_TRUE(dialogs.boxes().isEmpty());
}

TEST_F(MainWindowTools, CompanionProgramStartsOrIsReportedMissing)
{
    // The companion program does not exist yet.
    form.mnuAInternetSystemCleaner->trigger();
    ASSERT_EQ(dialogs.boxes().size(), 1);
    // The message names the program in lower case.
    EXPECT_EQ(dialogs.boxes()[0].text, dir.path() + "/saltrune-netclean file not found.");

    // The file on disk has mixed letter case, yet the next trigger finds it, so the lookup ignores
    // letter case.
    const QString program = dir.path() + "/Saltrune-NetClean";
    const QString started = dir.path() + "/started";
    {
        QFile script(program);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\ntouch '" + QFile::encodeName(started) + "'\n");
    }
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    dialogs.clear();
    form.mnuAInternetSystemCleaner->trigger();
    EXPECT_TRUE(dialogs.boxes().isEmpty());
    // The program starts on its own, so this waits up to a minute for its mark.
    for (int i = 0; i < 1200 && !QFile::exists(started); ++i)
        QThread::msleep(50);
    EXPECT_TRUE(QFile::exists(started));
}

TEST_F(MainWindowTools, DormantToolsOpenFromTheirHiddenMenus)
{
    // These menus are hidden or disabled in the main window.
    EXPECT_FALSE(form.mnuFile->menuAction()->isVisible());
    EXPECT_FALSE(form.mnuAInternetSystemCleaner->isVisible());
    EXPECT_FALSE(form.mnuFileScanforProblems->isEnabled());
    form.mnuFile->menuAction()->setVisible(true);
    QStringList opened;
    // Four queued handlers answer the four modal dialogs in order; each notes the dialog's object
    // name and title and then rejects it.
    for (int i = 0; i < 4; ++i)
        dialogs.queueModal([&](QDialog &d) {
            opened << d.objectName() + ": " + d.windowTitle();
            return int(QDialog::Rejected);
        });
    form.MnuFileSpeedUpMyComputer->trigger();
    form.mnuFileSpeedUpMyInternet->trigger();
    form.mnuTOptionsAndSettings->trigger();
    form.mnuHelpAboutThisProgram->trigger();
    EXPECT_EQ(opened, QStringList({"frmBootingSpeed: Saltrune - Speed up your computer",
                                   "frmSpeedIntenetConnection: Saltrune - Speed up your internet.",
                                   "frmOptionsAndSettings: Options", "frmAbout: About - Saltrune v 1.25"}));
}

TEST_F(Tools, ChoosingAConnectionSavesWhichOneIsChosenAndTuningReportsFailure)
{
    const auto key = [this](const char *name) {
        return settings.getSetting("Saltrune", "frmSpeedIntenetConnection", name, "<none>");
    };
    const auto keys = [&] { return QStringList{key("DialUpInternetAccess"), key("CableInternetAccess"), key("DSL")}; };
    {
        // Two keys read True at once, so the form must pick one and rewrite all three keys to
        // match.
        settings.saveSetting("Saltrune", "frmSpeedIntenetConnection", "DialUpInternetAccess", "True");
        settings.saveSetting("Saltrune", "frmSpeedIntenetConnection", "CableInternetAccess", "True");
        frmSpeedIntenetConnection form(installation, settings, dir.path(), std::make_unique<UrlCache>("", ""));
        EXPECT_TRUE(form.optCableInternetAccess->isChecked()) << "the last key that reads True wins";
        EXPECT_EQ(keys(), QStringList({"False", "True", "False"})) << "the choice shown is the one saved";
        // Cable, then DSL, then Dial-Up: each choice says which one is chosen, the last one wins.
        form.optDSL->setChecked(true);
        EXPECT_EQ(keys(), QStringList({"False", "False", "True"}));
        form.optDialUpInternetAccess->setChecked(true);
        EXPECT_EQ(keys(), QStringList({"True", "False", "False"}));

        // The registry turns down the change with this reason.
        installation.registry.refusal = "Wine is running on the prefix.";
        form.cmdOptimize_Click();
        installation.registry.refusal.clear();
        // The save fails, and the fake registry gives "disk full" as the reason.
        installation.registry.failSave = true;
        form.cmdOptimize_Click();
        ASSERT_EQ(dialogs.boxes().size(), 2);
        EXPECT_EQ(dialogs.boxes()[0].text, "Nothing was changed.\r\n\r\nWine is running on the prefix.");
        EXPECT_EQ(dialogs.boxes()[1].text, "Nothing was changed.\r\n\r\ndisk full");
        // Neither attempt wrote any value.
        EXPECT_TRUE(installation.registry.saved.isEmpty());
        // After a failure the form stays usable for another try.
        EXPECT_TRUE(form.cmdOptimize->isEnabled());
        EXPECT_TRUE(form.cmdClose->isVisibleTo(&form));
        // LastTime is written only when the tuning succeeds.
        EXPECT_EQ(settings.getSetting("Saltrune", "Optimization", "LastTime", "<none>"), "<none>");

        installation.registry.failSave = false;
        form.cmdOptimize_Click();
        EXPECT_EQ(dialogs.boxes().last().text, "For the changes to take effect, you must restart your computer.");
        // A successful tuning saves four values.
        EXPECT_EQ(installation.registry.saved.size(), 4);
        // The general date text, as backups write it: "12/11/2026 3:04:05 PM".
        const QString lastTime = settings.getSetting("Saltrune", "Optimization", "LastTime");
        EXPECT_TRUE(
            QRegularExpression("^\\d{1,2}/\\d{1,2}/\\d{4}( \\d{1,2}:\\d{2}:\\d{2} [AP]M)?$").match(lastTime).hasMatch())
            << lastTime.toStdString();
    }
    // A new form after the first is gone shows the last choice saved.
    frmSpeedIntenetConnection again(installation, settings, dir.path(), std::make_unique<UrlCache>("", ""));
    EXPECT_TRUE(again.optDialUpInternetAccess->isChecked()) << "the choice made last";
}

// The manager is no scan: a scan cancelled earlier does not hide the entries of subkeys.
TEST_F(Tools, StartupListIgnoresACancelledScanAndListsOnlyDrivePaths)
{
    Registry machine;
    machine.openHiveFile(dir.path() + "/system.reg", HKEY_LOCAL_MACHINE);
    // The value has no drive path, so the list leaves it out.
    machine.createKeyAndSetValue(HKEY_LOCAL_MACHINE, kRunKeyPath, RegValue::fromString("Bare", "notepad.exe"));
    machine.createKeyAndSetValue(HKEY_LOCAL_MACHINE, kRunKeyPath + "\\A\\B",
                                 RegValue::fromString("Deep", "c:\\deep\\x.exe /q"));
    // The parked entry sits in subkey A of the Run section, with no prefix recorded.
    settings.registry().createKeyAndSetValue(SettingsStore::root(),
                                             SettingsStore::applicationKeyPath("Saltrune") + "\\Run\\A",
                                             RegValue::fromString("Parked", "C:\\p.exe"));
    // The global cancel flag is set only around the listing and reset straight after, so later
    // tests do not see it.
    blnCancelScan = true;
    const QList<StartupEntry> entries = listStartupEntries(machine, settings, dir.path() + "/prefix");
    blnCancelScan = false;
    // Two entries: the subkey value and the parked one; Bare is not among them.
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].subKey, "A\\B");
    // The drive letter's case is kept, and the /q argument is dropped from the listed path.
    EXPECT_EQ(entries[0].listed, "c:\\deep\\x.exe");
    EXPECT_TRUE(entries[0].ticked);
    EXPECT_EQ(entries[1].subKey, "A");
    EXPECT_TRUE(entries[1].parked);
    EXPECT_TRUE(entries[1].prefixUnrecorded) << "parked straight into section Run, as an earlier version did";
    EXPECT_FALSE(entries[1].ticked);
}

TEST_F(Tools, StartupListListsEachKeyOnceWhereverLinksLead)
{
    const QString hive = dir.path() + "/system.reg";
    // The hive's Run key holds link loops.
    ASSERT_TRUE(testsupport::writeBytes(hive, testsupport::runKeyWithLinkLoops()));
    Registry machine;
    machine.openHiveFile(hive, HKEY_LOCAL_MACHINE);
    QStringList listed;
    for (const StartupEntry &entry : listStartupEntries(machine, settings, dir.path() + "/prefix"))
        listed << entry.subKey + " " + entry.listed;
    // Truncating to 200 characters keeps a runaway list short in the failure output.
    EXPECT_EQ(listed.join('\n').left(200).toStdString(), "App C:\\gone\\app.exe\nApp\\Side C:\\gone\\other.exe");
}

TEST(CacheKeepList, CookieNamesKeysAndItems)
{
    // The name is the text after "Cookie:" up to the first dot, or up to the slash when there is
    // no dot.
    EXPECT_EQ(cookieName("Cookie:me@keep.example.org/"), "me@keep");
    EXPECT_EQ(cookieName("Cookie:me@localhost/"), "me@localhost");
    EXPECT_EQ(cookieName("http://keep.example.org/Cookie"), "");
    EXPECT_EQ(cookieName("cookie:me@keep.example.org/"), "") << "the prefix's letter case counts";
    // A cookie file path gives its file name without the [1].txt ending.
    EXPECT_EQ(keepListKey("C:\\users\\me\\Cookies\\me@keep[1].txt"), "me@keep");
    EXPECT_EQ(keepListKey("me@keep"), "me@keep");
    // A name that is not a cookie's gives no key.
    EXPECT_EQ(keepListKey("C:\\x\\a.txt"), "");
    // Items split at commas and line ends and are trimmed, and quotes keep a comma inside an item.
    // The blank line gives no item, while `""x` gives an empty one.
    EXPECT_EQ(keepListItems(" me@a , \"me@b, c\"\r\nme@d\n\n\"\"x"), QStringList({"me@a", "me@b, c", "me@d", ""}));
    // Letter case is ignored, and the empty key matches nothing.
    const QStringList keys{"", "ME@KEEP"};
    EXPECT_TRUE(keepsEntry("Cookie:me@keep.example.org/", keys));
    EXPECT_FALSE(keepsEntry("Cookie:me@drop.example.org/", keys));
    EXPECT_FALSE(keepsEntry("http://me@keep/", {"http://me@keep/"})) << "only cookies are ever kept";
}

// A cache whose walk or deletion fails is reported, never as cleared.
class ScriptedCache : public UrlCache
{
public:
    // Built with empty arguments; the overrides below decide every result.
    ScriptedCache() : UrlCache({}, {}) {}
    std::optional<QList<QByteArray>> urls(QString *error) override
    {
        // While listError is set, the listing fails with that text.
        if (!listError.isEmpty()) {
            *error = listError;
            return std::nullopt;
        }
        return entries;
    }
    // Records what it was asked to delete and returns one result per URL in order: 5 for a URL
    // containing "locked", 0 otherwise.
    QList<std::optional<quint32>> deleteEntries(const QList<QByteArray> &urls, QString *) override
    {
        deleted = urls;
        QList<std::optional<quint32>> results;
        for (const QByteArray &url : urls)
            results << (url.contains("locked") ? 5u : 0u);
        return results;
    }
    QString listError;
    QList<QByteArray> entries;
    QList<QByteArray> deleted;
};

TEST(CacheCleaner, DeletesAllButKeptCookiesAndReportsFailures)
{
    QTemporaryDir dir;
    const QString keep = dir.path() + "/DoNotDeleteCookie";
    ScriptedCache cache;
    cache.entries = {"http://a/", "Cookie:me@keep.example/", "Cookie:me@drop.example/", "http://locked/"};
    // The keep file does not exist yet.
    CacheReport report = GetCacheURLList(cache, keep);
    EXPECT_EQ(cache.deleted.size(), 4) << "no keep list: everything goes";
    EXPECT_FALSE(report.succeeded());
    // The failed entry is named together with its error code.
    EXPECT_TRUE(report.message().contains("http://locked/ (error 5)"));

    QFile list(keep);
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    // This line yields the key me@keep, which keeps the matching cookie.
    list.write("C:\\users\\me\\Cookies\\me@keep[1].txt\r\n");
    list.close();
    // The locked entry is dropped, so every deletion succeeds.
    cache.entries.removeLast();
    report = GetCacheURLList(cache, keep);
    EXPECT_EQ(cache.deleted, QList<QByteArray>({"http://a/", "Cookie:me@drop.example/"}));
    EXPECT_EQ(report.kept, 1);
    EXPECT_EQ(report.message(), "All Cache Files have been cleared sucessfully.");

    cache.listError = "Wine could not be started";
    report = GetCacheURLList(cache, keep);
    // A failed listing means nothing was cleared, and the message gives the reason.
    EXPECT_EQ(report.message(), "The cache was not cleared completely.\r\n\r\nWine could not be started");

    // The message is worked out from the report's fields, so a deleted count adds its sentence.
    report.deleted = 1;
    EXPECT_EQ(report.message(),
              "The cache was not cleared completely. 1 entry was deleted.\r\n\r\nWine could not be started");
}

} // namespace
