/*
 * Tests the proxy settings dialog, the FTP setup wizard and the rest of the upload step through
 * the program's real forms. Each test calls start() to build the forms, then works the widgets
 * directly. Where a modal dialog opens, a handler queued with dialogs.queueModal does the user's
 * part and returns the dialog's result, so handlers are nested the way the dialogs are. A restart
 * is DestroyForms() followed by start(), and the tests use it to check what the next start reads
 * back from album.cfg. The connection and upload tests run against local FTP daemons, and through
 * a local forward proxy where the proxy is being tested.
 */
#include "formfixture.h"
#include "ftpservers.h"
#include "smallalbum.h"

#include "album/publish/proxysettings.h"
#include "album/ui/mainmenu.h"
#include "album/ui/tfrmfirewall.h"
#include "album/ui/tfrmftp.h"
#include "album/ui/tfrmlog.h"
#include "album/ui/tfrmwizard.h"
#include "platform/ini/profile.h"
#include "tests/support/testfiles.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include <sys/stat.h>

using namespace albumui;
using namespace document;
using namespace ini;
using namespace ui;
using testsupport::readBytes;

namespace {

// Pumps the event loop in 20 ms slices until the condition holds or 60 seconds pass. It returns in
// either case and reports nothing, so a timeout only shows up in the caller's assertions that
// follow.
void waitFor(const std::function<bool()> &condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Creates the folder and any missing parents, then returns the path unchanged, so a member
// initializer can both make a folder and keep its name. A failed mkpath is not detected here.
QString madeFolder(const QString &path)
{
    QDir().mkpath(path);
    return path;
}

// The daemon of the upload tests and the forward proxy in front of it.
struct ServerBehindProxy
{
    // Members are built in declaration order: the temporary folder, then home inside it, then the
    // daemon serving home, then the proxy in its own folder. Moving a line would build a daemon or
    // proxy on a folder not yet made.
    QTemporaryDir work;
    QString home = madeFolder(work.path() + QStringLiteral("/home"));
    ftptest::Proftpd daemon{work.path(), home};
    ftptest::ProftpdForwardProxy proxy{madeFolder(work.path() + QStringLiteral("/proxy"))};
    // The daemon's own address as host:port, the form the user types in. Whether the proxy is used
    // is decided by the proxy settings, not by this address.
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(daemon.port()); }
};

// Adds the path from the main menu to Remote Settings and its proxy dialog. Each helper queues its
// handler before the action that opens the dialog, because the handler must be waiting when the
// dialog appears.
class PublishDialogs : public FormFixture
{
protected:
    // Path of album.cfg in the fixture's folder. folder is joined without a separator, so it
    // already ends in one.
    QString cfg() const { return folder + QStringLiteral("album.cfg"); }

    // Settings > File Upload Settings, "Proxy Settings..", what the user does
    // there; then Remote Settings is cancelled.
    void inProxyDialog(const std::function<void()> &inside)
    {
        // The proxy dialog's handler is queued from inside the Remote Settings handler, just
        // before btnFirewall is clicked, so it is ready when the click opens the proxy dialog. The
        // Cancel after that closes Remote Settings, leaving only what the proxy dialog itself
        // took.
        inRemoteSettings([&] {
            dialogs.queueModal([&](QDialog &) {
                inside();
                // The proxy dialog's result decides whether its values are taken, so the caller's
                // OK or Cancel inside settles the outcome.
                return frmFirewall->result();
            });
            frmFTP->btnFirewall->click();
            frmFTP->btnCancel->click();
        });
    }

    // Runs inside while Remote Settings is open. The handler's return value becomes that dialog's
    // result.
    void inRemoteSettings(const std::function<void()> &inside)
    {
        dialogs.queueModal([&](QDialog &) {
            inside();
            return frmFTP->result();
        });
        // Triggering the menu action opens Remote Settings, which runs the handler queued just
        // above.
        frmMain->Menu->FTPSettings1->trigger();
    }

