#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QThread;

namespace document {
struct UploadValues;
}

namespace publish {
class ConnectionTestJob;
}

namespace albumui {

class TfrmFTP;

// "FTP Settings Wizard": the Remote Settings in three pages (FTP server,
// login with a connection test, web server), with presets of internet
// providers. Finish fills the edits of the Remote Settings dialog only: they
// become the current profile when that dialog is confirmed. The connection
// test runs on a worker thread; closing the wizard ends it.
class TfrmWizard : public QDialog
{
    Q_OBJECT

public:
    TfrmWizard(const document::UploadValues &upload, TfrmFTP &remoteSettings, QWidget *parent = nullptr);
    ~TfrmWizard() override;

    QStackedWidget *PageControl1;
    QWidget *tsOne, *tsTwo, *tsThree;
    QLineEdit *edWizardFTP, *edFTPUser, *edFTPPass, *edWizardFTPDir, *edWizardWWW, *edWizardHomeDir;
    QListWidget *lbFTP, *lbWeb;
    QPushButton *btnConnect, *btnNext, *btnPrev, *btnCancel;
    QLabel *lblConnect;

    // A host or folder text with "/" as separator: "/" for "/" (and for an
    // empty text) when keepRoot, a "/" in front when addLeading, the last
    // "/" dropped when stripTrailing.
    static QString FixDir(const QString &text, bool keepRoot, bool stripTrailing, bool addLeading);

    // Page 1, "Next ==>", no Previous: how every opening starts.
    void Open();
    void btnNextClick();
    void btnPrevClick();
    void lbFTPClick(int row);
    void lbWebClick(int row);
    void btnConnectClick();
    bool isTesting() const { return m_test != nullptr; }

    void done(int result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildPageOne();
    void buildPageTwo();
    void buildPageThree();
    void showPage(int index);
    void updateConnect();
    void stopTest();
    void testFinished(const QString &text);

    const document::UploadValues &m_upload;
    TfrmFTP &m_remote;
    publish::ConnectionTestJob *m_test = nullptr;
    QThread *m_testThread = nullptr;
    quint64 m_testSerial = 0;
};

extern TfrmWizard *frmWizard;

} // namespace albumui
