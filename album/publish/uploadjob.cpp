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
    : QObject(parent), m_settings(std::move(settings)), m_client(std::make_unique<ftp::FtpClient>()),
      m_unfinished(m_settings.UnfinishedFile,
                   UnfinishedUploads::FolderKey(m_settings.FTPUser, m_settings.FTPHost,
                                                JoinRemoteDir(m_settings.FTPHomeDirectory, m_settings.UploadDirectory)))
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
    try {
        road();
    } catch (const Exit &) {
    } catch (const FtpError &error) {
        report.outcome = UploadReport::Outcome::Failed;
        report.Reason = error.message();
    } catch (const std::exception &error) {
        report.outcome = UploadReport::Outcome::Failed;
        report.Reason = QString::fromUtf8(error.what());
    }
    if (m_stopped)
        report.outcome = UploadReport::Outcome::Stopped, report.Reason = m_stopReason;
    else if (m_connectFailed)
        report.outcome = UploadReport::Outcome::ConnectFailed, report.Reason = m_connectReason;
    else if (m_cancel)
        report.outcome = UploadReport::Outcome::Cancelled, report.Reason.clear();
    else if (report.outcome == UploadReport::Outcome::Finished && !m_folderFailures.isEmpty())
        report.outcome = UploadReport::Outcome::Incomplete, report.Reason = m_folderFailures.first();
    m_client->disconnect();
    line(QStringLiteral("DISCONNECT"));
    report.InitialRemoteDir = m_initialRemoteDir;
    report.RemoteFileList = m_remoteFileList;
    report.FilesSent = m_sent;
    const QString last = endStatus(report);
    if (!last.isEmpty())
        setStatus(last);
    emit finished(report);
    return report;
}

