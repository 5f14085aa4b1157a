#include "album/publish/uploadjob.h"

#include "album/generate/pagenames.h"
#include "album/publish/proxysettings.h"
#include "album/publish/remotepath.h"
#include "platform/ftp/ftpclient.h"
#include "platform/ftp/ftperror.h"

#include <QFileInfo>

using namespace core;
using namespace document;
using namespace ftp;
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
        report.outcome = UploadReport::Outcome::Stopped;
    else if (m_connectFailed)
        report.outcome = UploadReport::Outcome::ConnectFailed, report.Reason = m_connectReason;
    else if (m_cancel)
        report.outcome = UploadReport::Outcome::Cancelled, report.Reason.clear();
    m_client->disconnect();
    line(QStringLiteral("DISCONNECT"));
    report.InitialRemoteDir = m_initialRemoteDir;
    report.RemoteFileList = m_remoteFileList;
    report.BrokenOff = m_brokenOff;
    emit finished(report);
    return report;
}

void UploadJob::connectToServer()
{
    const UploadSettings &s = m_settings;
    ftp::ConnectionSettings &c = m_client->settings;
    c.connectTimeoutMs = s.ConnectTimeoutMs;
    c.readTimeoutMs = s.ReadTimeoutMs;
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
        // The status keeps its short text; the console and error.log say what went wrong.
        m_connectFailed = true;
        m_connectReason = error.message();
        setStatus(ConnectFailedText);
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
    m_listingFailed = false;
    try {
        m_remoteFileList = m_client->nameList();
        line(QStringLiteral("DIR"));
    } catch (const FtpError &error) {
        testCancel();
        // 450 and 550 are how servers say the folder holds nothing to list.
        if (error.kind() == FtpError::Kind::Reply && (error.replyCode() == 450 || error.replyCode() == 550))
            return;
        m_listingFailed = true;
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

void UploadJob::SendFile(const QString &path, bool skip)
{
    if (m_cancel)
        return;
    // The file is read where it lies; the web-safe name is only the remote name.
    if (!fileExists(path)) {
        m_cancel = true;
        m_stopped = true;
        emit failure(QStringLiteral("Error uploading file ") + path
                     + QStringLiteral("\r\nFile No Longer Exists Locally?"));
        return;
    }
    const QString remote = RemoteName(path, m_settings.Naming);
    if (skip && !m_settings.OverwritePhotos) {
        if (m_listingFailed) {
            // What is on the server is not known: nothing is overwritten.
            if (!m_skipSaid) {
                m_skipSaid = true;
                line(QStringLiteral("The remote folder could not be listed: photos are skipped, not overwritten"));
            }
            setStatus(QStringLiteral("File [") + remote + QStringLiteral("] not checked - skipped"));
            return;
        }
        const bool brokenOff = m_settings.BrokenOff.contains(remote, Qt::CaseInsensitive);
        for (const QString &entry : std::as_const(m_remoteFileList)) {
            if (m_cancel)
                return;
            if (!brokenOff && entry.compare(remote, Qt::CaseInsensitive) == 0) {
                setStatus(QStringLiteral("File [") + remote + QStringLiteral("] already exists"));
                return;
            }
        }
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
    try {
        m_client->store(path, remote);
    } catch (const FtpError &error) {
        m_brokenOff = remote;
        if (error.kind() == FtpError::Kind::Aborted && error.message() != QLatin1String("Transfer aborted")
            && error.message() != QLatin1String("Aborted"))
            line(error.message());
        if (m_cancel)
            return;
        m_cancel = true;
        m_stopped = true;
        emit failure(QStringLiteral("Error uploading file ") + remote + QStringLiteral("\r\n") + error.message());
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
    testCancel();
    setStatus(QStringLiteral("FTP finished."));
}

} // namespace publish
