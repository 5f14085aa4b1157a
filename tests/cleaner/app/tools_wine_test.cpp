// Wine as the peer for the tools: Run entries added by `wine reg add` are parked and put back
// and `wine reg query` sees them exactly as before; the connection tuning is read back with
// `wine reg query`; the URL cache is filled through Wine's WinINet and cleared by the cleaner.
#include "../scan/wineprefix.h"
#include "cleaner/app/frmbootingspeed.h"
#include "cleaner/app/frmspeedintenetconnection.h"
#include "cleaner/app/ieclearcache.h"
#include "cleaner/app/prefixinstallation.h"
#include "cleaner/scan/wineprefixenvironment.h"
#include "platform/registry/settingsstore.h"
#include "platform/ui/scripteddialogs.h"

#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace app;
using namespace registry;
using namespace scan;

namespace {

// The Run key under HKLM; queries add "/s", so values in its subkeys such as Sub are read along
// with it.
const QString runKey = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// Each test works on its own copy of a fresh prefix, with the settings file and keep list in a
// temporary directory. The scripted dialogs record every message box the forms raise, so tests can
// count and read them.
class WineTools : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Skipping here stops the test body from running, so no test touches a missing prefix.
        if (!TestWinePrefix::wineAvailable())
            GTEST_SKIP() << "Wine is not installed";
        QString error;
        // A copy per test keeps the registry writes of one test from reaching the next.
        prefix = TestWinePrefix::copyOfFresh(&error);
        ASSERT_TRUE(prefix) << error.toStdString();
        // The settings file lives in the temporary directory, so anything stored in it goes away
        // with the test.
        settings.open(dir.path() + "/settings.reg");
    }

    // Output of a Windows program of the prefix; with settle, the wineserver has ended after it
    // (which also ends a session begun before).
    QString output(const QStringList &arguments, bool settle = true)
    {
        // The program gets up to 120 seconds. Carriage returns are removed so the output can be
        // compared with "\n"-joined text. Passing settle as false leaves a begun session running
        // across several calls.
        QProcess process;
        process.setProcessEnvironment(prefix->environment());
        process.start("wine", arguments);
        process.waitForFinished(120000);
        const QString text = QString::fromUtf8(process.readAllStandardOutput()).remove('\r');
        if (settle) {
            EXPECT_TRUE(prefix->settle()) << prefix->error().toStdString();
        }
        return text;
    }
    QString query(const QString &key) { return output({"reg", "query", key, "/s"}); }

    // EXPECT rather than ASSERT, because ASSERT macros return void and cannot be used in a
    // function that returns a value.
    std::unique_ptr<PrefixInstallation> openInstallation()
    {
        QString error;
        auto environment = WinePrefixEnvironment::open(prefix->path(), &error);
        EXPECT_TRUE(environment) << error.toStdString();
        return std::make_unique<PrefixInstallation>(std::move(environment));
    }

    QTemporaryDir dir;
    ui::ScriptedDialogs dialogs;
    SettingsStore settings;
    std::unique_ptr<TestWinePrefix> prefix;
};

// Sets every listed start-up row to the same state; Done then parks the unchecked rows and puts
// back the checked ones.
void tickAll(frmBootingSpeed &form, Qt::CheckState state)
{
    for (int i = 0; i < form.lvwWindowsStartupFiles->topLevelItemCount(); ++i)
        form.lvwWindowsStartupFiles->topLevelItem(i)->setCheckState(0, state);
}