    void fillProxy(const QString &name, const QString &port, const QString &password)
    {
        // The checkbox is clicked, not set, so its click handler runs and enables the proxy
        // fields. This assumes the box starts unchecked, because a second click would clear it.
        frmFirewall->cbFirewall->click();
        frmFirewall->edProxyName->setText(name);
        frmFirewall->edProxyPort->setText(port);
        frmFirewall->edProxyUser->setText(QStringLiteral("gate"));
        frmFirewall->edPassword->setText(password);
        frmFirewall->cbFirewallType->setEditText(QStringLiteral("Site"));
        frmFirewall->cbPassiveMode->setChecked(true);
    }
};

TEST_F(PublishDialogs, ProxySettingsGoThroughAlbumCfgAndComeBackAtTheNextStart)
{
    start();
    // The blank, @ and ~ show that the password survives its stored form and the round trip
    // through album.cfg unchanged.
    const QString password = QStringLiteral("p@ss wo~rd");
    inProxyDialog([&] {
        EXPECT_FALSE(frmFirewall->edProxyName->isEnabled());
        EXPECT_TRUE(frmFirewall->cbPassiveMode->isEnabled());
        fillProxy(QStringLiteral("gate.site.example"), QStringLiteral("2121"), password);
        EXPECT_TRUE(frmFirewall->edProxyName->isEnabled());
        EXPECT_EQ(frmFirewall->edPassword->echoMode(), QLineEdit::Password);
        frmFirewall->btnOK->click();
    });
    // No message box: valid values are taken without a word.
    EXPECT_TRUE(dialogs.boxes().isEmpty());
    EXPECT_TRUE(values->upload.ProxyEnabled);
    EXPECT_EQ(values->upload.ProxyPort, 2121);
    EXPECT_EQ(values->upload.ProxyPassword, password);

    // The seven keys in their order, the password in its stored form, the file private.
    const QByteArray bytes = readBytes(cfg());
    // Everything from the [Proxy] header on. The header line has no '=', so the key loop below
    // skips it.
    const QByteArray section = bytes.mid(bytes.indexOf("[Proxy]"));
    QStringList keys;
    for (const QByteArray &line : section.split('\n'))
        if (line.contains('='))
            keys << QString::fromUtf8(line.left(line.indexOf('=')));
    EXPECT_EQ(keys, (QStringList{"Enable Proxy", "Proxy Name", "Proxy Port", "Firewall Type", "Passive Mode",
                                 "Proxy User", "Proxy Password"}));
    // The password in clear appears nowhere in the file. The stored value is exactly what
    // ScramblePassword gives for it.
    EXPECT_FALSE(bytes.contains(password.toUtf8()));
    EXPECT_EQ(ProfileString(cfg(), "Proxy", "Proxy Password"), ScramblePassword(password));
    struct stat st
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(cfg()).constData(), &st), 0);
    // Only the owner can read and write the file, because it holds the proxy password.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // After the restart the values must come from album.cfg, because the forms that held them are
    // gone.
    DestroyForms();
    start();
    EXPECT_TRUE(values->upload.ProxyEnabled);
    EXPECT_EQ(values->upload.ProxyName, QStringLiteral("gate.site.example"));
    EXPECT_EQ(values->upload.FirewallType, QStringLiteral("Site"));
    EXPECT_TRUE(values->upload.ProxyPassiveMode);
    EXPECT_EQ(values->upload.ProxyPassword, password);
    inProxyDialog([&] {
        EXPECT_EQ(frmFirewall->edPassword->text(), password);
        EXPECT_EQ(frmFirewall->edProxyPort->text(), QStringLiteral("2121"));
        EXPECT_EQ(frmFirewall->cbFirewallType->currentText(), QStringLiteral("Site"));
        // Cancel takes nothing.
        frmFirewall->edProxyName->setText(QStringLiteral("other.site.example"));
        frmFirewall->btnCancel->click();
    });
    EXPECT_EQ(values->upload.ProxyName, QStringLiteral("gate.site.example"));
}

