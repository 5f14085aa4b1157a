#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace document {
struct ProgramValues;
}

namespace albumui {

// "Proxy Settings": whether and how the upload goes through a proxy or
// firewall, kept in section [Proxy] of album.cfg. OK checks every field
// before anything is written, then writes the section in one save; Cancel
// keeps everything as it was.
class TfrmFirewall : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmFirewall(document::ProgramValues &values, QWidget *parent = nullptr);

    QCheckBox *cbFirewall, *cbPassiveMode;
    QLineEdit *edProxyName, *edProxyPort, *edProxyUser, *edPassword;
    QComboBox *cbFirewallType;
    QPushButton *btnOK, *btnCancel;

    // The controls from the proxy settings in use.
    void FormShow();
    void cbFirewallClick();
    void btnOKClick();

private:
    document::ProgramValues &m_values;
};

extern TfrmFirewall *frmFirewall;

} // namespace albumui
