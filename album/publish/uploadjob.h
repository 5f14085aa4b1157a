#pragma once

#include "album/document/naming.h"
#include "album/publish/proxysettings.h"
#include "album/publish/unfinisheduploads.h"
#include "platform/ftp/socket.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <optional>

namespace ftp {
class FtpClient;
}

namespace publish {

struct UploadPhoto
{
    QString WorkingPath;
    QString AudioFile; // empty when the photo has none
};

// What one upload reads, taken from the profile, the proxy settings, the
// step-5 controls and the last generation when the upload starts.
struct UploadSettings
{
    // Current FTP profile
    QString FTPHost, FTPUser, FTPPassword, FTPHomeDirectory;
    // Proxy or firewall (its passive switch serves only the wizard's test)
    ProxySettings Proxy;
    // Step 5
    bool PassiveMode = true;
    QString UploadDirectory;
    bool OverwritePhotos = true;
    bool UploadAudio = true;
    document::NamingOptions Naming;
    // The generated album
    bool Frames = false; // cbMultipleFrames item 0
    QString FramePageName, FramePageFile;
    bool StyleSheetFromDisk = false; // rgStyleSheet item 1
    QString StyleSheetPath;          // edStyleSheet
    QStringList IndexPageList, IndexPictureList;
    bool TemplateAlbum = false; // cbPhotoAlbum not item 0
    QList<UploadPhoto> Photos;
    QString OutputFolder; // ends in "/"
    QString PhotoTileBgFileName, IndexPageBgFileName;
    int ButtonSelection = 0; // 0 text buttons, 7 "Small VCR Controls"
    bool HomeButton = false;
    QString ButtonIndexImage, ButtonNextImage, ButtonPrevImage, ButtonHomeImage;
    QString NavHomeImage, NavFirstImage, NavPrevImage, NavNextImage, NavLastImage, SpeakerImage;
    // The file of the photos whose transfer never ended whole
    // (UnfinishedUploads); empty keeps that list for this upload only.
    QString UnfinishedFile;
    // The console's date-and-time line
    QString Now;
    // The client's time-outs, and the least a transfer must move
    int ConnectTimeoutMs = 30000;
    int ReadTimeoutMs = 60000;
    ftp::MinimumPace MinimumPace;
};

// How an upload ended, with what it leaves behind.
struct UploadReport
{
    enum class Outcome {
        Finished,      // every group ran and reached the album's folder
        Incomplete,    // a group could not enter the album's folder; Reason says which
        Stopped,       // a missing file or a failed store stopped it; reported
        Cancelled,     // the user cancelled; Reason says what the cancel left behind, if anything
        ConnectFailed, // connect or login failed; the reason is in Reason
        Failed,        // another error ended it; Reason holds its message
    };
    Outcome outcome = Outcome::Finished;
    QString Reason;
    QString InitialRemoteDir;
    QStringList RemoteFileList;
    int FilesSent = 0;
};

// The upload of a generated album: connects (through the proxy or firewall
// when one is set), makes and enters the album's remote folder before each
// group of files, sends frames page, style sheet, index pages, photo pages,
// thumbnails, pictures, photos (skipping those already there unless
// overwriting) and audio, and disconnects. run() blocks; the window runs it
// on a worker thread and shows what the signals say, in their order.
class UploadJob : public QObject
{
    Q_OBJECT

public:
    explicit UploadJob(UploadSettings settings, QObject *parent = nullptr);
    ~UploadJob() override;

    UploadReport run();

    // From any thread: stops the upload at its next test; a transfer under
    // way is aborted (ABOR, then the data connection dropped).
    void cancel();
    bool cancelled() const { return m_cancel.load(); }

    // The remote name of a local file: its web-safe file name.
    static QString RemoteName(const QString &localPath, document::NamingOptions naming);
    // ASCII for pages (.htm, .html), binary for everything else.
    static bool IsTextFile(const QString &localPath);

signals:
    void consoleLine(const QString &line);
    void status(const QString &text);
    // An error for the error box and error.log.
    void failure(const QString &message);
    // A line for error.log only.
    void logged(const QString &message);
    // A warning box.
    void warning(const QString &message);
    void connected();
    void finished(const publish::UploadReport &report);

private:
    struct Exit
    {
    };

    // Why the upload stopped short: in full for the error box and error.log,
    // and briefly (each reply of the server by its first line) for the status.
    struct Reason
    {
        QString full;
        QString brief;
    };

    // Pages, thumbnails and pictures are always sent; a photo is skipped
    // when it is there whole (unless overwriting) and is kept on the list of
    // unfinished uploads while it travels.
    enum class FileKind { Other, Photo };

    void road();
    void readInitialFolder();
    void sendFramesPage();
    void sendIndexPages();
    void sendPhotoPages();
    void sendThumbnails();
    void sendPictures();
    void sendPhotos();
    void sendAudio();
    void connectToServer();
    // The list of unfinished photos of the folder the connection is in.
    void openUnfinishedList();
    void list();
    bool FTPChangeDir(const QString &dir);
    bool changeLevel(const QString &component, const char *failureText);
    // Asks the server which folder the connection is in now, and says it.
    void noteCurrentFolder();
    // False (the failure said) when a folder text holds what cannot be sent.
    bool folderTextsSendable();
    void folderFailure(const Reason &reason);
    void SendFile(const QString &path, FileKind kind);
    // A missing file or a failed store: said, and the upload ends.
    void stop(const Reason &reason);
    // With "Overwrite" unchecked: what the remote folder holds under the
    // photo's name, as far as the listing and the server's SIZE tell.
    enum class PhotoThere {
        Not,     // not listed, or not known to be whole: sent
        Whole,   // listed and whole: skipped
        Unsized, // listed, but the server will not tell its size: deleted and sent
    };
    PhotoThere photoThere(const QString &path, const QString &remote);
    // Deletes what stands under a photo's name before it is sent again.
    void clearTheWay(const QString &remote);
    QString endStatus(UploadReport::Outcome outcome, const QString &reason, int filesSent) const;
    void testCancel() const;
    void line(const QString &text) { emit consoleLine(text); }
    void setStatus(const QString &text) { emit status(text); }

    UploadSettings m_settings;
    std::unique_ptr<ftp::FtpClient> m_client;
    std::atomic<bool> m_cancel = false;
    QString m_initialRemoteDir;
    QString m_albumDir;      // the album's remote folder D
    QString m_currentFolder; // as the server named it after the last change
    QString m_peerAddress;   // the server's address reached, when not through a proxy
    QStringList m_remoteFileList;
    std::optional<QString> m_listingFailure;
    bool m_listingFailureSaid = false;
    bool m_stopped = false;
    Reason m_stop;
    bool m_connectFailed = false;
    QString m_connectReason;
    QList<Reason> m_folderFailures;
    // Made in the album's folder, before the photos are sent.
    std::optional<UnfinishedUploads> m_unfinished;
    bool m_sizeUnknownSaid = false;
    QString m_cancelNote;
    int m_sent = 0;
};

} // namespace publish

Q_DECLARE_METATYPE(publish::UploadReport)