TEST_F(WineTools, ParkingAndPuttingBackRunEntriesKeepsThemExactly)
{
    // A command of 317 characters, with an argument after "/".
    const QString longCommand = "C:\\Program Files\\Long\\" + QString(280, 'x') + ".exe /autostart";
    // One session for all the adds; settle ends it before the tool reads the prefix.
    ASSERT_TRUE(prefix->beginSession());
    // Bare has no drive path, so it never appears in the list; four rows are expected, not five.
    ASSERT_TRUE(prefix->regAdd(runKey, "Bare", "notepad.exe")) << prefix->error().toStdString();
    ASSERT_TRUE(prefix->regAdd(runKey, "WithArguments", "C:\\App\\app.exe /min, --tray"));
    // An expandable value whose type must survive parking and putting back.
    ASSERT_TRUE(prefix->regAdd(runKey, "Expandable", "C:\\Tools\\sync.exe %USERPROFILE%\\sync", "REG_EXPAND_SZ"));
    ASSERT_TRUE(prefix->regAdd(runKey, "Long", longCommand));
    ASSERT_TRUE(prefix->regAdd(runKey + "\\Sub", "WithArguments", "C:\\Sub\\helper.exe -x"));
    ASSERT_TRUE(prefix->settle()) << prefix->error().toStdString();
    // Kept to compare the whole query output after the entries are put back.
    const QString before = query(runKey);
    ASSERT_TRUE(before.contains(QString(280, 'x'))) << before.toStdString();

    auto installation = openInstallation();
    {
        frmBootingSpeed form(*installation, settings, dir.path());
        QStringList rows;
        for (int i = 0; i < form.lvwWindowsStartupFiles->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *row = form.lvwWindowsStartupFiles->topLevelItem(i);
            // Each row becomes "command | name" followed by "+" when checked or "-" when not.
            rows << row->text(0) + " | " + row->text(1) + (row->checkState(0) == Qt::Checked ? " +" : " -");
        }
        // Sorted so the check does not depend on the order the form lists rows.
        rows.sort();
        // Listed as the scan lists commands: cut at the first "," (else "/"); the data stay whole.
        EXPECT_EQ(rows.join('\n').toStdString(),
                  QStringList({"C:\\App\\app.exe /min | WithArguments +",
                               "C:\\Program Files\\Long\\" + QString(280, 'x') + ".exe | Long +",
                               "C:\\Sub\\helper.exe -x | Sub\\WithArguments +",
                               "C:\\Tools\\sync.exe %USERPROFILE%\\sync | Expandable +"})
                      .join('\n')
                      .toStdString());
        // Unchecking all four and pressing Done parks them; success raises no message box.
        tickAll(form, Qt::Unchecked);
        form.cmdDone_Click();
        EXPECT_EQ(form.result(), QDialog::Accepted);
    }
    EXPECT_TRUE(dialogs.boxes().isEmpty());
    const QString parked = query(runKey);
    // The loop below also covers the Sub entry, since its name contains "WithArguments".
    EXPECT_TRUE(parked.contains("Bare")) << "a command without a drive path is never touched";
    for (const char *gone : {"WithArguments", "Expandable", "Long"})
        EXPECT_FALSE(parked.contains(gone)) << gone << "\n" << parked.toStdString();

    // Reopened so the new form reads the prefix as the parking left it.
    installation = openInstallation();
    {
        frmBootingSpeed form(*installation, settings, dir.path());
        // Parked entries are listed again, now unchecked.
        ASSERT_EQ(form.lvwWindowsStartupFiles->topLevelItemCount(), 4);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(form.lvwWindowsStartupFiles->topLevelItem(i)->checkState(0), Qt::Unchecked);
        tickAll(form, Qt::Checked);
        form.cmdDone_Click();
    }
    EXPECT_TRUE(dialogs.boxes().isEmpty());
    // Identical output means the names, data, the REG_EXPAND_SZ type and the subkey all came back.
    EXPECT_EQ(query(runKey), before);
    // Putting every entry back leaves nothing stored under the application's Run key in the
    // settings.
    EXPECT_TRUE(settings.registry()
                    .values(SettingsStore::root(), SettingsStore::applicationKeyPath("Saltrune") + "\\Run")
                    .isEmpty());

    // While Wine runs on the prefix nothing is parked, and the user is told why.
    ASSERT_TRUE(prefix->beginSession());
    {
        // The same installation is used while a session runs, so Done must refuse rather than
        // write.
        frmBootingSpeed form(*installation, settings, dir.path());
        tickAll(form, Qt::Unchecked);
        form.cmdDone_Click();
        EXPECT_NE(form.result(), QDialog::Accepted);
    }
    ASSERT_EQ(dialogs.boxes().size(), 1);
    // The reason follows the first sentence after a blank line.
    EXPECT_TRUE(dialogs.boxes()[0].text.startsWith("The start-up programs were not changed.\r\n\r\n"));
    EXPECT_TRUE(dialogs.boxes()[0].text.contains("Wine")) << dialogs.boxes()[0].text.toStdString();
    // After the session ends, the Run entries are still exactly as they were before.
    ASSERT_TRUE(prefix->settle());
    EXPECT_EQ(query(runKey), before);
}

