#include "album/publish/uploadjob.h"

#include "album/generate/pagenames.h"
#include "album/publish/proxysettings.h"
#include "album/publish/remotepath.h"
#include "platform/ftp/ftpclient.h"
#include "platform/ftp/ftperror.h"

#include <QFileInfo>

using namespace document;
using namespace generate;

namespace publish {

namespace {

using ftp::FtpError;

const QString ConnectFailedText = QStringLiteral("Failed to connect - check user/password in FTP Settings menu");
const QString NothingSentText = QStringLiteral("Failed to connect - nothing was sent");
const QString RefusedBeforeLoginText = QStringLiteral(
    "Failed to connect - the server refused before the password was sent");

bool onlySeparators(const QString &text)
{
    return std::all_of(text.begin(), text.end(), isRemoteSeparator);
}

bool fileExists(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

QString sentText(int files)
{
    if (files == 0)
        return QStringLiteral("nothing was sent");
    return files == 1 ? QStringLiteral("1 file was sent") : QStringLiteral("%1 files were sent").arg(files);
}

// A report on one line of the status.
QString oneLine(QString text)
{
    return text.replace(QLatin1String("\r\n"), QLatin1String(" - "));
}

} // namespace

UploadJob::UploadJob(UploadSettings settings, QObject *parent)
    : QObject(parent), m_settings(std::move(settings)), m_client(std::make_unique<ftp::FtpClient>())
{
    static const int registered = qRegisterMetaType<publish::UploadReport>();
    Q_UNUSED(registered);
}

UploadJob::~UploadJob() = default;

void UploadJob::cancel()
{
    m_cancel = true;
    m_client->abort();
}

QString UploadJob::RemoteName(const QString &localPath, NamingOptions naming)
{
    return WebFileName(FileNamePart(localPath), naming);
}

bool UploadJob::IsTextFile(const QString &localPath)
{
    const QString suffix = QFileInfo(FileNamePart(localPath)).suffix();
    return suffix.compare(QLatin1String("htm"), Qt::CaseInsensitive) == 0
           || suffix.compare(QLatin1String("html"), Qt::CaseInsensitive) == 0;
}

void UploadJob::testCancel() const
{
    if (m_cancel)
        throw Exit{};
}

UploadReport UploadJob::run()
{
    UploadReport report;
    // The status is one line: the reason's first line of each server reply.
    QString shortReason;
    try {
        road();
    } catch (const Exit &) {
    } catch (const FtpError &error) {
        report.outcome = UploadReport::Outcome::Failed;
        report.Reason = error.message();
        shortReason = error.headline();
    } catch (const std::exception &error) {
        report.outcome = UploadReport::Outcome::Failed;
        report.Reason = QString::fromUtf8(error.what());
        shortReason = report.Reason;
    }
    if (m_stopped) {
        report.outcome = UploadReport::Outcome::Stopped;
        report.Reason = m_stop.full;
        shortReason = m_stop.brief;
    } else if (m_connectFailed) {
        report.outcome = UploadReport::Outcome::ConnectFailed, report.Reason = m_connectReason;
    } else if (m_cancel) {
        report.outcome = UploadReport::Outcome::Cancelled, report.Reason = m_cancelNote;
    } else if (report.outcome == UploadReport::Outcome::Finished && !m_folderFailures.isEmpty()) {
        report.outcome = UploadReport::Outcome::Incomplete;
        report.Reason = m_folderFailures.first().full;
        shortReason = m_folderFailures.first().brief;
    }
    m_client->disconnect();
    line(QStringLiteral("DISCONNECT"));
    report.InitialRemoteDir = m_initialRemoteDir;
    report.RemoteFileList = m_remoteFileList;
    report.FilesSent = m_sent;
    const QString last = endStatus(report.outcome, shortReason, report.FilesSent);
    if (!last.isEmpty())
        setStatus(last);
    emit finished(report);
    return report;
}

QString UploadJob::endStatus(UploadReport::Outcome outcome, const QString &reason, int filesSent) const
{
    using Outcome = UploadReport::Outcome;
    switch (outcome) {
    case Outcome::Finished: return QStringLiteral("FTP finished.");
    case Outcome::Incomplete: return QStringLiteral("FTP incomplete: %1; %2").arg(oneLine(reason), sentText(filesSent));
    case Outcome::Stopped: return QStringLiteral("FTP stopped: %1; %2").arg(oneLine(reason), sentText(filesSent));
    case Outcome::Failed: return QStringLiteral("FTP failed: %1; %2").arg(oneLine(reason), sentText(filesSent));
    case Outcome::ConnectFailed: // said when it happened
    case Outcome::Cancelled: break;
    }
    return {};
}

void UploadJob::connectToServer()
{
    const UploadSettings &s = m_settings;
    ftp::ConnectionSettings &c = m_client->settings;
    c.connectTimeoutMs = s.ConnectTimeoutMs;
    c.readTimeoutMs = s.ReadTimeoutMs;
    c.minimumPace = s.MinimumPace;
    UseProxy(c, s.Proxy);
    if (s.Proxy.ProxyEnabled) {
        line(QStringLiteral("Setting Proxy Host : ") + s.Proxy.ProxyName);
        line(QStringLiteral("Setting Proxy Port : ") + QString::number(s.Proxy.ProxyPort));
        line(QStringLiteral("Setting Proxy User : ") + s.Proxy.ProxyUser);
        line(QStringLiteral("Setting Proxy Password : ****"));
        if (const std::optional<ftp::ProxyType> type = FirewallProxyType(s.Proxy.FirewallType))
            line(QStringLiteral("Setting Proxy Type : ")
                 + (*type == ftp::ProxyType::UserSite ? QStringLiteral("User Site") : s.Proxy.FirewallType));
    }
    c.passive = s.PassiveMode;
    line(QStringLiteral("PASV MODE ") + (s.PassiveMode ? QStringLiteral("ON") : QStringLiteral("OFF")));
    c.host = s.FTPHost;
    line(QStringLiteral("Setting FTP Host: ") + s.FTPHost);
    c.userName = s.FTPUser;
    line(QStringLiteral("Setting FTP User: ") + s.FTPUser);
    c.password = s.FTPPassword;
    line(QStringLiteral("Setting FTP Password: *****"));

    const bool viaProxy = s.Proxy.ProxyEnabled && c.proxy.type != ftp::ProxyType::None;
    setStatus(s.Proxy.ProxyEnabled ? QStringLiteral("Please wait...connecting via proxy ") + s.Proxy.ProxyName
                                   : QStringLiteral("Please wait...connecting to ") + s.FTPHost);
    try {
        m_client->connect();
    } catch (const FtpError &error) {
        if (m_cancel)
            throw Exit{};
        // The status says why on a line of its own; so do the console and error.log.
        m_connectFailed = true;
        m_connectReason = error.message();
        // A refusal before any password went out (too many users, TLS
        // demanded) is the server's own word; the login was never tried.
        if (error.kind() == FtpError::Kind::Reply && !m_client->passwordSent())
            setStatus(error.headline() + QLatin1Char('\n') + RefusedBeforeLoginText);
        else if (error.kind() == FtpError::Kind::BadArgument)
            setStatus(error.headline() + QLatin1Char('\n') + NothingSentText);
        else
            setStatus(ConnectFailedText + QLatin1Char('\n') + error.headline());
        line(QStringLiteral("CONNECT FAILED: ") + error.message());
        emit logged(QStringLiteral("Failed to connect to %1%2: %3")
                        .arg(s.FTPHost, viaProxy ? QStringLiteral(" via proxy ") + s.Proxy.ProxyName : QString(),
                             error.message()));
        throw Exit{};
    }
    line(QStringLiteral("CONNECT"));
    if (!viaProxy)
        m_peerAddress = m_client->peerAddress();
}

void UploadJob::openUnfinishedList()
{
    const UploadSettings &s = m_settings;
    // The list knows the server by its name and port, and (without a proxy
    // between) by the address reached, so a server is one whichever way its
    // host was written; and the folder as the server names it once entered,
    // so "MyAlbum/", "./MyAlbum" and "x/../MyAlbum" are one folder too.
    // Lists written before, under the folder as typed, are read and taken over.
    const QString folder = NormalRemoteFolder(m_currentFolder);
    const QString typed = JoinRemoteDir(s.FTPHomeDirectory, s.UploadDirectory);
    QStringList servers{s.FTPHost};
    if (!m_peerAddress.isEmpty())
        servers << m_peerAddress;
    QStringList keys, formerKeys;
    for (const QString &server : std::as_const(servers)) {
        keys << UnfinishedUploads::FolderKey(s.FTPUser, server, folder);
        formerKeys << UnfinishedUploads::FolderKey(s.FTPUser, server, typed);
    }
    formerKeys << UnfinishedUploads::FormerFolderKey(s.FTPUser, s.FTPHost, typed);
    m_unfinished.emplace(s.UnfinishedFile, keys, formerKeys);
}

void UploadJob::list()
{
    m_remoteFileList.clear();
    m_listingFailure.reset();
    m_listingFailureSaid = false;
    try {
        m_remoteFileList = m_client->nameList();
        line(QStringLiteral("DIR"));
    } catch (const FtpError &error) {
        testCancel();
        // A listing that took the connection with it ends the upload, and its
        // reason is what the user is told.
        if (!m_client->connected())
            throw;
        // 450 and 550 are how servers say the folder holds nothing to list.
        if (error.kind() == FtpError::Kind::Reply && (error.replyCode() == 450 || error.replyCode() == 550))
            return;
        m_listingFailure = error.message();
        emit warning(error.message());
    }
}

void UploadJob::folderFailure(const Reason &reason)
{
    // Each group tries the folder again; its failure is shown once.
    const bool said = std::any_of(m_folderFailures.begin(), m_folderFailures.end(),
                                  [&reason](const Reason &failure) { return failure.full == reason.full; });
    if (!said) {
        m_folderFailures << reason;
        emit failure(reason.full);
    }
    line(QStringLiteral("SKIPPED: ") + oneLine(reason.full));
}

bool UploadJob::changeLevel(const QString &component, const char *failureText)
{
    std::optional<FtpError> notMade;
    try {
        m_client->makeDirectory(component);
        line(QStringLiteral("MKDIR ") + component);
    } catch (const FtpError &error) {
        // The folder exists already, or cannot be made: the change below
        // says which, and then this reply says why.
        if (error.kind() != FtpError::Kind::Reply)
            throw;
        notMade = error;
    }
    try {
        m_client->changeDirectory(component);
        noteCurrentFolder();
        return true;
    } catch (const FtpError &error) {
        if (error.kind() != FtpError::Kind::Reply)
            throw;
        if (!m_cancel) {
            Reason reason;
            reason.full = reason.brief = QLatin1String(failureText) + component;
            const auto add = [&](const char *verb, const FtpError &refusal) {
                const QString said = QStringLiteral("\r\n%1 %2: ").arg(QLatin1String(verb), component);
                reason.full += said + refusal.message();
                reason.brief += said + refusal.headline();
            };
            if (notMade)
                add("MKD", *notMade);
            add("CWD", error);
            folderFailure(reason);
        }
        return false;
    }
}

void UploadJob::noteCurrentFolder()
{
    m_currentFolder = m_client->currentDirectory();
    line(QStringLiteral("CD ") + m_currentFolder);
}

bool UploadJob::folderTextsSendable()
{
    const UploadSettings &s = m_settings;
    const std::pair<const QString *, const char *> texts[] = {{&s.FTPHomeDirectory, "FTP home directory"},
                                                              {&s.UploadDirectory, "Photo Album Directory"}};
    for (const auto &[text, what] : texts) {
        for (const QChar c : *text) {
            if (c != QLatin1Char('\r') && c != QLatin1Char('\n') && !c.isNull())
                continue;
            // Written visibly: a raw NUL or line break would cut the message
            // and the line of error.log short.
            const QString message = QStringLiteral(
                                        "Change Directory failed:  %1\r\nThe %2 contains %3; it was not sent")
                                        .arg(ftp::VisibleText(*text), QLatin1String(what),
                                             c.isNull() ? QStringLiteral("a NUL character")
                                                        : QStringLiteral("a line break"));
            folderFailure({message, message});
            return false;
        }
    }
    return true;
}

bool UploadJob::FTPChangeDir(const QString &dir)
{
    if (!folderTextsSendable())
        return false;
    // Failures here end the upload: the connection is not where it must be.
    m_client->changeDirectory(m_initialRemoteDir);
    noteCurrentFolder();
    QString component;
    for (qsizetype p = 0; p < dir.size(); ++p) {
        if (m_cancel)
            return false;
        const QChar c = dir[p];
        if (p == dir.size() - 1) {
            component += c;
            // Nothing but separators ("/" for an empty folder under the home
            // folder "/") names the home folder itself, not the server's root.
            if (onlySeparators(component))
                return true;
            return changeLevel(component, "Change Directory failed:  ");
        }
        if (!isRemoteSeparator(c)) {
            component += c;
        } else if (p > 0 && !component.isEmpty()) {
            if (!changeLevel(component, "Error accessing subdirectory "))
                return false;
            component.clear();
        }
    }
    return true;
}

UploadJob::PhotoThere UploadJob::photoThere(const QString &path, const QString &remote)
{
    if (m_listingFailure) {
        // Nothing is known of the folder: no photo is skipped.
        if (!m_listingFailureSaid) {
            m_listingFailureSaid = true;
            line(QStringLiteral("The remote folder could not be listed (%1): every photo is sent")
                     .arg(oneLine(*m_listingFailure)));
        }
        return PhotoThere::Not;
    }
    // Only the very name to be stored counts: on a server that tells case
    // apart, Big_Photo.JPG is another file than big_photo.jpg, which the
    // pages name.
    if (!m_remoteFileList.contains(remote))
        return PhotoThere::Not;
    // A photo broken off by an earlier upload or a server that died may lie
    // there cut short: only a whole one is skipped.
    std::optional<qint64> size;
    try {
        size = m_client->fileSize(remote);
    } catch (const FtpError &error) {
        // The server knows SIZE but will not tell this file's (a name it
        // cannot read back, a dangling link): nothing says it is whole.
        if (error.kind() != FtpError::Kind::Reply && error.kind() != FtpError::Kind::Protocol)
            throw;
        line(QStringLiteral("The server would not tell the size of %1 (%2): it is deleted and sent again")
                 .arg(remote, oneLine(error.message())));
        return PhotoThere::Unsized;
    }
    if (size) {
        const qint64 local = QFileInfo(path).size();
        if (*size == local)
            return PhotoThere::Whole;
        line(QStringLiteral("%1 on the server holds %2 of %3 bytes: sent again").arg(remote).arg(*size).arg(local));
        return PhotoThere::Not;
    }
    if (!m_sizeUnknownSaid) {
        m_sizeUnknownSaid = true;
        line(QStringLiteral("The server does not tell the size of %1: a photo it lists is taken as whole unless an "
                            "earlier upload of it was broken off")
                 .arg(remote));
    }
    if (m_unfinished->contains(remote)) {
        line(QStringLiteral("%1 was broken off by an earlier upload: sent again").arg(remote));
        return PhotoThere::Not;
    }
    return PhotoThere::Whole;
}

void UploadJob::SendFile(const QString &path, FileKind kind)
{
    if (m_cancel)
        return;
    // The file is read where it lies; the web-safe name is only the remote name.
    if (!fileExists(path)) {
        const QString message = QStringLiteral("Error uploading file ") + path
                                + QStringLiteral("\r\nFile No Longer Exists Locally?");
        stop({message, message});
        return;
    }
    const QString remote = RemoteName(path, m_settings.Naming);
    const bool photo = kind == FileKind::Photo;
    if (photo && !m_settings.OverwritePhotos) {
        const PhotoThere there = photoThere(path, remote);
        if (there == PhotoThere::Whole) {
            setStatus(QStringLiteral("File [") + remote + QStringLiteral("] already exists"));
            return;
        }
        if (there == PhotoThere::Unsized)
            clearTheWay(remote);
    }
    if (IsTextFile(path)) {
        line(QStringLiteral("ASCII"));
        m_client->setTransferType(ftp::TransferType::Ascii);
    } else {
        m_client->setTransferType(ftp::TransferType::Binary);
        line(QStringLiteral("BINARY"));
    }
    if (m_cancel)
        return;
    line(QStringLiteral("PUT ") + remote);
    // A photo is marked before its transfer and cleared only once the server
    // has it whole, so neither a crash nor a cancel lets a part pass for it.
    const auto noteListError = [this] {
        if (!m_unfinished->error().isEmpty())
            line(QStringLiteral("The list of unfinished photos could not be written: ") + m_unfinished->error());
    };
    if (photo) {
        m_unfinished->begin(remote);
        noteListError();
    }
    try {
        m_client->store(path, remote);
        ++m_sent;
        if (photo) {
            m_unfinished->end(remote);
            noteListError();
        }
    } catch (const FtpError &error) {
        if (error.kind() == FtpError::Kind::Aborted && !error.partLeft().isEmpty()) {
            // The cancel left a part the server would not delete: the user
            // is told, not only "Aborted FTP".
            line(error.message());
            m_cancelNote = remote + QStringLiteral(": ") + error.message();
            emit logged(QStringLiteral("Upload cancelled; ") + m_cancelNote);
        }
        if (m_cancel)
            return;
        const QString what = QStringLiteral("Error uploading file ") + remote + QStringLiteral("\r\n");
        stop({what + error.message(), what + error.headline()});
    }
}

void UploadJob::clearTheWay(const QString &remote)
{
    // What the server lists under the photo's name but cannot size (a link
    // to nowhere, a name it cannot read back) would be replaced by the store
    // anyway; some servers refuse to store over a dangling link.
    try {
        m_client->deleteFile(remote);
        line(QStringLiteral("DELE ") + remote);
    } catch (const FtpError &error) {
        if (error.kind() != FtpError::Kind::Reply)
            throw;
        line(QStringLiteral("DELE %1 refused: %2").arg(remote, oneLine(error.message())));
    }
}

void UploadJob::stop(const Reason &reason)
{
    m_cancel = true;
    m_stopped = true;
    m_stop = reason;
    emit failure(reason.full);
}

void UploadJob::road()
{
    line(QStringLiteral("----------------------------------"));
    line(m_settings.Now);
    connectToServer();
    setStatus(QStringLiteral("Connected..."));
    emit connected();
    readInitialFolder();
    m_albumDir = JoinRemoteDir(m_settings.FTPHomeDirectory, m_settings.UploadDirectory);
    sendFramesPage();
    sendIndexPages();
    sendPhotoPages();
    sendThumbnails();
    sendPictures();
    sendPhotos();
    sendAudio();
}

void UploadJob::readInitialFolder()
{
    m_initialRemoteDir = m_client->currentDirectory();
    line(QStringLiteral("Initial Directory : ") + m_initialRemoteDir);
    if (m_initialRemoteDir != QLatin1String("/")) {
        line(QStringLiteral("Don't include the above directory in your"));
        line(QStringLiteral("FTP profile.  It is used implicitly."));
    }
    setStatus(QStringLiteral("Getting remote directory..."));
    testCancel();
    list();
}

// Group 1
void UploadJob::sendFramesPage()
{
    const UploadSettings &s = m_settings;
    if (!s.Frames)
        return;
    testCancel();
    if (!FTPChangeDir(m_albumDir))
        return;
    setStatus(QStringLiteral("Uploading HTML doc [") + FileNamePart(s.FramePageName) + QLatin1Char(']'));
    SendFile(s.FramePageFile, FileKind::Other);
}

// Groups 2 and 3: the style sheet and the index pages.
void UploadJob::sendIndexPages()
{
    const UploadSettings &s = m_settings;
    testCancel();
    if (!FTPChangeDir(m_albumDir))
        return;
    if (s.StyleSheetFromDisk) {
        setStatus(QStringLiteral("Uploading Style Sheet"));
        SendFile(s.StyleSheetPath, FileKind::Other);
    }
    for (const QString &page : s.IndexPageList) {
        testCancel();
        setStatus(QStringLiteral("Uploading HTML doc [") + FileNamePart(page) + QLatin1Char(']'));
        SendFile(page, FileKind::Other);
    }
}

// Group 4
void UploadJob::sendPhotoPages()
{
    const UploadSettings &s = m_settings;
    testCancel();
    if (!FTPChangeDir(m_albumDir))
        return;
    const int n = int(s.Photos.size());
    for (int i = 0; i < n; ++i) {
        testCancel();
        const QString page = PhotoPageFile(s.Photos[i].WorkingPath, s.OutputFolder, s.Naming);
        setStatus(QStringLiteral("Uploading HTML doc %1 of %2 [%3]").arg(i + 1).arg(n).arg(FileNamePart(page)));
        testCancel();
        SendFile(page, FileKind::Other);
    }
}

// Group 5: thumbnails, or the composite pictures of a template album.
void UploadJob::sendThumbnails()
{
    const UploadSettings &s = m_settings;
    testCancel();
    if (!FTPChangeDir(m_albumDir))
        return;
    if (s.TemplateAlbum) {
        for (const QString &picture : s.IndexPictureList) {
            testCancel();
            setStatus(QStringLiteral("Uploading thumbnail [") + FileNamePart(picture) + QLatin1Char(']'));
            SendFile(picture, FileKind::Other);
        }
        return;
    }
    const int n = int(s.Photos.size());
    for (int i = 0; i < n; ++i) {
        testCancel();
        const QString thumb = ThumbnailFile(s.Photos[i].WorkingPath, s.OutputFolder, s.Naming);
        setStatus(QStringLiteral("Uploading Thumbnail %1 of %2 : [%3]").arg(i + 1).arg(n).arg(FileNamePart(thumb)));
        testCancel();
        SendFile(thumb, FileKind::Other);
    }
}

// Groups 6 to 9: tiles, button set and navigation pictures.
void UploadJob::sendPictures()
{
    const UploadSettings &s = m_settings;
    testCancel();
    if (!FTPChangeDir(m_albumDir))
        return;
    if (!s.PhotoTileBgFileName.isEmpty()) {
        setStatus(QStringLiteral("Uploading texture : ") + FileNamePart(s.PhotoTileBgFileName));
        testCancel();
        SendFile(s.PhotoTileBgFileName, FileKind::Other);
    }
    if (s.ButtonSelection > 0) {
        QStringList buttons;
        if (fileExists(s.ButtonIndexImage))
            buttons << s.ButtonIndexImage;
        buttons << s.ButtonNextImage << s.ButtonPrevImage;
        if (s.HomeButton)
            buttons << s.ButtonHomeImage;
        for (const QString &button : std::as_const(buttons)) {
            setStatus(QStringLiteral("Uploading Button : ") + FileNamePart(button));
            testCancel();
            SendFile(button, FileKind::Other);
        }
    }
    setStatus(QStringLiteral("Uploading Navigation Buttons"));
    if (s.ButtonSelection != 7) {
        if (s.HomeButton)
            SendFile(s.NavHomeImage, FileKind::Other);
        SendFile(s.NavPrevImage, FileKind::Other);
        SendFile(s.NavNextImage, FileKind::Other);
    }
    for (const QString *picture : {&s.NavFirstImage, &s.NavLastImage, &s.SpeakerImage})
        SendFile(*picture, FileKind::Other);
    if (!s.IndexPageBgFileName.isEmpty()) {
        setStatus(QStringLiteral("Uploading Texture : ") + FileNamePart(s.IndexPageBgFileName));
        testCancel();
        SendFile(s.IndexPageBgFileName, FileKind::Other);
    }
}

// Group 10: the photos, skipping those on the server unless overwriting.
void UploadJob::sendPhotos()
{
    const UploadSettings &s = m_settings;
    if (!FTPChangeDir(m_albumDir))
        return;
    openUnfinishedList();
    list();
    const int n = int(s.Photos.size());
    for (int i = 0; i < n; ++i) {
        testCancel();
        const QString path = s.OutputFolder + WebFileName(FileNamePart(s.Photos[i].WorkingPath), s.Naming);
        setStatus(QStringLiteral("Uploading Photo %1 of %2 : [%3]").arg(i + 1).arg(n).arg(FileNamePart(path)));
        testCancel();
        SendFile(path, FileKind::Photo);
    }
}

// Group 11: the audio files, from where they lie.
void UploadJob::sendAudio()
{
    const UploadSettings &s = m_settings;
    if (!s.UploadAudio || !FTPChangeDir(m_albumDir))
        return;
    for (const UploadPhoto &photo : s.Photos) {
        testCancel();
        if (!fileExists(photo.AudioFile))
            continue;
        setStatus(QStringLiteral("Uploading Audio File : [") + FileNamePart(photo.AudioFile) + QLatin1Char(']'));
        testCancel();
        SendFile(photo.AudioFile, FileKind::Other);
    }
}

} // namespace publish
