/*
 * Builds the upload step of the window and runs at most one upload at a time on a worker thread.
 * btnFTPClick merges makeUploadSettings with the page's own options, creates an UploadJob owned by
 * the page and runs its run() on a QThread. The job's signals come back queued to this thread and
 * feed the console, the status label and the logs. They end in uploadEnded, which joins the
 * thread, frees the job and copies the remote state into the program values. A non-null m_job
 * means an upload is running; Cancel sets m_cancelled, and until the next upload later console
 * lines and status texts are filtered.
 */
#include "album/ui/uploadpage.h"

#include "album/document/errorlog.h"
#include "album/document/programvalues.h"
#include "album/publish/albumaddress.h"
#include "album/publish/uploadjob.h"
#include "album/ui/logmessage.h"
#include "album/ui/pagewidgets.h"
#include "platform/ui/datetexts.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"

#include <QApplication>
#include <QCheckBox>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QThread>
#include <QUrl>

using namespace document;

namespace albumui {

UploadPage::UploadPage(ProgramValues &values, QWidget *parent) : QWidget(parent), m_values(values)
{
    setObjectName(QStringLiteral("tsFive"));
    btnFTP = named(new QPushButton(this), "btnFTP");
    btnFTP->setGeometry(16, 16, 90, 70);
    // The icon is read from the program folder at run time; when the file is missing or unreadable
    // the picture is null and the button keeps no icon.
    const QPixmap picture(m_values.ProgramFolder + QStringLiteral("resource/upload.bmp"));
    if (!picture.isNull()) {
        btnFTP->setIcon(QIcon(picture));
        btnFTP->setIconSize(picture.size());
    }
    btnFTP->setToolTip(QStringLiteral("Upload"));
    btnCancel = named(new QPushButton(QStringLiteral("Cancel"), this), "btnCancel");
    btnCancel->setGeometry(16, 96, 90, 26);
    // There is something to cancel only while an upload runs.
    btnCancel->setEnabled(false);
    label(this, "lblUploadDirectoryCaption", QStringLiteral("Upload Directory"), 130, 20);
    edUploadDirectory = named(new QLineEdit(QStringLiteral("MyAlbum"), this), "edUploadDirectory");
    edUploadDirectory->setGeometry(260, 16, 200, 24);
    cbOverwritePhotos = check(this, "cbOverwritePhotos", QStringLiteral("Overwrite existing photos on the web server?"),
                              true, 130, 52);
    cbUploadAudio = check(this, "cbUploadAudio", QStringLiteral("Upload audio files"), true, 130, 76);
    cbPassiveMode = check(this, "cbPassiveMode", QStringLiteral("Passive Mode (Enable for most servers)"), true, 130,
                          100);
    label(this, "lblUploadLocationCaption", QStringLiteral("Upload Location:"), 130, 134);
    lblUploadDirectory = label(this, "lblUploadDirectory", QString(), 240, 134);
    buildConsole();
    buildStatus();

    connect(btnFTP, &QPushButton::clicked, this, ui::guarded([this] { btnFTPClick(); }));
    connect(btnCancel, &QPushButton::clicked, this, ui::guarded([this] { btnCancelClick(); }));
    connect(btnShowFTPWindow, &QPushButton::clicked, this, ui::guarded([this] { btnShowFTPWindowClick(); }));
    connect(btnRemote, &QPushButton::clicked, this, ui::guarded([this] { btnRemoteClick(); }));
    // View Log Details is passed on as the page's own signal; the page itself shows nothing.
    connect(btnLog, &QPushButton::clicked, this, &UploadPage::logRequested);
    connect(btnFTPHelp, &QPushButton::clicked, this, ui::guarded([this] { btnFTPHelpClick(); }));
    // A typed blank or "\" is refused; the location follows every key.
    edUploadDirectory->installEventFilter(this);
    // textEdited also catches edits that bring no key release, such as a paste from the context
    // menu, so the location label still follows the field.
    connect(edUploadDirectory, &QLineEdit::textEdited, this, ui::guarded([this] { tsFiveShow(); }));
}

UploadPage::~UploadPage()
{
    // The window is closing under a running upload: stop it and wait for it.
    if (m_job) {
        m_job->cancel();
        // A QThread must not be deleted while it runs, so the worker is joined first; the job, a
        // child of the page, is deleted afterwards with the page's other children.
        m_thread->wait();
        delete m_thread;
    }
}

void UploadPage::buildConsole()
{
    btnRemote = named(new QPushButton(QStringLiteral("View Album "), this), "btnRemote");
    btnRemote->setGeometry(130, 160, 110, 26);
    btnLog = named(new QPushButton(QStringLiteral("View Log Details .."), this), "btnLog");
    btnLog->setGeometry(250, 160, 130, 26);
    btnFTPHelp = named(new QPushButton(QStringLiteral("FTP Help"), this), "btnFTPHelp");
    btnFTPHelp->setGeometry(390, 160, 80, 26);
    btnShowFTPWindow = named(new QPushButton(QStringLiteral("Show FTP Console"), this), "btnShowFTPWindow");
    btnShowFTPWindow->setGeometry(130, 194, 130, 26);

    lblFTPCommands = label(this, "lblFTPCommands", QStringLiteral("FTP Command Console"), 490, 8);
    Memo = named(new QPlainTextEdit(this), "Memo");
    Memo->setGeometry(490, 26, 270, 200);
    // Read-only and unwrapped: each FTP command stays on one line, and both scroll bars are always
    // shown.
    Memo->setReadOnly(true);
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo->setPlainText(QString());
    // The console starts hidden; btnShowFTPWindowClick toggles it together with its caption.
    lblFTPCommands->hide();
    Memo->hide();
}

void UploadPage::buildStatus()
{
    // The status can be long (why a connection failed, why an upload
    // stopped): it takes the page's width below the controls, wraps, and
    // scrolls when a server's reason is longer still, so all of it can be read.
    label(this, "lblUploadStatusCaption", QStringLiteral("Upload Status:"), 130, 234);
    // Placed at 0,0 because the resizable scroll area sets the label's size and position.
    lblFTPStatus = label(this, "lblFTPStatus", QStringLiteral("N/A"), 0, 0);
    lblFTPStatus->setWordWrap(true);
    lblFTPStatus->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblFTPStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_statusArea = named(new QScrollArea(this), "sbFTPStatus");
    m_statusArea->setFrameShape(QFrame::NoFrame);
    m_statusArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_statusArea->setWidgetResizable(true);
    // Neither the viewport nor the label paints a background, so the page shows through behind the
    // status.
    m_statusArea->viewport()->setAutoFillBackground(false);
    m_statusArea->setWidget(lblFTPStatus);
    lblFTPStatus->setAutoFillBackground(false);
    // This is the first placement; resizeEvent repeats it whenever the page changes size.
    placeStatus();
}

void UploadPage::placeStatus()
{
    const int top = 234;
    // For an 800 x 500 page the area is at (240, 234), 544 wide and 258 high. A page narrower than
    // 356 keeps the width at 100, and one lower than 282 keeps the height at 40.
    m_statusArea->setGeometry(240, top, qMax(100, width() - 240 - 16), qMax(40, height() - top - 8));
}

void UploadPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeStatus();
}