TEST_F(WineTools, TuningIsWrittenForCableAndForDialUp)
{
    // Cable writes go under VxD\MSTCP and Class\NetTrans, and dial-up writes under VxD\MSTCP and
    // Class\MSTCP, as the queries below show.
    const QString vxd = "HKLM\\SYSTEM\\CurrentControlSet\\Services\\VxD\\MSTCP";
    const QString classMstcp = "HKLM\\SYSTEM\\CurrentControlSet\\Services\\Class\\MSTCP";
    const QString netTrans = "HKLM\\SYSTEM\\CurrentControlSet\\Services\\Class\\NetTrans";
    auto installation = openInstallation();
    {
        // This test presses only the tuning button, never the cache button.
        frmSpeedIntenetConnection form(*installation, settings, dir.path(), std::make_unique<UrlCache>("", ""));
        form.optCableInternetAccess->setChecked(true);
        form.cmdOptimize_Click();
    }
    ASSERT_EQ(dialogs.boxes().size(), 1);
    EXPECT_EQ(dialogs.boxes()[0].text, "For the changes to take effect, you must restart your computer.");
    // The cable values: a 372300-byte receive window, with MSS 1460 and MTU 1500.
    const QString cable = query(vxd) + query(netTrans);
    EXPECT_TRUE(cable.contains("DefaultRcvWindow    REG_SZ    372300")) << cable.toStdString();
    EXPECT_TRUE(cable.contains("DefaultTTL    REG_SZ    128"));
    EXPECT_TRUE(cable.contains("MaxMSS    REG_SZ    1460"));
    EXPECT_TRUE(cable.contains("MaxMTU    REG_SZ    1500"));
    EXPECT_FALSE(query(classMstcp).contains("MaxMSS")) << "nothing under Class\\MSTCP for cable";

    dialogs.clear();
    {
        frmSpeedIntenetConnection form(*installation, settings, dir.path(), std::make_unique<UrlCache>("", ""));
        // The reopened form shows the last choice made, so the choice is kept between openings.
        EXPECT_TRUE(form.optCableInternetAccess->isChecked());
        form.optDialUpInternetAccess->setChecked(true);
        form.cmdOptimize_Click();
    }
    ASSERT_EQ(dialogs.boxes().size(), 1);
    EXPECT_EQ(dialogs.boxes()[0].text, "For the changes to take effect, you must restart your computer.");
    // The dial-up values: an 8192-byte receive window, with MSS 536 and MTU 576.
    const QString dialUp = query(vxd) + query(classMstcp);
    EXPECT_TRUE(dialUp.contains("DefaultRcvWindow    REG_SZ    8192")) << dialUp.toStdString();
    EXPECT_TRUE(dialUp.contains("DefaultTTL    REG_SZ    128"));
    EXPECT_TRUE(dialUp.contains("MaxMSS    REG_SZ    536"));
    EXPECT_TRUE(dialUp.contains("MaxMTU    REG_SZ    576"));

    // While Wine runs, nothing is written and no success is claimed.
    dialogs.clear();
    ASSERT_TRUE(prefix->beginSession());
    {
        frmSpeedIntenetConnection form(*installation, settings, dir.path(), std::make_unique<UrlCache>("", ""));
        form.optCableInternetAccess->setChecked(true);
        form.cmdOptimize_Click();
    }
    ASSERT_TRUE(prefix->settle());
    ASSERT_EQ(dialogs.boxes().size(), 1);
    EXPECT_TRUE(dialogs.boxes()[0].text.startsWith("Nothing was changed.")) << dialogs.boxes()[0].text.toStdString();
    // The dial-up window is still there, so the refused cable run wrote nothing.
    EXPECT_TRUE(query(vxd).contains("DefaultRcvWindow    REG_SZ    8192"));
}

