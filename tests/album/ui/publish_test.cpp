/*
 * Tests the Remote Settings dialog and the upload step through the program's real forms.
 * RemoteSettings fills the dialog inside a queued modal handler, saves or loads profiles, and
 * restarts the forms to check what the next start reads; machine holds stored machine values such
 * as LastProfile. UploadStep replaces the page's settings maker with a prepared album, clicks
 * Upload and waits for uploadFinished. It can act once a given line reaches the console, which is
 * how the cancel tests break into a running transfer. The daemons run locally on free ports.
 */
#include "formfixture.h"
#include "ftpservers.h"
#include "smallalbum.h"

#include "album/publish/ftpprofile.h"
#include "album/ui/mainmenu.h"
#include "album/ui/steppagecontrol.h"
#include "album/ui/tfrmftp.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QWindow>

#include <sys/stat.h>

using namespace albumui;

namespace {

class RemoteSettings : public FormFixture
{
protected:
    // Fills every profile field of the open dialog except the web home directory, which is
    // cleared.
    void fill(const QString &host, const QString &password)
    {
        frmFTP->edFTP->setText(host);
        frmFTP->edUser->setText(QStringLiteral("alice"));
        frmFTP->edPassword->setText(password);
        frmFTP->edFTPHomeDirectory->setText(QStringLiteral("/public_html"));
        frmFTP->edWWW->setText(QStringLiteral("www.site.example"));
        frmFTP->edHTTPHomeDirectory->clear();
    }

    // Settings > File Upload Settings, with what the user does in the dialog.
    void openSettings(const std::function<void()> &inside)
    {
        // Queued before the menu action, so it runs when Remote Settings opens. Its return value
        // is that dialog's result.
        dialogs.queueModal([&](QDialog &) {
            inside();
            return frmFTP->result();
        });
        frmMain->Menu->FTPSettings1->trigger();
    }