void UploadPage::btnShowFTPWindowClick()
{
    // The console's hidden state decides the direction, so the caption and the button text always
    // follow it.
    const bool show = Memo->isHidden();
    Memo->setVisible(show);
    lblFTPCommands->setVisible(show);
    btnShowFTPWindow->setText(show ? QStringLiteral("Hide FTP Window") : QStringLiteral("Show FTP Window"));
}

void UploadPage::showUploadLocation(const QString &separator)
{
    lblUploadDirectory->setText(
        publish::UploadLocation(m_values.FTPHost, m_values.FTPHomeDirectory, separator, edUploadDirectory->text()));
    // Without a layout the label keeps its size unless it is told to adjust, so a longer location
    // would be cut off.
    lblUploadDirectory->adjustSize();
}

void UploadPage::tsFiveShow()
{
    showUploadLocation(QLatin1String(publish::UploadLocationSeparator));
}

void UploadPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The location is rebuilt on each showing, so FTP host or home directory changes made
    // elsewhere appear when the page comes back.
    ui::guard([this] { tsFiveShow(); });
}

bool UploadPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edUploadDirectory) {
        if (event->type() == QEvent::KeyPress) {
            const QString text = static_cast<QKeyEvent *>(event)->text();
            // Only the text that a key press types is checked; returning true swallows the key, so
            // the field never receives it.
            if (text == QLatin1String(" ") || text == QLatin1String("\\"))
                return true;
        } else if (event->type() == QEvent::KeyRelease) {
            // Updating on key release means the field already holds the new character when the
            // location is rebuilt.
            ui::guard([this] { tsFiveShow(); });
        }
    }
    return QWidget::eventFilter(watched, event);
}

void UploadPage::btnRemoteClick()
{
    ProgramValues &v = m_values;
    // Nothing else is tried without a web address; the check comes before any settings are
    // gathered.
    if (v.WebAddress.isEmpty()) {
        ui::showWarning(QStringLiteral("You must first define your Web Server Address in your FTP profile"));
        return;
    }
    // Without makeUploadSettings, default settings decide the page and the naming.
    const publish::UploadSettings album = makeUploadSettings ? makeUploadSettings() : publish::UploadSettings();
    // An album with frames opens its frame page; otherwise the index page name from the program
    // values is used.
    const QString page = album.Frames ? album.FramePageFile : v.IndexPageName;
    // The profile in use keeps the shorter form for the rest of the run.
    if (v.WebAddress.endsWith(QLatin1Char('/')))
        v.WebAddress.chop(1);
    const QString address = publish::AlbumAddress(v.WebAddress, v.HTTPHomeDirectory, edUploadDirectory->text(), page,
                                                  album.Naming);
    // Only a web page is opened, and as one address, never through a shell.
    if (!publish::IsWebAddress(address)) {
        ui::showWarning(QStringLiteral("The Web Server Address in your FTP profile must be a web address "
                                       "(http:// or https://):\r\n")
                        + address);
        return;
    }
    // TolerantMode lets QUrl accept small slips in the address. An invalid URL and a browser that
    // cannot be started both end in the same warning.
    const QUrl url(address, QUrl::TolerantMode);
    if (!url.isValid() || !ui::openUrl(url))
        ui::showWarning(QStringLiteral("No web browser could be started for the album's address:\r\n") + address);
}