QString UploadJob::endStatus(const UploadReport &report) const
{
    using Outcome = UploadReport::Outcome;
    switch (report.outcome) {
    case Outcome::Finished: return QStringLiteral("FTP finished.");
    case Outcome::Incomplete:
        return QStringLiteral("FTP incomplete: %1; %2").arg(oneLine(report.Reason), sentText(report.FilesSent));
    case Outcome::Stopped:
        return QStringLiteral("FTP stopped: %1; %2").arg(oneLine(report.Reason), sentText(report.FilesSent));
    case Outcome::Failed:
        return QStringLiteral("FTP failed: %1; %2").arg(oneLine(report.Reason), sentText(report.FilesSent));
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
        setStatus(ConnectFailedText + QLatin1Char('\n') + error.message());
        line(QStringLiteral("CONNECT FAILED: ") + error.message());
        emit logged(QStringLiteral("Failed to connect to %1%2: %3")
                        .arg(s.FTPHost, viaProxy ? QStringLiteral(" via proxy ") + s.Proxy.ProxyName : QString(),
                             error.message()));
        throw Exit{};
    }
    line(QStringLiteral("CONNECT"));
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

bool UploadJob::changeLevel(const QString &component, const char *failureText)
{
    try {
        m_client->makeDirectory(component);
        line(QStringLiteral("MKDIR ") + component);
    } catch (const FtpError &) {
        // The folder exists already, or cannot be made: the change below says which.
    }
    try {
        m_client->changeDirectory(component);
        line(QStringLiteral("CD ") + m_client->currentDirectory());
        return true;
    } catch (const FtpError &) {
        if (!m_cancel) {
            const QString message = QLatin1String(failureText) + component;
            // Each group tries the folder again; its failure is shown once.
            if (!m_folderFailures.contains(message)) {
                m_folderFailures << message;
                emit failure(message);
            }
            line(QStringLiteral("SKIPPED: ") + message);
        }
        return false;
    }
}

bool UploadJob::FTPChangeDir(const QString &dir)
{
    // Failures here end the upload: the connection is not where it must be.
    m_client->changeDirectory(m_initialRemoteDir);
    line(QStringLiteral("CD ") + m_client->currentDirectory());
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

bool UploadJob::alreadyThere(const QString &path, const QString &remote)
{
    if (m_listingFailure) {
        // Nothing is known of the folder: no photo is skipped.
        if (!m_listingFailureSaid) {
            m_listingFailureSaid = true;
            line(QStringLiteral("The remote folder could not be listed (%1): every photo is sent")
                     .arg(*m_listingFailure));
        }
        return false;
    }
    for (const QString &entry : std::as_const(m_remoteFileList)) {
        if (entry.compare(remote, Qt::CaseInsensitive) != 0)
            continue;
        // A photo broken off by an earlier upload or a server that died may
        // lie there cut short: only a whole one is skipped.
        if (const std::optional<qint64> size = m_client->fileSize(entry)) {
            const qint64 local = QFileInfo(path).size();
            if (*size == local)
                return true;
            line(QStringLiteral("%1 on the server holds %2 of %3 bytes: sent again").arg(entry).arg(*size).arg(local));
            return false;
        }
        if (m_unfinished.contains(remote)) {
            line(QStringLiteral("%1 was broken off by an earlier upload: sent again").arg(entry));
            return false;
        }
        return true;
    }
    return false;
}

void UploadJob::SendFile(const QString &path, bool skip)
{
    if (m_cancel)
        return;
    // The file is read where it lies; the web-safe name is only the remote name.
    if (!fileExists(path)) {
        m_cancel = true;
        m_stopped = true;
        m_stopReason = QStringLiteral("Error uploading file ") + path
                       + QStringLiteral("\r\nFile No Longer Exists Locally?");
        emit failure(m_stopReason);
        return;
    }
    const QString remote = RemoteName(path, m_settings.Naming);
    if (skip && !m_settings.OverwritePhotos && alreadyThere(path, remote)) {
        setStatus(QStringLiteral("File [") + remote + QStringLiteral("] already exists"));
        return;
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
        if (!m_unfinished.error().isEmpty())
            line(QStringLiteral("The list of unfinished photos could not be written: ") + m_unfinished.error());
    };
    if (skip) {
        m_unfinished.begin(remote);
        noteListError();
    }
    try {
        m_client->store(path, remote);
        ++m_sent;
        if (skip) {
            m_unfinished.end(remote);
            noteListError();
        }
    } catch (const FtpError &error) {
        if (error.kind() == FtpError::Kind::Aborted && error.message() != QLatin1String("Transfer aborted")
            && error.message() != QLatin1String("Aborted"))
            line(error.message());
        if (m_cancel)
            return;
        m_cancel = true;
        m_stopped = true;
        m_stopReason = QStringLiteral("Error uploading file ") + remote + QStringLiteral("\r\n") + error.message();
        emit failure(m_stopReason);
    }
}

void UploadJob::road()
{
    const UploadSettings &s = m_settings;
    line(QStringLiteral("----------------------------------"));
    line(s.Now);

    connectToServer();
    setStatus(QStringLiteral("Connected..."));
    emit connected();

    m_initialRemoteDir = m_client->currentDirectory();
    line(QStringLiteral("Initial Directory : ") + m_initialRemoteDir);
    if (m_initialRemoteDir != QLatin1String("/")) {
        line(QStringLiteral("Don't include the above directory in your"));
        line(QStringLiteral("FTP profile.  It is used implicitly."));
    }
    setStatus(QStringLiteral("Getting remote directory..."));
    testCancel();
    list();

    const QString dir = JoinRemoteDir(s.FTPHomeDirectory, s.UploadDirectory);
    const int n = int(s.Photos.size());

    // Group 1: the frames page.
    if (s.Frames) {
        testCancel();
        if (FTPChangeDir(dir)) {
            setStatus(QStringLiteral("Uploading HTML doc [") + FileNamePart(s.FramePageName) + QLatin1Char(']'));
            SendFile(s.FramePageFile, false);
        }
    }

    // Groups 2 and 3: the style sheet and the index pages.
    testCancel();
    if (FTPChangeDir(dir)) {
        if (s.StyleSheetFromDisk) {
            setStatus(QStringLiteral("Uploading Style Sheet"));
            SendFile(s.StyleSheetPath, false);
        }
        for (const QString &page : s.IndexPageList) {
            testCancel();
            setStatus(QStringLiteral("Uploading HTML doc [") + FileNamePart(page) + QLatin1Char(']'));
            SendFile(page, false);
        }
    }

    // Group 4: the photo pages.
    testCancel();
    if (FTPChangeDir(dir)) {
        for (int i = 0; i < n; ++i) {
            testCancel();
            const QString page = PhotoPageFile(s.Photos[i].WorkingPath, s.OutputFolder, s.Naming);
            setStatus(QStringLiteral("Uploading HTML doc %1 of %2 [%3]").arg(i + 1).arg(n).arg(FileNamePart(page)));
            testCancel();
            SendFile(page, false);
        }
    }

    // Group 5: thumbnails, or the composite pictures of a template album.
    testCancel();
    if (FTPChangeDir(dir)) {
        if (s.TemplateAlbum) {
            for (const QString &picture : s.IndexPictureList) {
                testCancel();
                setStatus(QStringLiteral("Uploading thumbnail [") + FileNamePart(picture) + QLatin1Char(']'));
                SendFile(picture, false);
            }
        } else {
            for (int i = 0; i < n; ++i) {
                testCancel();
                const QString thumb = ThumbnailFile(s.Photos[i].WorkingPath, s.OutputFolder, s.Naming);
                setStatus(
                    QStringLiteral("Uploading Thumbnail %1 of %2 : [%3]").arg(i + 1).arg(n).arg(FileNamePart(thumb)));
                testCancel();
                SendFile(thumb, false);
            }
        }
    }

    // Groups 6 to 9: tiles, button set and navigation pictures.
    testCancel();
    if (FTPChangeDir(dir)) {
        if (!s.PhotoTileBgFileName.isEmpty()) {
            setStatus(QStringLiteral("Uploading texture : ") + FileNamePart(s.PhotoTileBgFileName));
            testCancel();
            SendFile(s.PhotoTileBgFileName, false);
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
                SendFile(button, false);
            }
        }
        setStatus(QStringLiteral("Uploading Navigation Buttons"));
        if (s.ButtonSelection != 7) {
            if (s.HomeButton)
                SendFile(s.NavHomeImage, false);
            SendFile(s.NavPrevImage, false);
            SendFile(s.NavNextImage, false);
        }
        SendFile(s.NavFirstImage, false);
        SendFile(s.NavLastImage, false);
        SendFile(s.SpeakerImage, false);
        if (!s.IndexPageBgFileName.isEmpty()) {
            setStatus(QStringLiteral("Uploading Texture : ") + FileNamePart(s.IndexPageBgFileName));
            testCancel();
            SendFile(s.IndexPageBgFileName, false);
        }
    }

    // Group 10: the photos, skipping those on the server unless overwriting.
    if (FTPChangeDir(dir)) {
        list();
        for (int i = 0; i < n; ++i) {
            testCancel();
            const QString path = s.OutputFolder + WebFileName(FileNamePart(s.Photos[i].WorkingPath), s.Naming);
            setStatus(QStringLiteral("Uploading Photo %1 of %2 : [%3]").arg(i + 1).arg(n).arg(FileNamePart(path)));
            testCancel();
            SendFile(path, true);
        }
    }

    // Group 11: the audio files, from where they lie.
    if (s.UploadAudio && FTPChangeDir(dir)) {
        for (const UploadPhoto &photo : s.Photos) {
            testCancel();
            if (!fileExists(photo.AudioFile))
                continue;
            setStatus(QStringLiteral("Uploading Audio File : [") + FileNamePart(photo.AudioFile) + QLatin1Char(']'));
            testCancel();
            SendFile(photo.AudioFile, false);
        }
    }
}

} // namespace publish