    // Rebuilds the forms so the values come from what was stored, not from memory.
    void restart()
    {
        DestroyForms();
        start();
    }
};

TEST_F(RemoteSettings, SavedProfileStaysCurrentAfterARestart)
{
    start();
    // Before anything is saved, the starting profile already gives a current host.
    EXPECT_TRUE(values->FTPHost.endsWith(QLatin1String(".example")));
    EXPECT_EQ(frmFTP->edPassword->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(frmFTP->btnFirewall->isEnabled());
    EXPECT_TRUE(frmFTP->btnWizard->isEnabled());

    const QString profile = folder + QStringLiteral("profiles/site.prf");
    // The file name the save dialog will answer with.
    dialogs.queueFile(profile);
    openSettings([&] {
        fill(QStringLiteral("ftp.site.example"), QStringLiteral("pw"));
        frmFTP->btnSave->click();
        EXPECT_EQ(frmFTP->windowTitle(), QStringLiteral("Remote Settings - Profile [site.prf]"));
        frmFTP->btnOK->click();
    });
    struct stat st
    {
    };
    // A saved profile is created readable and writable by its owner only.
    ASSERT_EQ(::stat(QFile::encodeName(profile).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Only the file name is stored, because the profile is in the profiles folder.
    EXPECT_EQ(machine.values.value(QStringLiteral("LastProfile")), QStringLiteral("site.prf"));
    // Host ftp.site.example and FTP home /public_html give this location for the MyAlbum folder.
    EXPECT_EQ(frmMain->tsFive->lblUploadDirectory->text(), QStringLiteral("ftp.site.example/public_html/.../MyAlbum"));

    // A host changed with OK alone lasts until the program ends.
    openSettings([&] {
        frmFTP->edFTP->setText(QStringLiteral("other.site.example"));
        frmFTP->btnOK->click();
    });
    // OK alone changed the current host. The restart rereads site.prf, so the saved host returns.
    EXPECT_EQ(values->FTPHost, QStringLiteral("other.site.example"));
    restart();
    EXPECT_EQ(values->ProfileName, QStringLiteral("site.prf"));
    EXPECT_EQ(values->FTPHost, QStringLiteral("ftp.site.example"));
    EXPECT_EQ(values->FTPPassword, QStringLiteral("pw"));
}

TEST_F(RemoteSettings, ProfileOutsideTheFolderIsRememberedByItsFullPath)
{
    start();
    const QString elsewhere = folder + QStringLiteral("elsewhere/mine.prf");
    QDir().mkpath(folder + QStringLiteral("elsewhere"));
    // Written directly, not through the dialog: host, user, password and FTP home "/", with two
    // empty fields.
    publish::WriteProfileFile(elsewhere, {QStringLiteral("ftp.mine.example"),
                                          QStringLiteral("bob"),
                                          QStringLiteral("secret"),
                                          QStringLiteral("/"),
                                          {},
                                          {}});
    dialogs.queueFile(elsewhere);
    openSettings([&] {
        frmFTP->btnLoad->click();
        EXPECT_EQ(frmFTP->edFTP->text(), QStringLiteral("ftp.mine.example"));
        frmFTP->btnOK->click();
    });
    // Outside the profiles folder, LastProfile holds the full path.
    EXPECT_EQ(machine.values.value(QStringLiteral("LastProfile")), elsewhere);
    restart();
    EXPECT_EQ(values->FTPHost, QStringLiteral("ftp.mine.example"));
    EXPECT_EQ(values->FTPUser, QStringLiteral("bob"));
}

// OK stores the profile as the one of the next start; when that cannot be stored it says so, as
// the JPEG dialog does, and the profile is still used now.
TEST_F(RemoteSettings, AFailedWriteOfTheLastProfileIsReported)
{
    startAndShow();
    dialogs.clear();
    // Every write of machine values fails from here on.
    machine.failWrites = true;
    openSettings([&] {
        fill(QStringLiteral("ftp.site.example"), QStringLiteral("pw"));
        frmFTP->btnOK->click();
    });
    ASSERT_EQ(dialogs.boxes().size(), 1);
    EXPECT_EQ(dialogs.boxes()[0].kind, ui::BoxKind::Error);
    EXPECT_TRUE(dialogs.boxes()[0].text.contains(QStringLiteral("Access denied")));
    // The profile is used all the same, although it could not be stored for the next start.
    EXPECT_EQ(values->FTPHost, QStringLiteral("ftp.site.example"));
}

TEST_F(RemoteSettings, ValuesTooLongAreRefusedAndCancelTakesNothing)
{
    start();
    const QString host = values->FTPHost;
    openSettings([&] {
        // A 300-character password is over the limit.
        fill(QStringLiteral("ftp.site.example"), QString(300, QLatin1Char('x')));
        frmFTP->btnOK->click();
        // The refused OK leaves the dialog open, so Cancel closes it.
        frmFTP->btnCancel->click();
    });
    ASSERT_EQ(dialogs.boxes().size(), 1);
    EXPECT_TRUE(dialogs.boxes()[0].text.contains(QLatin1String("FTP password is too long")));
    // The message does not echo the password.
    EXPECT_FALSE(dialogs.boxes()[0].text.contains(QLatin1String("xxx")));
    EXPECT_EQ(values->FTPHost, host);
    // The refused values did not replace the starting profile for the next start either.
    EXPECT_EQ(machine.values.value(QStringLiteral("LastProfile")), QStringLiteral("default.prf"));

    openSettings([&] {
        frmFTP->btnClear->click();
        // Clear empties the fields, and the Cancel after it takes nothing.
        EXPECT_TRUE(frmFTP->edFTP->text().isEmpty() && frmFTP->edFTPHomeDirectory->text().isEmpty());
        frmFTP->btnCancel->click();
    });
    EXPECT_EQ(values->FTPHost, host);
}

// Step 5 against a real daemon: the console, the status and the buttons.
class UploadStep : public FormFixture
{
protected:
    // Makes the page upload exactly this album and clicks Upload. If onConsole is set, it waits
    // for onConsoleLine on the console and runs onConsole while the upload is running. Then it
    // waits up to 60 seconds for uploadFinished.
    void upload(const publish::UploadSettings &album)
    {
        frmMain->tsFive->makeUploadSettings = [album] { return album; };
        EXPECT_FALSE(frmMain->tsFive->btnCancel->isEnabled()); // nothing to cancel yet
        bool finished = false;
        // Set by uploadFinished; the wait below polls it.
        QObject::connect(frmMain->tsFive, &UploadPage::uploadFinished, frmMain, [&finished] { finished = true; });
        frmMain->tsFive->btnFTP->click();
        // While the upload runs, Upload is disabled and Cancel is enabled.
        EXPECT_FALSE(frmMain->tsFive->btnFTP->isEnabled());
        EXPECT_TRUE(frmMain->tsFive->btnCancel->isEnabled());
        if (onConsole) {
            waitFor([&] { return frmMain->tsFive->Memo->toPlainText().contains(onConsoleLine); });
            onConsole();
        }
        waitFor([&] { return finished; });
        ASSERT_TRUE(finished);
    }

    // Polls the event loop in 20 ms slices for up to 60 seconds. It is static so that lambdas with
    // no this capture can call it.
    static void waitFor(const std::function<bool()> &condition)
    {
        QElapsedTimer timer;
        timer.start();
        while (!condition() && timer.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    QStringList consoleLines() const { return frmMain->tsFive->Memo->toPlainText().split(QLatin1Char('\n')); }

    // Console text that upload waits for before calling onConsole. It is only read when onConsole
    // is set.
    QString onConsoleLine;
    std::function<void()> onConsole;
};

TEST_F(UploadStep, UploadShowsTheConsoleAndTheStatusAndGivesTheButtonsBack)
{
    start();
    QTemporaryDir work;
    const QString home = work.path() + QStringLiteral("/home");
    QDir().mkpath(home);
    ftptest::Pyftpdlib daemon(home);
    upload(smallAlbum(work.path() + QStringLiteral("/out/"), QStringLiteral("127.0.0.1:%1").arg(daemon.port())));
    const QStringList lines = consoleLines();
    EXPECT_EQ(lines.first(), QStringLiteral("----------------------------------"));
    // The password is shown masked on the console and never in clear.
    EXPECT_TRUE(lines.contains(QStringLiteral("Setting FTP Password: *****")));
    EXPECT_FALSE(frmMain->tsFive->Memo->toPlainText().contains(ftptest::Account().password));
    // The console begins with a rule and ends with DISCONNECT.
    EXPECT_EQ(lines.last(), QStringLiteral("DISCONNECT"));
    EXPECT_EQ(frmMain->tsFive->lblFTPStatus->text(), QStringLiteral("FTP finished."));
    EXPECT_TRUE(frmMain->tsFive->btnFTP->isEnabled());
    EXPECT_FALSE(frmMain->tsFive->btnCancel->isEnabled());
    EXPECT_TRUE(QFile::exists(home + QStringLiteral("/MyAlbum/big.jpg")));
    EXPECT_TRUE(dialogs.boxes().isEmpty());
}

// Coming back from another window of the program shows step 1, but not
// while an upload runs: its page, with Cancel, stays.
TEST_F(UploadStep, StepFiveStaysWhileTheUploadRuns)
{
    start();
    QTemporaryDir work;
    const QString home = work.path() + QStringLiteral("/home");
    QDir().mkpath(home);
    ftptest::Pyftpdlib daemon(home, {}, {QStringLiteral("elradfmw"), 2 * 1024 * 1024});
    frmMain->PageControl1->setCurrentWidget(frmMain->tsFive);
    // Creates the native window so that windowHandle() has a window to pass to focusWindowChanged.
    frmMain->createWinId();
    QWindow dialog;
    dialog.setModality(Qt::ApplicationModal);
    onConsoleLine = QStringLiteral("PUT big.jpg");
    // Focus moves to a modal window and back during the upload, and step 5 with its Cancel must
    // stay showing.
    onConsole = [&dialog] {
        frmMain->focusWindowChanged(&dialog);
        frmMain->focusWindowChanged(frmMain->windowHandle());
        EXPECT_EQ(frmMain->PageControl1->currentWidget(), frmMain->tsFive);
        EXPECT_EQ(frmMain->highlightedStep(), 5);
        frmMain->tsFive->btnCancel->click();
    };
    upload(smallAlbum(work.path() + QStringLiteral("/out/"), QStringLiteral("127.0.0.1:%1").arg(daemon.port()),
                      20 * 1024 * 1024));
    // Once the upload is over, the same focus change brings back step 1.
    frmMain->focusWindowChanged(&dialog);
    frmMain->focusWindowChanged(frmMain->windowHandle());
    EXPECT_EQ(frmMain->PageControl1->currentWidget(), frmMain->tsOne);
    EXPECT_EQ(frmMain->highlightedStep(), 1);
}

TEST_F(UploadStep, CancelInTheMiddleOfAFileEndsTheConsoleWithAbortAndDisconnect)
{
    start();
    QTemporaryDir work;
    const QString home = work.path() + QStringLiteral("/home");
    QDir().mkpath(home);
    ftptest::Pyftpdlib daemon(home, {}, {QStringLiteral("elradfmw"), 2 * 1024 * 1024});
    onConsoleLine = QStringLiteral("PUT big.jpg");
    // In the middle of the photo: the server has taken the transfer up, and a part has arrived.
    onConsole = [&home] {
        waitFor([&] { return QFileInfo(home + QStringLiteral("/MyAlbum/big.jpg")).size() > 0; });
        frmMain->tsFive->btnCancel->click();
    };
    upload(smallAlbum(work.path() + QStringLiteral("/out/"), QStringLiteral("127.0.0.1:%1").arg(daemon.port()),
                      20 * 1024 * 1024));
    const QStringList lines = consoleLines();
    // The last two console lines are ABORT, then DISCONNECT.
    EXPECT_EQ(lines.mid(lines.size() - 2), (QStringList{QStringLiteral("ABORT"), QStringLiteral("DISCONNECT")}));
    EXPECT_EQ(frmMain->tsFive->lblFTPStatus->text(), QStringLiteral("Aborted FTP"));
    EXPECT_TRUE(frmMain->tsFive->btnFTP->isEnabled());
    EXPECT_TRUE(dialogs.boxes().isEmpty());
    // The part that had arrived was deleted from the server.
    EXPECT_FALSE(QFile::exists(home + QStringLiteral("/MyAlbum/big.jpg")));

    // Upload again without overwriting: the photo broken off is sent whole.
    onConsole = nullptr;
    frmMain->tsFive->cbOverwritePhotos->setChecked(false);
    upload(smallAlbum(work.path() + QStringLiteral("/out/"), QStringLiteral("127.0.0.1:%1").arg(daemon.port()),
                      20 * 1024 * 1024));
    EXPECT_EQ(frmMain->tsFive->lblFTPStatus->text(), QStringLiteral("FTP finished."));
    // 20 MiB, the whole photo: it was not skipped even though overwriting was off.
    EXPECT_EQ(QFileInfo(home + QStringLiteral("/MyAlbum/big.jpg")).size(), 20 * 1024 * 1024);
}

// A server that will not delete the part a cancel left: the status says so, and why.
TEST_F(UploadStep, CancelWhosePartStaysSaysSoInTheStatus)
{
    start();
    QTemporaryDir work;
    const QString home = work.path() + QStringLiteral("/home");
    QDir().mkpath(home);
    ftptest::Pyftpdlib daemon(home, {}, {QStringLiteral("elrafmw"), 2 * 1024 * 1024}); // no "d": DELE refused
    onConsoleLine = QStringLiteral("PUT big.jpg");
    // The cancel comes once a part is on the server: before that there is nothing to delete.
    onConsole = [&home] {
        waitFor([&] { return QFileInfo(home + QStringLiteral("/MyAlbum/big.jpg")).size() > 0; });
        frmMain->tsFive->btnCancel->click();
    };
    upload(smallAlbum(work.path() + QStringLiteral("/out/"), QStringLiteral("127.0.0.1:%1").arg(daemon.port()),
                      20 * 1024 * 1024));
    // The status adds the file, what may remain on the server and the server's refusal of DELE.
    EXPECT_EQ(frmMain->tsFive->lblFTPStatus->text(),
              QStringLiteral("Aborted FTP\nbig.jpg: Transfer aborted; the part of big.jpg that arrived may still be on "
                             "the server (DELE was refused: 550 Not enough privileges.)"));
    EXPECT_TRUE(dialogs.boxes().isEmpty());
}

TEST_F(UploadStep, FailedConnectionShowsTheWholeStatusAndItsReasonOnThePage)
{
    start();
    frmMain->show();
    frmMain->PageControl1->setCurrentWidget(frmMain->tsFive);
    QTemporaryDir work;
    // FreePort gives a port with nothing listening on it, so the connection is refused.
    upload(smallAlbum(work.path() + QStringLiteral("/out/"), QStringLiteral("127.0.0.1:%1").arg(ftptest::FreePort())));
    QCoreApplication::processEvents();
    QLabel *status = frmMain->tsFive->lblFTPStatus;
    const QStringList lines = status->text().split(QLatin1Char('\n'));
    // Two lines: the fixed advice, then the system's reason.
    ASSERT_EQ(lines.size(), 2) << status->text().toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("Failed to connect - check user/password in FTP Settings menu"));
    EXPECT_TRUE(lines[1].contains(QLatin1String("Connection refused"))) << lines[1].toStdString();
    EXPECT_FALSE(frmMain->tsFive->Memo->isVisible()); // the console stays hidden

    // All of it is on the page: wrapped within the width it has, as tall as
    // its lines need, with nothing to scroll.
    const auto *area = frmMain->tsFive->findChild<QScrollArea *>(QStringLiteral("sbFTPStatus"));
    ASSERT_TRUE(area);
    EXPECT_TRUE(status->wordWrap());
    // The scroll area lies wholly inside the page.
    EXPECT_TRUE(frmMain->tsFive->rect().contains(area->geometry())) << area->geometry().bottom();
    EXPECT_LE(status->width(), area->viewport()->width());
    // Tall enough for its wrapped text at its current width.
    EXPECT_GE(status->height(), status->heightForWidth(status->width()));
    // A maximum of 0 means there is nothing to scroll.
    EXPECT_EQ(area->verticalScrollBar()->maximum(), 0);
    // The status area does not overlap the hidden console's place.
    EXPECT_FALSE(area->geometry().intersects(frmMain->tsFive->Memo->geometry()));
}

} // namespace