void UploadPage::btnFTPHelpClick()
{
    emit helpRequested(QStringLiteral("Uploading_Files"));
}

void UploadPage::btnFTPClick()
{
    // A second click during an upload, or a page with no settings provider, does nothing.
    if (m_job || !makeUploadSettings)
        return;
    Memo->clear();
    publish::UploadSettings settings = makeUploadSettings();
    // The page's check boxes and upload folder override whatever makeUploadSettings returned for
    // these fields.
    settings.PassiveMode = cbPassiveMode->isChecked();
    settings.UploadDirectory = edUploadDirectory->text();
    settings.OverwritePhotos = cbOverwritePhotos->isChecked();
    settings.UploadAudio = cbUploadAudio->isChecked();
    settings.Now = ui::nowText();
    settings.UnfinishedFile = m_values.ProgramFolder + QLatin1String(publish::UnfinishedUploadsFile);

    // Reset here, not in uploadEnded, so the cancel filter also covers signals queued after the
    // job ended.
    m_cancelled = false;
    btnCancel->setEnabled(true);
    btnFTP->setEnabled(false);
    // The override cursor pushed here is popped exactly once, in uploadEnded.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    emit uploadStarted();

    // The job lives here; its signals come from the worker and are queued in order.
    m_job = new publish::UploadJob(std::move(settings), this);
    connect(m_job, &publish::UploadJob::consoleLine, this, [this](const QString &line) { consoleLine(line); });
    connect(m_job, &publish::UploadJob::status, this, [this](const QString &text) { status(text); });
    connect(m_job, &publish::UploadJob::failure, this,
            ui::guarded([this](const QString &message) { LogMessage(m_values.ProgramFolder, message); }));
    connect(m_job, &publish::UploadJob::logged, this,
            [this](const QString &message) { AppendErrorLog(m_values.ProgramFolder, ui::nowText(), message); });
    connect(m_job, &publish::UploadJob::warning, this,
            ui::guarded([](const QString &message) { ui::showWarning(message); }));
    connect(m_job, &publish::UploadJob::connected, this, &UploadPage::connectedToServer);
    connect(m_job, &publish::UploadJob::finished, this,
            ui::guarded([this](const publish::UploadReport &report) { uploadEnded(report); }));
    // Capturing the pointer by value keeps the worker from reading m_job, which the page clears in
    // uploadEnded. The job object itself is not moved to the thread; only run() executes there.
    m_thread = QThread::create([job = m_job] { job->run(); });
    m_thread->start();
}

void UploadPage::consoleLine(const QString &line)
{
    // After Cancel the console ends with ABORT and DISCONNECT (and an abort
    // that could not be sent); lines the upload wrote before it saw the
    // cancel are dropped.
    if (m_cancelled && line != QLatin1String("DISCONNECT") && !line.startsWith(QLatin1String("Transfer aborted")))
        return;
    Memo->appendPlainText(line);
}

void UploadPage::status(const QString &text)
{
    // After a cancel the status keeps "Aborted FTP" until uploadEnded adds the job's reason.
    if (!m_cancelled)
        lblFTPStatus->setText(text);
}

void UploadPage::uploadEnded(const publish::UploadReport &report)
{
    // run() may still be returning when the queued finished signal arrives, so the thread is
    // joined before it is deleted.
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    // deleteLater lets the job outlive the slot that its own signal called.
    m_job->deleteLater();
    m_job = nullptr;
    QApplication::restoreOverrideCursor();
    btnCancel->setEnabled(false);
    btnFTP->setEnabled(true);
    // The remote file list and the starting remote directory from this upload replace those in the
    // program values.
    m_values.RemoteFileList = report.RemoteFileList;
    m_values.InitialRemoteDir = report.InitialRemoteDir;
    emit uploadFinished();
    // A cancel that comes with a reason replaces the status text; a cancel without one keeps the
    // "Aborted FTP" set by btnCancelClick.
    if (report.outcome == publish::UploadReport::Outcome::Cancelled && !report.Reason.isEmpty())
        lblFTPStatus->setText(QStringLiteral("Aborted FTP\n") + report.Reason);
    if (report.outcome == publish::UploadReport::Outcome::Failed)
        ui::showException(report.Reason);
}

void UploadPage::btnCancelClick()
{
    if (m_job)
        m_job->cancel();
    // Written directly, not through consoleLine, so the cancel filter does not drop it.
    Memo->appendPlainText(QStringLiteral("ABORT"));
    lblFTPStatus->setText(QStringLiteral("Aborted FTP"));
    // Without a running job there is nothing left to filter, so clicking Cancel only writes the
    // messages.
    m_cancelled = m_job != nullptr;
    // While an upload stops, Upload comes back with its closing steps, moments later.
    if (!m_job)
        btnFTP->setEnabled(true);
}

} // namespace albumui