TEST_F(WineTools, CacheCleanerKeepsOnlyTheCookieTheKeepListNames)
{
    // Both paths come from the build; an empty fill path or a missing helper means the
    // cross-compiled tools are absent.
    const QString fill = QStringLiteral(CACHEFILL_EXE), helper = QStringLiteral(CACHE_HELPER_EXE);
    if (fill.isEmpty() || !QFileInfo::exists(helper))
        GTEST_SKIP() << "the MinGW-w64 cross compiler is not installed";
    // An expiry far ahead makes both cookies persistent, so they are stored in the URL cache.
    const QString expires = "; expires=Sat, 01-Jan-2100 00:00:00 GMT";
    ASSERT_TRUE(prefix->beginSession());
    ASSERT_TRUE(prefix->wine({fill, "entry", "http://www.example.com/one.html"})) << prefix->error().toStdString();
    ASSERT_TRUE(prefix->wine({fill, "entry", "http://www.example.com/two.html"}));
    ASSERT_TRUE(prefix->wine({fill, "cookie", "http://keep.example.org/", "kept=1" + expires}));
    ASSERT_TRUE(prefix->wine({fill, "cookie", "http://drop.example.net/", "dropped=2" + expires}));
    ASSERT_TRUE(prefix->settle());

    // Copied into this process's environment so the helper started below gets the prefix's DLL
    // overrides.
    qputenv("WINEDLLOVERRIDES", prefix->environment().value("WINEDLLOVERRIDES").toUtf8());
    QString error;
    const auto urls = UrlCache(helper, prefix->path()).urls(&error);
    ASSERT_TRUE(urls) << error.toStdString();
    // Two page entries plus two cookies.
    ASSERT_EQ(urls->size(), 4);
    QString user;
    for (const QByteArray &url : *urls)
        if (url.endsWith("@keep.example.org/"))
            user = QString::fromUtf8(url.mid(7, url.indexOf('@') - 7));
    ASSERT_FALSE(user.isEmpty());
    {
        QFile keep(dir.path() + "/DoNotDeleteCookie");
        ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
        // A keep-list line has a first field and then a quoted path to a cookie file in the user's
        // Cookies folder; only the keep.example.org cookie's file is named here.
        keep.write(("someone@else,\"C:\\users\\" + user + "\\Cookies\\" + user + "@keep[1].txt\"\r\n").toUtf8());
    }

    auto installation = openInstallation();
    {
        frmSpeedIntenetConnection form(*installation, settings, dir.path(),
                                       std::make_unique<UrlCache>(helper, prefix->path()));
        form.cmdClearCache_Click();
        // The button is disabled after one use, until the form is opened again.
        EXPECT_FALSE(form.cmdClearCache->isEnabled()) << "once per opening";
    }
    ASSERT_TRUE(prefix->settle());
    ASSERT_EQ(dialogs.boxes().size(), 1);
    EXPECT_EQ(dialogs.boxes()[0].text, "All Cache Files have been cleared sucessfully.");

    // One Wine session for the checks, so none of them starts while the last one's ends.
    ASSERT_TRUE(prefix->beginSession()) << prefix->error().toStdString();
    // settle is false here, so all four checks run in the session begun just above.
    EXPECT_EQ(output({fill, "getcookie", "http://keep.example.org/"}, false), "kept=1\n");
    EXPECT_EQ(output({fill, "getcookie", "http://drop.example.net/"}, false), "none\n");
    EXPECT_EQ(output({fill, "has", "http://www.example.com/one.html"}, false), "no\n");
    EXPECT_EQ(output({fill, "has", "http://www.example.com/two.html"}, false), "no\n");
    ASSERT_TRUE(prefix->settle());
    // Only the named cookie remains in the cache; both pages and the other cookie are gone.
    const auto left = UrlCache(helper, prefix->path()).urls(&error);
    ASSERT_TRUE(left);
    EXPECT_EQ(*left, QList<QByteArray>{"Cookie:" + user.toUtf8() + "@keep.example.org/"});
}

} // namespace
