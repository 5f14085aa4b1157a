#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace document {
class MachineSettings;
struct ProgramFiles;
struct UploadValues;
} // namespace document
namespace publish {
struct FtpProfile;
}

namespace albumui {

// "Remote Settings": the current FTP profile's edits, loading and saving
// profile files, and the entries to the proxy settings and the set-up wizard.
// OK takes the edits as the current profile and remembers the profile as the
// last one; only Save Profile As writes a file.
class TfrmFTP : public QDialog
{
    Q_OBJECT

public:
    TfrmFTP(document::ProgramFiles &files, document::UploadValues &upload, document::MachineSettings &machine,
            QWidget *parent = nullptr);

    QLineEdit *edFTP, *edUser, *edPassword, *edFTPHomeDirectory, *edWWW, *edHTTPHomeDirectory;
    QPushButton *btnFirewall, *btnWizard, *btnLoad, *btnSave, *btnOK, *btnClear, *btnCancel;

    // Caption with the file name of path; the edits from the current profile.
    void LoadProfile(const QString &path);
    // The edits into the profile file at path and into the current profile.
    // False (after saying why) when a value cannot be stored.
    bool WriteProfile(const QString &path);

    // "Proxy Settings..": the proxy dialog; "&FTP Wizard": the set-up wizard,
    // whose Finish fills these edits.
    void btnFirewallClick();
    void btnWizardClick();
    void btnLoadClick();
    void btnSaveClick();
    void btnClearClick();
    void btnOKClick();

signals:
    // OK took the edits as the current profile.
    void profileTaken();
    // The firewall dialog or the set-up wizard should be shown over this one.
    void firewallRequested();
    void wizardRequested();

private:
    void build();
    publish::FtpProfile edits() const;
    void takeEdits();
    // Says why the edits cannot be stored; true when they can.
    bool editsStorable() const;
    QString profilesFolder() const;

    document::ProgramFiles &m_files;
    document::UploadValues &m_upload;
    document::MachineSettings &m_machine;
    QString m_lastOpened;
};

extern TfrmFTP *frmFTP;

} // namespace albumui
