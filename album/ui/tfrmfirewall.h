#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace document {
struct ProgramFiles;
struct UploadValues;
} // namespace document

namespace albumui {

// "Proxy Settings": whether and how the upload goes through a proxy or
// firewall, kept in section [Proxy] of album.cfg. OK checks every field
// before anything is written, then writes the section in one save; Cancel
// keeps everything as it was.
class TfrmFirewall : public QDialog
{
    Q_OBJECT

public:
    TfrmFirewall(const document::ProgramFiles &files, document::UploadValues &upload, QWidget *parent = nullptr);

    QCheckBox *cbFirewall, *cbPassiveMode;
    QLineEdit *edProxyName, *edProxyPort, *edProxyUser, *edPassword;
    QComboBox *cbFirewallType;
    QPushButton *btnOK, *btnCancel;

    // The controls from the proxy settings in use.
    void FormShow();
    void cbFirewallClick();
    void btnOKClick();

private:
    const document::ProgramFiles &m_files;
    document::UploadValues &m_upload;
};

extern TfrmFirewall *frmFirewall;

} // namespace albumui