TEST_F(PublishDialogs, BadProxyPortLeavesAlbumCfgAndTheSettingsAlone)
{
    // A hand-written album.cfg with CRLF line ends and an unrelated section. After each refused
    // port the file must be byte for byte this.
    const QByteArray before = "[Catalog]\r\nTop=10\r\n\r\n[Proxy]\r\nEnable Proxy=0\r\nProxy Name=old.example\r\n";
    QFile f(cfg());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(before);
    f.close();
    start();
    // A non-number, a number above 65535, zero and an empty field. Each must give the same
    // message.
    for (const char *port : {"21x", "70000", "0", ""}) {
        // Clears the recorded boxes so each port is counted alone.
        dialogs.clear();
        inProxyDialog([&] {
            fillProxy(QStringLiteral("new.example"), QString::fromLatin1(port), QStringLiteral("pw"));
            frmFirewall->btnOK->click();
            // A refused OK leaves the dialog open with no result, so Cancel is needed to close it.
            EXPECT_EQ(frmFirewall->result(), QDialog::Rejected);
            frmFirewall->btnCancel->click();
        });
        ASSERT_EQ(dialogs.boxes().size(), 1) << port;
        EXPECT_EQ(dialogs.boxes()[0].text, QLatin1String(publish::BadProxyPortText));
        EXPECT_EQ(readBytes(cfg()), before) << port;
        // The old values stay in memory too, not just in the file.
        EXPECT_EQ(values->upload.ProxyName, QStringLiteral("old.example"));
        EXPECT_FALSE(values->upload.ProxyEnabled);
    }
}

// A port outside 1..65535 in album.cfg (written by hand, or elsewhere) is refused as the program
// starts: a warning says so and the default 21 is used, never the number modulo 65536.
TEST_F(PublishDialogs, ProxyPortOutOfRangeInAlbumCfgIsRefusedAtStart)
{
    // 70000 and 65536 would wrap modulo 65536 to 4464 and 0. 0x10015 is 65536 + 21, so a wrapped
    // read would silently give 21; only the warning tells it apart from the default. 2121 is the
    // valid control, which must give no box.
    for (const char *port : {"70000", "65536", "0", "-21", "0x10015", "21x", "2121"}) {
        SCOPED_TRACE(port);
        QFile f(cfg());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Truncate replaces the whole file each round. The port is the last key.
        f.write(QByteArray("[Proxy]\r\nEnable Proxy=1\r\nProxy Name=gate.example\r\nProxy Port=") + port + "\r\n");
        f.close();
        // Clears boxes left from the previous round, so each case sees only its own warning.
        dialogs.clear();
        startAndShow();
        if (QByteArray(port) == "2121") {
            EXPECT_EQ(values->upload.ProxyPort, 2121);
            EXPECT_TRUE(dialogs.boxes().isEmpty());
        } else {
            EXPECT_EQ(values->upload.ProxyPort, 21);
            ASSERT_EQ(dialogs.boxes().size(), 1);
            EXPECT_EQ(dialogs.boxes()[0].kind, BoxKind::Warning);
            EXPECT_TRUE(dialogs.boxes()[0].text.startsWith(
                QStringLiteral("The proxy port \"%1\" in %2 is not a whole number from 1 to 65535")
                    .arg(QLatin1String(port), cfg())));
        }
        // Destroys the forms so that the next round's start reads the rewritten file.
        DestroyForms();
    }
}

