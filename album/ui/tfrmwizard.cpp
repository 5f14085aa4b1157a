/*
 * Builds a three-page wizard on a stacked widget that collects an FTP host, login, upload folder,
 * web address and home folder, and on Finish copies them into the edits of the remote settings
 * dialog it was given. Two preset lists built from the same provider table fill the address edits
 * when clicked, and a key press in an address edit clears its list's selection. Next checks the
 * current page before moving on, and showPage keeps the Previous button and the Finish caption in
 * step with the page. The connection test runs a job on its own QThread: a serial number lets a
 * test stopped by closing the wizard drop its late result, and both done and the destructor stop a
 * running test.
 */
#include "album/ui/tfrmwizard.h"

#include "album/document/programvalues.h"
#include "album/publish/connectiontest.h"
#include "album/publish/proxysettings.h"
#include "album/ui/pagewidgets.h"
#include "album/ui/tfrmftp.h"
#include "platform/ui/dialoggeometry.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"

#include <QEvent>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QThread>

using namespace document;

namespace albumui {

TfrmWizard *frmWizard = nullptr;

namespace {

// One preset row; presets reads ftp or web through a member pointer, so one function builds both
// lists.
struct Provider
{
    const char *name;
    const char *ftp;
    const char *web;
};

// Internet providers that do not exist, on the reserved .example names.
// "<<username>>" and "<<region>>" are for the user to fill in.
const Provider Providers[20] = {
    {"Alderwick Net", "ftp.alderwick.example", "http://www.alderwick.example/~<<username>>"},
    {"Bramblefield", "ftp.bramblefield.example", "http://home.bramblefield.example/<<username>>"},
    {"Cobaltreach", "upload.cobaltreach.example", "http://www.cobaltreach.example"},
    {"Dunmarrow", "ftp.<<region>>.dunmarrow.example", "http://<<username>>.dunmarrow.example"},
    {"Emberlyn Web", "ftp.emberlyn.example", "http://pages.emberlyn.example/<<username>>"},
    {"Fernquist", "ftp.fernquist.example", "http://www.fernquist.example/users/<<username>>"},
    {"Glenhallow", "webftp.glenhallow.example", "http://<<username>>.glenhallow.example"},
    {"Hollowmere", "ftp.hollowmere.example", "http://www.hollowmere.example/~<<username>>"},
    {"Ivorytern", "ftp.ivorytern.example", "http://members.ivorytern.example/<<username>>"},
    {"Juniperlane", "ftp.juniperlane.example", "http://www.juniperlane.example"},
    {"Kettlewick", "users.kettlewick.example", "http://users.kettlewick.example/<<username>>"},
    {"Lanternmoor", "ftp.lanternmoor.example", "http://home.lanternmoor.example/~<<username>>"},
    {"Mistlebrook", "ftp.<<region>>.mistlebrook.example", "http://<<region>>.mistlebrook.example/<<username>>"},
    {"Northquill", "ftp.northquill.example", "http://www.northquill.example/<<username>>"},
    {"Oakenvale", "homepages.oakenvale.example", "http://homepages.oakenvale.example/<<username>>"},
    {"Pellowmere", "ftp.pellowmere.example", "http://www.pellowmere.example/~<<username>>"},
    {"Quillhaven", "ftp.quillhaven.example", "http://<<username>>.quillhaven.example"},
    {"Rookspire", "ftp.rookspire.example", "http://web.rookspire.example/<<username>>"},
    {"Silverhollow", "ftp.silverhollow.example", "http://www.silverhollow.example/<<username>>"},
    {"Tinderbay", "ftp.tinderbay.example", "http://sites.tinderbay.example/<<username>>"},
};

// A preset item: the name padded to 14 characters, "- ", the value.
QStringList presets(const char *Provider::*value)
{
    // For example, "Alderwick Net" (13 characters) becomes "Alderwick Net -
    // ftp.alderwick.example"; names longer than 14 characters are not cut, so the separator is
    // always there.
    QStringList items;
    for (const Provider &p : Providers)
        items << QString::fromLatin1(p.name).leftJustified(14, QLatin1Char(' ')) + QStringLiteral("- ")
                     + QLatin1String(p.*value);
    // Three blank items end each list; they hold no "- ", so presetValue gives nothing for them
    // and a click on one changes no edit.
    for (int i = 0; i < 3; ++i)
        items << QStringLiteral(" ");
    return items;
}

QListWidget *presetList(QWidget *parent, const char *name, const QStringList &items, int y)
{
    auto *list = named(new QListWidget(parent), name);
    list->addItems(items);
    // The padded names line up as a column.
    list->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    list->setGeometry(16, y, 460, 150);
    return list;
}

// The value of a preset item: its text after the first "- "; nothing for the blank ones.
std::optional<QString> presetValue(const QListWidget *list, int row)
{
    // item gives null for a row outside the list, so a bad row ends here as nothing.
    const QListWidgetItem *item = list->item(row);
    if (!item)
        return std::nullopt;
    const QString text = item->text();
    // The first "- " sits right after the padded name, so everything after it is the value, even
    // if the value itself contains "- ".
    const qsizetype at = text.indexOf(QLatin1String("- "));
    if (at < 0)
        return std::nullopt;
    return text.mid(at + 2);
}

} // namespace

TfrmWizard::TfrmWizard(ProgramValues &values, TfrmFTP &remoteSettings, QWidget *parent)
    : QDialog(parent), m_values(values), m_remote(remoteSettings)
{
    setObjectName(QStringLiteral("frmWizard"));
    setWindowTitle(QStringLiteral("FTP Settings Wizard"));
    // The pages are added in order, so indexes 0, 1 and 2 are the FTP, login and web pages that
    // showPage and btnNextClick count on.
    PageControl1 = named(new QStackedWidget(this), "PageControl1");
    PageControl1->setGeometry(0, 0, 500, 330);
    tsOne = named(new QWidget, "tsOne");
    tsTwo = named(new QWidget, "tsTwo");
    tsThree = named(new QWidget, "tsThree");
    for (QWidget *page : {tsOne, tsTwo, tsThree})
        PageControl1->addWidget(page);
    buildPageOne();
    buildPageTwo();
    buildPageThree();

    btnCancel = pushButton(this, "btnCancel", QStringLiteral("Cancel"), 16, 340, 100);
    btnPrev = pushButton(this, "btnPrev", QStringLiteral("<== Previous"), 266, 340, 100);
    btnNext = pushButton(this, "btnNext", QStringLiteral("Next ==>"), 376, 340, 100);
    btnNext->setDefault(true);
    connect(btnNext, &QPushButton::clicked, this, ui::guarded([this] { btnNextClick(); }));
    connect(btnPrev, &QPushButton::clicked, this, ui::guarded([this] { btnPrevClick(); }));
    // reject goes through done, so Cancel also stops a running test.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    Open();
    ui::sizeToControls(*this, *edWizardWWW, *btnNext);
}

TfrmWizard::~TfrmWizard()
{
    // Joins and deletes a running test before the labels and buttons it reports to are destroyed.
    stopTest();
}

void TfrmWizard::buildPageOne()
{
    label(tsOne, "lblWizardFTP", QStringLiteral("Enter the address of your FTP server (ex. ftp.yourwebsite.example)"),
          16, 16);
    edWizardFTP = lineEdit(tsOne, "edWizardFTP", QString(), 16, 38, 300);
    label(tsOne, "lblPresetsFTP", QStringLiteral("If you don't see your ISP below,  then manually enter the address"),
          16, 74);
    lbFTP = presetList(tsOne, "lbFTP", presets(&Provider::ftp), 94);
    // Key presses in the edit reach eventFilter, which drops the preset selection.
    edWizardFTP->installEventFilter(this);
    // A click and an activation (Enter or double-click) both pick the preset; row maps the item
    // back to its index.
    const auto click = ui::guarded([this](QListWidgetItem *item) { lbFTPClick(lbFTP->row(item)); });
    connect(lbFTP, &QListWidget::itemClicked, this, click);
    connect(lbFTP, &QListWidget::itemActivated, this, click);
}

void TfrmWizard::buildPageTwo()
{
    label(tsTwo, "lblFTPUser", QStringLiteral("Enter your FTP UserName*"), 16, 16);
    edFTPUser = lineEdit(tsTwo, "edFTPUser", QString(), 200, 12, 200);
    label(tsTwo, "lblFTPPass", QStringLiteral("Enter your FTP Password*"), 16, 48);
    edFTPPass = lineEdit(tsTwo, "edFTPPass", QString(), 200, 44, 200);
    edFTPPass->setEchoMode(QLineEdit::Password);
    label(tsTwo, "lblCaseSensitive", QStringLiteral("* The username and password may be case-sensitive"), 16, 78);
    btnConnect = pushButton(tsTwo, "btnConnect", QStringLiteral("Test Connection"), 16, 104, 130);
    // Starts disabled; updateConnect enables it once both user and password hold text.
    btnConnect->setEnabled(false);
    lblConnect = label(tsTwo, "lblConnect", QStringLiteral("Not connected"), 156, 110);
    lblConnect->setFixedWidth(330);
    lblConnect->setWordWrap(true);
    lblConnect->setMinimumHeight(48);
    lblConnect->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label(tsTwo, "lblSubfolder1",
          QStringLiteral("Does your ISP require you to upload web documents to subfolder other"), 16, 180);
    label(tsTwo, "lblSubfolder2",
          QStringLiteral("than the root directory on the FTP server ?  Ex. (web,  www, webdocs, etc)"), 16, 198);
    label(tsTwo, "lblSubfolder3", QStringLiteral("Enter this directory only if your ISP requires such a subdirectory."),
          16, 222);
    edWizardFTPDir = lineEdit(tsTwo, "edWizardFTPDir", QString(), 16, 244, 200);
    // Each change to user or password reconsiders whether the test button may be used.
    for (QLineEdit *e : {edFTPUser, edFTPPass})
        connect(e, &QLineEdit::textChanged, this, [this] { updateConnect(); });
    connect(btnConnect, &QPushButton::clicked, this, ui::guarded([this] { btnConnectClick(); }));
}

void TfrmWizard::buildPageThree()
{
    label(tsThree, "lblWizardWWW", QStringLiteral("Enter the address of your web host (ex. www.yourwebsite.example)"),
          16, 16);
    edWizardWWW = lineEdit(tsThree, "edWizardWWW", QString(), 16, 38, 460);
    lbWeb = presetList(tsThree, "lbWeb", presets(&Provider::web), 70);
    label(tsThree, "lblHomeDir",
          QStringLiteral("Did your ISP create a personal directory for you, if so enter it here."), 16, 232);
    label(tsThree, "lblHomeDirExamples", QStringLiteral("(ex.  username,   ~username,   users/web/username)"), 16, 250);
    edWizardHomeDir = lineEdit(tsThree, "edWizardHomeDir", QString(), 16, 272, 200);
    edWizardWWW->installEventFilter(this);
    const auto click = ui::guarded([this](QListWidgetItem *item) { lbWebClick(lbWeb->row(item)); });
    connect(lbWeb, &QListWidget::itemClicked, this, click);
    connect(lbWeb, &QListWidget::itemActivated, this, click);
}

QString TfrmWizard::FixDir(const QString &text, bool keepRoot, bool stripTrailing, bool addLeading)
{
    // Checked before stripTrailing, so a lone "/" is kept instead of being chopped to an empty
    // text.
    if (keepRoot && text == QLatin1String("/"))
        return text;
    if (text.isEmpty())
        return keepRoot ? QStringLiteral("/") : QString();
    QString s = text;
    // Backslashes become "/" first, so the leading and trailing checks see them: "web\" with
    // stripTrailing gives "web", and "web" with addLeading gives "/web".
    s.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (addLeading && !s.startsWith(QLatin1Char('/')))
        s.prepend(QLatin1Char('/'));
    if (stripTrailing && s.endsWith(QLatin1Char('/')))
        s.chop(1);
    return s;
}

void TfrmWizard::Open()
{
    showPage(0);
}

void TfrmWizard::showPage(int index)
{
    PageControl1->setCurrentIndex(index);
    // There is no Previous on the first page; the last page's Next becomes Finish.
    btnPrev->setVisible(index > 0);
    btnNext->setText(index == 2 ? QStringLiteral("Finish") : QStringLiteral("Next ==>"));
}

void TfrmWizard::btnNextClick()
{
    const int page = PageControl1->currentIndex();
    // Finish: the host and web address are cleaned so "ftp.site.example/" becomes
    // "ftp.site.example" and an empty text becomes "/"; the two folders are copied as typed.
    if (page == 2) {
        m_remote.edFTP->setText(FixDir(edWizardFTP->text(), true, true, false));
        m_remote.edPassword->setText(edFTPPass->text());
        m_remote.edUser->setText(edFTPUser->text());
        m_remote.edWWW->setText(FixDir(edWizardWWW->text(), true, true, false));
        m_remote.edHTTPHomeDirectory->setText(edWizardHomeDir->text());
        m_remote.edFTPHomeDirectory->setText(edWizardFTPDir->text());
        // accept reaches done, which stops any running test before the dialog closes.
        accept();
        return;
    }
    // Shows the message and puts the cursor in the edit that needs text; the page stays.
    const auto refuse = [](QLineEdit *edit, const char *message) {
        ui::showError(QLatin1String(message));
        edit->setFocus();
    };
    // Page 0 needs an FTP address, page 1 a user name and then a password; page 2 returned above,
    // so page + 1 is at most 2.
    if (page == 0 && edWizardFTP->text().isEmpty())
        return refuse(edWizardFTP, "You must enter an FTP address");
    if (page == 1 && edFTPUser->text().isEmpty())
        return refuse(edFTPUser, "You must enter a user name");
    if (page == 1 && edFTPPass->text().isEmpty())
        return refuse(edFTPPass, "You must enter a password");
    showPage(page + 1);
}

void TfrmWizard::btnPrevClick()
{
    const int page = PageControl1->currentIndex();
    // A guard for page 0, where the Previous button is hidden anyway.
    if (page > 0)
        showPage(page - 1);
}

void TfrmWizard::lbFTPClick(int row)
{
    const std::optional<QString> host = presetValue(lbFTP, row);
    // A blank row gives nothing and leaves the edits alone.
    if (!host)
        return;
    edWizardFTP->setText(*host);
    // Both lists come from the same provider table in the same order, so the same row is the same
    // provider: its web address is picked too.
    if (const std::optional<QString> web = presetValue(lbWeb, row)) {
        lbWeb->setCurrentRow(row);
        edWizardWWW->setText(*web);
    }
}

void TfrmWizard::lbWebClick(int row)
{
    if (const std::optional<QString> web = presetValue(lbWeb, row))
        edWizardWWW->setText(*web);
}

bool TfrmWizard::eventFilter(QObject *watched, QEvent *event)
{
    // Typing in an address leaves its preset behind.
    if (event->type() == QEvent::KeyPress) {
        if (watched == edWizardFTP)
            lbFTP->clearSelection();
        else if (watched == edWizardWWW)
            lbWeb->clearSelection();
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmWizard::updateConnect()
{
    // Not while a test runs; the FTP host is not checked here, since page 0 could not be left
    // without it.
    btnConnect->setEnabled(!m_test && !edFTPUser->text().isEmpty() && !edFTPPass->text().isEmpty());
}

void TfrmWizard::btnConnectClick()
{
    // A second click while a test runs starts nothing.
    if (m_test)
        return;
    lblConnect->setText(QStringLiteral("Connecting..."));
    publish::ConnectionTestSettings settings;
    settings.Host = edWizardFTP->text();
    settings.User = edFTPUser->text();
    settings.Password = edFTPPass->text();
    settings.Proxy = publish::ProxySettingsOf(m_values);
    m_test = new publish::ConnectionTestJob(std::move(settings), this);
    btnConnect->setEnabled(false);
    // The serial is captured now; stopTest raises it, so a result that was already queued when the
    // test was stopped is ignored.
    connect(m_test, &publish::ConnectionTestJob::finished, this,
            ui::guarded([this, serial = m_testSerial](const QString &text) {
                // A test ended by closing the wizard says nothing afterwards.
                if (serial == m_testSerial)
                    testFinished(text);
            }));
    // The thread runs the job's run; the job itself stays owned by the wizard.
    m_testThread = QThread::create([job = m_test] { job->run(); });
    m_testThread->start();
}

void TfrmWizard::testFinished(const QString &text)
{
    // The result arrives while run may still be returning, so the thread is joined before it is
    // deleted.
    m_testThread->wait();
    delete m_testThread;
    m_testThread = nullptr;
    // deleteLater keeps the job alive until control returns to the event loop.
    m_test->deleteLater();
    m_test = nullptr;
    lblConnect->setText(text);
    // The result replaces "Connecting..." and the button comes back if user and password are still
    // filled in.
    updateConnect();
}

void TfrmWizard::stopTest()
{
    if (!m_test)
        return;
    // The client gives up its waits within moments once aborted.
    ++m_testSerial;
    m_test->cancel();
    // Blocks until run returns; after that neither thread nor job is used, so both are deleted at
    // once.
    m_testThread->wait();
    delete m_testThread;
    m_testThread = nullptr;
    delete m_test;
    m_test = nullptr;
    // The label goes back to its starting text, since the test gave no result.
    lblConnect->setText(QStringLiteral("Not connected"));
    updateConnect();
}

void TfrmWizard::done(int result)
{
    // done is reached by Finish, Cancel and closing the window, so each way out stops the test
    // first.
    stopTest();
    QDialog::done(result);
}

} // namespace albumui
