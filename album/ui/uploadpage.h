#pragma once

#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QThread;

namespace publish {
class UploadJob;
struct UploadReport;
struct UploadSettings;
} // namespace publish

namespace document {
struct GeneratedPages;
struct ProgramFiles;
struct UploadValues;
} // namespace document

namespace albumui {

// Step 5 of the main window (the page tsFive): the upload command, its
// options, its status and the FTP command console. The upload runs as an
// UploadJob on a worker thread; the page shows what it reports, in order, and
// Cancel stops it within moments, also in the middle of a file.
class UploadPage : public QWidget
{
    Q_OBJECT

public:
    // pages: the index page that the album address opens when the album has no frames.
    UploadPage(const document::ProgramFiles &files, document::UploadValues &upload,
               const document::GeneratedPages &pages, QWidget *parent = nullptr);
    ~UploadPage() override;

    QLineEdit *edUploadDirectory;
    QCheckBox *cbOverwritePhotos, *cbUploadAudio, *cbPassiveMode;
    QLabel *lblFTPStatus, *lblUploadDirectory, *lblFTPCommands;
    QPushButton *btnFTP, *btnCancel;
    QPlainTextEdit *Memo;
    QPushButton *btnRemote, *btnLog, *btnFTPHelp, *btnShowFTPWindow;

    // What an upload reads from the profile, the proxy settings, the album's
    // settings and the last generation; the window provides it.
    std::function<publish::UploadSettings()> makeUploadSettings;

    void btnFTPClick();
    void btnCancelClick();
    void btnShowFTPWindowClick();
    // "View Album ": the published album's start page in the web browser.
    void btnRemoteClick();
    void btnFTPHelpClick();
    // Each showing of the page: the upload location.
    void tsFiveShow();
    bool isUploading() const { return m_job != nullptr; }
    // The upload location: host, home directory, separator, upload folder.
    void showUploadLocation(const QString &separator);

signals:
    void uploadStarted();
    void uploadFinished();
    // The upload has logged in: the window brings this page to the front.
    void connectedToServer();
    // "View Log Details ..": the settings report.
    void logRequested();
    void helpRequested(const QString &topic);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildConsole();
    void buildStatus();
    void placeStatus();
    void uploadEnded(const publish::UploadReport &report);
    void consoleLine(const QString &line);
    void status(const QString &text);

    const document::ProgramFiles &m_files;
    document::UploadValues &m_upload;
    const document::GeneratedPages &m_pages;
    QScrollArea *m_statusArea = nullptr;
    publish::UploadJob *m_job = nullptr;
    QThread *m_thread = nullptr;
    bool m_cancelled = false;
};

} // namespace albumui