// album.cfg's reader drops blanks at the ends of a value and a pair of quotes around it: a proxy
// name, firewall user id or firewall type that would change so is refused, and nothing is written.
TEST_F(PublishDialogs, ProxyTextsThatAlbumCfgWouldChangeAreRefused)
{
    start();
    // Each case pairs a field getter with a value that has blanks or quotes at one end. The
    // captureless lambdas convert to plain function pointers. Each getter is only called inside
    // the dialog, so it reads the frmFirewall of that moment.
    const struct
    {
        QLineEdit *(*field)();
        const char *text;
    } cases[] = {
        {[] { return frmFirewall->edProxyName; }, " gate.example"},
        {[] { return frmFirewall->edProxyName; }, "gate.example "},
        {[] { return frmFirewall->edProxyName; }, "\"gate.example\""},
        {[] { return frmFirewall->edProxyUser; }, "'gate'"},
        {[] { return frmFirewall->edProxyUser; }, "gate\t"},
        {[] { return frmFirewall->cbFirewallType->lineEdit(); }, " Site"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        dialogs.clear();
        inProxyDialog([&] {
            fillProxy(QStringLiteral("gate.example"), QStringLiteral("2121"), QStringLiteral("pw"));
            // Only one field is overridden after fillProxy, so any refusal comes from that field
            // alone.
            c.field()->setText(QLatin1String(c.text));
            frmFirewall->btnOK->click();
            EXPECT_EQ(frmFirewall->result(), QDialog::Rejected);
            frmFirewall->btnCancel->click();
        });
        ASSERT_EQ(dialogs.boxes().size(), 1);
        EXPECT_TRUE(dialogs.boxes()[0].text.contains(QStringLiteral("would not keep it as it is")));
        // album.cfg did not exist before this test, and a refused OK must not create it.
        EXPECT_FALSE(QFile::exists(cfg()));
        // The in-memory proxy state is also untouched by the refusal.
        EXPECT_FALSE(values->upload.ProxyEnabled);
    }

    // Quotes and blanks inside, and a quote at one end only, are kept exactly.
    inProxyDialog([&] {
        fillProxy(QStringLiteral("gate.example"), QStringLiteral("2121"), QStringLiteral("pw"));
        frmFirewall->edProxyUser->setText(QStringLiteral("o'brien \"gate"));
        frmFirewall->btnOK->click();
    });
    // A restart reads the user id back from album.cfg, showing that it was stored exactly as
    // typed.
    DestroyForms();
    start();
    EXPECT_EQ(values->upload.ProxyUser, QStringLiteral("o'brien \"gate"));
}

// The wizard

class Wizard : public PublishDialogs
{
protected:
    // Index of the wizard's current page. In these tests 0 is the address page, 1 the login page
    // and 2 the last page.
    int page() const { return frmWizard->PageControl1->currentIndex(); }
    // Text of the most recent message box, or an empty string when there has been none.
    QString lastBox() const { return dialogs.boxes().isEmpty() ? QString() : dialogs.boxes().last().text; }

    // Clicks Connect and checks that the label shows the in-progress text at once. Then waits up
    // to 60 seconds for the test to end and returns the label's final text.
    QString testConnection()
    {
        frmWizard->btnConnect->click();
        EXPECT_EQ(frmWizard->lblConnect->text(), QStringLiteral("Connecting..."));
        waitFor([] { return !frmWizard->isTesting(); });
        return frmWizard->lblConnect->text();
    }

    // Fills the wizard's address and login fields. The user name is always the test account's;
    // only the password varies between calls.
    void login(const QString &host, const QString &password)
    {
        frmWizard->edWizardFTP->setText(host);
        frmWizard->edFTPUser->setText(ftptest::Account().user);
        frmWizard->edFTPPass->setText(password);
    }
};

TEST_F(Wizard, EachPageRefusesItsMissingFieldAndTheButtonsFollowThePage)
{
    start();
    // Open shows the wizard on its first page, where Back is hidden.
    frmWizard->Open();
    EXPECT_TRUE(frmWizard->btnPrev->isHidden());
    frmWizard->btnNext->click();
    EXPECT_EQ(lastBox(), QStringLiteral("You must enter an FTP address"));
    EXPECT_EQ(dialogs.boxes().last().kind, ui::BoxKind::Error);
    EXPECT_EQ(page(), 0);
    frmWizard->edWizardFTP->setText(QStringLiteral("ftp.site.example"));
    frmWizard->btnNext->click();
    EXPECT_EQ(page(), 1);
    EXPECT_FALSE(frmWizard->btnPrev->isHidden());
    frmWizard->btnNext->click();
    EXPECT_EQ(lastBox(), QStringLiteral("You must enter a user name"));
    frmWizard->edFTPUser->setText(QStringLiteral("alice"));
    // With no password yet, Connect stays disabled.
    EXPECT_FALSE(frmWizard->btnConnect->isEnabled());
    frmWizard->btnNext->click();
    EXPECT_EQ(lastBox(), QStringLiteral("You must enter a password"));
    EXPECT_EQ(page(), 1);
    // A single blank counts as a password and enables Connect.
    frmWizard->edFTPPass->setText(QStringLiteral(" "));
    EXPECT_TRUE(frmWizard->btnConnect->isEnabled());
    frmWizard->btnNext->click();
    EXPECT_EQ(page(), 2);
    EXPECT_EQ(frmWizard->btnNext->text(), QStringLiteral("Finish"));
    frmWizard->btnPrev->click();
    EXPECT_EQ(frmWizard->btnNext->text(), QStringLiteral("Next ==>"));
    // Three boxes, one for each missing field; the valid steps raised none.
    EXPECT_EQ(dialogs.boxes().size(), 3);
}

// Each case gives the text, the keepRoot, stripTrailing and addLeading flags, and the expected
// result. For example, "ftp.site.example\\pub\\" with stripTrailing gives "ftp.site.example/pub",
// and "www//" loses just one slash to give "www/". "/" and "" become "/" with keepRoot and ""
// without it.
TEST(WizardFixDir, Table)
{
    struct Case
    {
        const char *text;
        bool keepRoot, stripTrailing, addLeading;
        const char *result;
    };
    for (const Case &c :
         {Case{"/", true, true, false, "/"}, Case{"", true, true, false, "/"}, Case{"", false, true, true, ""},
          Case{"ftp.site.example/", true, true, false, "ftp.site.example"},
          Case{"ftp.site.example\\pub\\", true, true, false, "ftp.site.example/pub"},
          Case{"web\\docs", false, false, true, "/web/docs"}, Case{"/", false, true, false, ""},
          Case{"www//", true, true, false, "www/"}})
        EXPECT_EQ(TfrmWizard::FixDir(QString::fromLatin1(c.text), c.keepRoot, c.stripTrailing, c.addLeading),
                  QString::fromLatin1(c.result))
            << c.text;
}

TEST_F(Wizard, PresetsNameInventedProvidersInTheirColumns)
{
    start();
    for (QListWidget *list : {frmWizard->lbFTP, frmWizard->lbWeb}) {
        // Each list holds 20 presets followed by three blank items.
        ASSERT_EQ(list->count(), 23);
        for (int i = 0; i < 20; ++i) {
            const QString item = list->item(i)->text();
            // Columns 0 to 13 name the provider, "- " sits at 14 and the address starts at 16.
            EXPECT_FALSE(item.left(14).trimmed().isEmpty()) << item.toStdString();
            EXPECT_EQ(item.mid(14, 2), QStringLiteral("- ")) << item.toStdString();
            const QString host = item.mid(16).section(QLatin1Char('/'), list == frmWizard->lbWeb ? 2 : 0,
                                                      list == frmWizard->lbWeb ? 2 : 0);
            EXPECT_TRUE(host.endsWith(QLatin1String(".example"))) << item.toStdString();
            if (list == frmWizard->lbWeb) {
                EXPECT_TRUE(item.mid(16).startsWith(QLatin1String("http://"))) << item.toStdString();
            }
        }
        for (int i = 20; i < 23; ++i)
            EXPECT_EQ(list->item(i)->text(), QStringLiteral(" "));
    }
    // Choosing preset 2 fills the FTP address with its text from column 16, moves the web list to
    // the same row and fills the web address the same way.
    frmWizard->lbFTPClick(2);
    EXPECT_EQ(frmWizard->edWizardFTP->text(), frmWizard->lbFTP->item(2)->text().mid(16));
    EXPECT_EQ(frmWizard->lbWeb->currentRow(), 2);
    EXPECT_EQ(frmWizard->edWizardWWW->text(), frmWizard->lbWeb->item(2)->text().mid(16));
    frmWizard->lbFTP->setCurrentRow(2);
    // Typing in the address field clears the preset selection.
    QTest::keyClick(frmWizard->edWizardFTP, Qt::Key_X);
    EXPECT_TRUE(frmWizard->lbFTP->selectedItems().isEmpty());
    // Row 21 is a blank item, so the address keeps the typed x.
    frmWizard->lbFTPClick(21); // a blank item does nothing
    EXPECT_TRUE(frmWizard->edWizardFTP->text().endsWith(QLatin1Char('x')));
}

TEST_F(Wizard, FinishFillsRemoteSettingsButNotTheCurrentProfile)
{
    start();
    // The profile's host before the wizard runs. Neither Finish nor the final Cancel may change
    // it.
    const QString host = values->upload.FTPHost;
    inRemoteSettings([&] {
        dialogs.queueModal([&](QDialog &) {
            EXPECT_EQ(page(), 0);
            // The trailing backslash must not reach Remote Settings.
            frmWizard->edWizardFTP->setText(QStringLiteral("ftp.site.example\\"));
            frmWizard->btnNext->click();
            frmWizard->edFTPUser->setText(QStringLiteral("alice"));
            frmWizard->edFTPPass->setText(QStringLiteral("pw"));
            // An empty FTP folder stays empty in Remote Settings. The empty web address cleared
            // below becomes "/".
            frmWizard->edWizardFTPDir->clear();
            frmWizard->btnNext->click();
            frmWizard->edWizardWWW->clear();
            frmWizard->edWizardHomeDir->setText(QStringLiteral("~alice"));
            frmWizard->btnNext->click();
            return frmWizard->result();
        });
        // The Wizard button opens the wizard modally inside Remote Settings, which runs the
        // handler queued just above.
        frmFTP->btnWizard->click();
        EXPECT_EQ(frmFTP->edFTP->text(), QStringLiteral("ftp.site.example"));
        EXPECT_EQ(frmFTP->edUser->text(), QStringLiteral("alice"));
        EXPECT_EQ(frmFTP->edPassword->text(), QStringLiteral("pw"));
        EXPECT_EQ(frmFTP->edWWW->text(), QStringLiteral("/"));
        EXPECT_EQ(frmFTP->edHTTPHomeDirectory->text(), QStringLiteral("~alice"));
        EXPECT_EQ(frmFTP->edFTPHomeDirectory->text(), QString());
        // Finish fills the Remote Settings fields only; the current values change only if that
        // dialog's OK is pressed.
        EXPECT_EQ(values->upload.FTPHost, host);
        frmFTP->btnCancel->click();
    });
    // Both dialogs opened modally, Remote Settings first.
    EXPECT_EQ(dialogs.modalDialogs(), (QStringList{"frmFTP", "frmWizard"}));
    EXPECT_EQ(values->upload.FTPHost, host);
    EXPECT_EQ(values->upload.FTPUser, QString());
}

TEST_F(Wizard, ConnectionTestAgainstTheLocalDaemon)
{
    start();
    QTemporaryDir work;
    const QString home = work.path() + QStringLiteral("/home");
    QDir().mkpath(home);
    ftptest::Proftpd daemon(work.path(), home);
    // The daemon listens on a free local port, given as host:port.
    const QString host = QStringLiteral("127.0.0.1:%1").arg(daemon.port());

    login(host, ftptest::Account().password);
    EXPECT_EQ(testConnection(), QStringLiteral("Connection OK"));
    login(host, QStringLiteral("wrong-password"));
    const QString refused = testConnection();
    // 530 is the FTP reply for a refused login, and the label passes it on after the address.
    EXPECT_TRUE(refused.startsWith(QStringLiteral("Could not connect to ") + host + QStringLiteral(" -- 530")))
        << refused.toStdString();
    // The refusal text does not echo the password typed.
    EXPECT_FALSE(refused.contains(QLatin1String("wrong-password")));
    EXPECT_TRUE(frmWizard->btnConnect->isEnabled());
    // A failed test is shown on the label only, with no message box.
    EXPECT_TRUE(dialogs.boxes().isEmpty());
}

TEST_F(Wizard, ConnectionTestGoesThroughTheProxyOfTheProxySettings)
{
    start();
    ServerBehindProxy peers;
    publish::TakeProxySettings(
        {true, QStringLiteral("127.0.0.1"), peers.proxy.port(), QStringLiteral("User"), true, {}, {}}, values->upload);
    login(peers.host(), ftptest::Account().password);
    // On failure, the proxy's output is printed to show where the session stopped.
    EXPECT_EQ(testConnection(), QStringLiteral("Connection OK")) << peers.proxy.output().toStdString();
    login(peers.host(), QStringLiteral("wrong-password"));
    // Through the proxy, the failure names the proxy host, not the daemon's address.
    EXPECT_TRUE(testConnection().startsWith(QStringLiteral("Could not connect to 127.0.0.1 -- ")));
}

TEST_F(Wizard, ClosingTheWizardEndsATestThatHangs)
{
    start();
    // A server that accepts the connection and never says a word.
    ftptest::ScriptedServer silent([](ftptest::ScriptedSession &session) { session.waitForStop(); });
    login(QStringLiteral("127.0.0.1:%1").arg(silent.port()), QStringLiteral("pw"));
    frmWizard->btnConnect->click();
    // Connect starts the test and disables itself until the test ends.
    EXPECT_TRUE(frmWizard->isTesting());
    EXPECT_FALSE(frmWizard->btnConnect->isEnabled());
    // Closing the wizard ends the hung test at once. The label reverts and stays so after pending
    // events run, so no late result of the test writes over it.
    frmWizard->reject();
    EXPECT_FALSE(frmWizard->isTesting());
    EXPECT_EQ(frmWizard->lblConnect->text(), QStringLiteral("Not connected"));
    QCoreApplication::processEvents();
    EXPECT_EQ(frmWizard->lblConnect->text(), QStringLiteral("Not connected"));
}

// The rest of step 5

TEST_F(PublishDialogs, ViewAlbumOpensTheAlbumsAddressAsOneUrl)
{
    start();
    // tsFive is the upload step's page.
    UploadPage *page = frmMain->tsFive;
    // With no web address, a box asks for one and no URL is opened.
    values->upload.WebAddress.clear();
    page->btnRemote->click();
    ASSERT_EQ(dialogs.boxes().size(), 1);
    EXPECT_EQ(dialogs.boxes()[0].text,
              QStringLiteral("You must first define your Web Server Address in your FTP profile"));
    EXPECT_TRUE(dialogs.openedUrls().isEmpty());

    values->upload.WebAddress = QStringLiteral("myhttpserver.example/");
    values->upload.HTTPHomeDirectory = QStringLiteral("~user");
    values->generated.IndexPageName = folder + QStringLiteral("Projects/index.htm");
    page->btnRemote->click();
    ASSERT_EQ(dialogs.openedUrls().size(), 1);
    EXPECT_EQ(dialogs.openedUrls()[0].toString(),
              QStringLiteral("http://myhttpserver.example/~user/MyAlbum/index.htm"));
    EXPECT_EQ(values->upload.WebAddress, QStringLiteral("myhttpserver.example"));

    // Only web addresses open; a browser that cannot start is said.
    dialogs.clear();
    // A file: address gives a box instead of being opened.
    values->upload.WebAddress = QStringLiteral("file:///etc");
    page->btnRemote->click();
    EXPECT_TRUE(dialogs.openedUrls().isEmpty());
    EXPECT_EQ(dialogs.boxes().size(), 1);
    // From here on, opening a URL reports failure, so the second box names the URL, with its https
    // scheme kept.
    dialogs.setOpenUrlResult(false);
    values->upload.WebAddress = QStringLiteral("https://www.site.example");
    page->btnRemote->click();
    ASSERT_EQ(dialogs.boxes().size(), 2);
    EXPECT_TRUE(dialogs.boxes()[1].text.endsWith(QLatin1String("https://www.site.example/~user/MyAlbum/index.htm")));
}

TEST_F(PublishDialogs, UploadFolderRefusesBlanksAndBackslashesAndTheLocationFollows)
{
    start();
    values->upload.FTPHost = QStringLiteral("ftp.site.example");
    values->upload.FTPHomeDirectory = QStringLiteral("/public_html");
    UploadPage *page = frmMain->tsFive;
    page->edUploadDirectory->clear();
    // Typed key by key so the field's filtering acts on each character: the blank and the
    // backslash are dropped.
    QTest::keyClicks(page->edUploadDirectory, QStringLiteral("My Trip\\2026"));
    EXPECT_EQ(page->edUploadDirectory->text(), QStringLiteral("MyTrip2026"));
    // The label joins the host, the FTP home directory and the upload folder, with the parts in
    // between shown as "  ...  ".
    EXPECT_EQ(page->lblUploadDirectory->text(), QStringLiteral("ftp.site.example/public_html/  ...  /MyTrip2026"));
}

TEST_F(PublishDialogs, ReportHelpAndConsoleButtons)
{
    start();
    values->upload.FTPHost = QStringLiteral("ftp.site.example");
    values->upload.FTPPassword = QStringLiteral("profile-secret");
    values->upload.ProxyPassword = QStringLiteral("proxy-secret");
    UploadPage *page = frmMain->tsFive;
    // The report button enables View Log, and both open frmLog modally, as the two recorded names
    // show.
    page->btnLog->click();
    EXPECT_TRUE(frmMain->Menu->ViewLog1->isEnabled());
    frmMain->Menu->ViewLog1->trigger();
    EXPECT_EQ(dialogs.modalDialogs(), (QStringList{"frmLog", "frmLog"}));
    const QString report = frmLog->Memo1->toPlainText();
    EXPECT_TRUE(report.startsWith(QLatin1String("------------------------OVERVIEW-------------------------\n")));
    EXPECT_TRUE(report.contains(QLatin1String("\nFTP Server Address           : ftp.site.example\n")));
    EXPECT_TRUE(report.contains(QLatin1String("\nPhoto Album Name             : No Photo Album Defined\n")));
    // Neither the profile password nor the proxy password appears in the report.
    EXPECT_FALSE(report.contains(QLatin1String("secret")));

    page->btnFTPHelp->click();
    ASSERT_EQ(dialogs.helpRequests().size(), 1);
    // The help button asks for the upload topic.
    EXPECT_EQ(dialogs.helpRequests()[0].topic, QStringLiteral("Uploading_Files"));

    // The console button toggles, and its text names the next action.
    page->btnShowFTPWindow->click();
    EXPECT_EQ(page->btnShowFTPWindow->text(), QStringLiteral("Hide FTP Window"));
    page->btnShowFTPWindow->click();
    EXPECT_EQ(page->btnShowFTPWindow->text(), QStringLiteral("Show FTP Window"));
}

TEST_F(PublishDialogs, UploadGoesThroughTheProxySetInTheDialog)
{
    start();
    ServerBehindProxy peers;
    // Points the proxy at the local forward proxy with no user and no password, of type User. OK
    // stores it into the upload values.
    inProxyDialog([&] {
        fillProxy(QStringLiteral("127.0.0.1"), QString::number(peers.proxy.port()), QString());
        frmFirewall->edProxyUser->clear();
        frmFirewall->cbFirewallType->setEditText(QStringLiteral("User"));
        frmFirewall->btnOK->click();
    });

    // The album of the upload tests; the proxy and the login as the window gives them.
    UploadPage *page = frmMain->tsFive;
    // The album is built in peers' work folder and addressed to the daemon.
    const publish::UploadSettings album = smallAlbum(peers.work.path() + QStringLiteral("/out/"), peers.host());
    // Wraps the page's own settings maker. Files and login come from the prepared album, and the
    // proxy comes from what the window built out of the dialog's values.
    page->makeUploadSettings = [window = page->makeUploadSettings, album] {
        publish::UploadSettings s = album;
        s.Proxy = window().Proxy;
        return s;
    };
    bool finished = false;
    // Set by the page's finished signal; the wait below polls it.
    QObject::connect(page, &UploadPage::uploadFinished, frmMain, [&finished] { finished = true; });
    page->btnFTP->click();
    waitFor([&] { return finished; });
    const QString console = page->Memo->toPlainText();
    EXPECT_TRUE(console.contains(QStringLiteral("Setting Proxy Host : 127.0.0.1\n")));
    // The type "User" from the dialog appears on the console as "User Site".
    EXPECT_TRUE(console.contains(QStringLiteral("Setting Proxy Type : User Site\n")));
    EXPECT_EQ(page->lblFTPStatus->text(), QStringLiteral("FTP finished.")) << console.toStdString();
    // The photo reached the daemon's home, so the proxy passed the data through. On failure the
    // proxy's output is printed.
    EXPECT_TRUE(QFile::exists(peers.home + QStringLiteral("/MyAlbum/big.jpg"))) << peers.proxy.output().toStdString();
}

} // namespace
