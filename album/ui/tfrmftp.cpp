/*
 * Edits the current FTP profile, which is the six upload fields in UploadValues. LoadProfile fills
 * the edits from those values, so Load Profile first reads the chosen file into them. Save Profile
 * As and OK first check the edits with ProfileRefusal and copy them into the values only when they
 * pass. OK also names the profile default.prf when none is set and stores that name as LastProfile
 * in the machine settings. The Proxy and Wizard buttons only emit signals for others to act on.
 */
#include "album/ui/tfrmftp.h"

#include "album/document/programsettings.h"
#include "album/document/programvalues.h"
#include "album/publish/ftpprofile.h"
#include "album/ui/pagewidgets.h"
#include "platform/ui/dialoggeometry.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace document;

namespace albumui {

TfrmFTP *frmFTP = nullptr;

namespace {

// Both letter cases are listed so that files named in either case are offered.
const QString ProfileFilter = QStringLiteral("Profile (*.PRF *.prf)");

} // namespace

TfrmFTP::TfrmFTP(ProgramFiles &files, UploadValues &upload, MachineSettings &machine, QWidget *parent)
    : QDialog(parent), m_files(files), m_upload(upload), m_machine(machine)
{
    setObjectName(QStringLiteral("frmFTP"));
    setWindowTitle(QStringLiteral("Remote Settings"));
    build();
    ui::sizeToControls(*this, *edUser, *btnOK);
}

void TfrmFTP::build()
{
    label(this, "lblHeading", QStringLiteral("This information is needed in order to upload the photo album"), 16, 12);
    label(this, "lblFTP", QStringLiteral("FTP Host Name (ex. ftp.yourwebsite.example)"), 16, 44);
    // The placeholder host stays until a profile is loaded or the edits are cleared.
    edFTP = lineEdit(this, "edFTP", QLatin1String(publish::PlaceholderFtpHost), 16, 62, 440);
    label(this, "lblUser", QStringLiteral("FTP User Id"), 16, 92);
    edUser = lineEdit(this, "edUser", QString(), 16, 110, 440);
    label(this, "lblPassword", QStringLiteral("FTP Password"), 16, 140);
    edPassword = lineEdit(this, "edPassword", QString(), 16, 158, 440);
    edPassword->setEchoMode(QLineEdit::Password);
    label(this, "lblFTPHomeDirectory", QStringLiteral("FTP user home directory (ex. /public_html)"), 16, 188);
    label(this, "lblFTPHomeHint", QStringLiteral("In most cases, simply use /"), 16, 204);
    edFTPHomeDirectory = lineEdit(this, "edFTPHomeDirectory", QStringLiteral("/"), 16, 222, 440);
    label(this, "lblFirewall", QStringLiteral("Advanced settings for firewall users"), 16, 256);
    btnFirewall = pushButton(this, "btnFirewall", QStringLiteral("Proxy Settings.."), 16, 274);
    label(this, "lblWWW", QStringLiteral("Website address (ex. www.yourwebsite.example)"), 16, 312);
    edWWW = lineEdit(this, "edWWW", QLatin1String(publish::PlaceholderWebHost), 16, 330, 440);
    label(this, "lblHTTPHomeDirectory",
          QStringLiteral("User home directory in web addresses (ex. ~username)\n- In many cases leave blank"), 16, 360);
    edHTTPHomeDirectory = lineEdit(this, "edHTTPHomeDirectory", QStringLiteral("username"), 16, 392, 440);

    // The dialog is as wide as edUser reaches (plus a margin): every control lies within it.
    btnWizard = pushButton(this, "btnWizard", QStringLiteral("&FTP Wizard"), 136, 274);
    btnLoad = pushButton(this, "btnLoad", QStringLiteral("&Load Profile.."), 16, 430);
    btnSave = pushButton(this, "btnSave", QStringLiteral("&Save Profile As.."), 136, 430, 130);
    btnClear = pushButton(this, "btnClear", QStringLiteral("&Clear"), 276, 430, 80);
    btnOK = pushButton(this, "btnOK", QStringLiteral("OK"), 276, 466, 86);
    btnCancel = pushButton(this, "btnCancel", QStringLiteral("Cancel"), 370, 466, 86);
    btnOK->setDefault(true);

    connect(btnFirewall, &QPushButton::clicked, this, ui::guarded([this] { btnFirewallClick(); }));
    connect(btnWizard, &QPushButton::clicked, this, ui::guarded([this] { btnWizardClick(); }));
    connect(btnLoad, &QPushButton::clicked, this, ui::guarded([this] { btnLoadClick(); }));
    connect(btnSave, &QPushButton::clicked, this, ui::guarded([this] { btnSaveClick(); }));
    connect(btnClear, &QPushButton::clicked, this, ui::guarded([this] { btnClearClick(); }));
    connect(btnOK, &QPushButton::clicked, this, ui::guarded([this] { btnOKClick(); }));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The folder is derived anew from the program folder on each call, so it follows any change to
// ProgramFolder.
QString TfrmFTP::profilesFolder() const
{
    return publish::ProfilesFolder(m_files.ProgramFolder);
}

void TfrmFTP::LoadProfile(const QString &path)
{
    // Nothing is read from path itself: the caller must already have read the file into m_upload,
    // as btnLoadClick does.
    setWindowTitle(QStringLiteral("Remote Settings - Profile [") + QFileInfo(path).fileName() + QLatin1Char(']'));
    edFTP->setText(m_upload.FTPHost);
    edUser->setText(m_upload.FTPUser);
    edPassword->setText(m_upload.FTPPassword);
    edFTPHomeDirectory->setText(m_upload.FTPHomeDirectory);
    edWWW->setText(m_upload.WebAddress);
    edHTTPHomeDirectory->setText(m_upload.HTTPHomeDirectory);
}

// Collects the six edits as one profile, the form that ProfileRefusal, WriteProfileFile and
// takeEdits work on.
publish::FtpProfile TfrmFTP::edits() const
{
    return {edFTP->text(), edUser->text(), edPassword->text(), edFTPHomeDirectory->text(), edHTTPHomeDirectory->text(),
            edWWW->text()};
}

// An empty refusal means the edits can be stored; otherwise the reason is shown to the user here,
// so callers only need to return.
bool TfrmFTP::editsStorable() const
{
    const QString refusal = publish::ProfileRefusal(edits());
    if (refusal.isEmpty())
        return true;
    ui::showError(refusal);
    return false;
}

void TfrmFTP::takeEdits()
{
    const publish::FtpProfile p = edits();
    m_upload.FTPHost = p.FTPHost;
    m_upload.FTPUser = p.FTPUser;
    m_upload.FTPPassword = p.FTPPassword;
    m_upload.FTPHomeDirectory = p.FTPHomeDirectory;
    m_upload.HTTPHomeDirectory = p.HTTPHomeDirectory;
    m_upload.WebAddress = p.WebAddress;
}

// Refused edits write no file and leave m_upload as it was. On success the file is written first,
// then the values.
bool TfrmFTP::WriteProfile(const QString &path)
{
    if (!editsStorable())
        return false;
    publish::WriteProfileFile(path, edits());
    takeEdits();
    return true;
}

void TfrmFTP::btnLoadClick()
{
    // The folder is created so the file dialog can open in it on first use.
    QDir().mkpath(profilesFolder());
    ui::FileDialogRequest request;
    request.caption = QStringLiteral("Load Profile");
    request.folder = profilesFolder();
    request.filter = ProfileFilter;
    request.defaultSuffix = QStringLiteral("PRF");
    const QString path = ui::openFileDialog(request);
    // An empty path means the dialog was cancelled, and nothing changes.
    if (path.isEmpty())
        return;
    // The path is remembered so that Save Profile As proposes this file name.
    m_lastOpened = path;
    publish::ReadFTPProfile(path, m_upload);
    LoadProfile(path);
    m_files.ProfileName = publish::ProfileNameFor(m_files.ProgramFolder, path);
}

void TfrmFTP::btnSaveClick()
{
    QDir().mkpath(profilesFolder());
    ui::FileDialogRequest request;
    request.caption = QStringLiteral("Save Profile As");
    request.folder = profilesFolder();
    // This proposes the name of the last loaded profile; it is empty when none was loaded.
    request.fileName = QFileInfo(m_lastOpened).fileName();
    request.filter = ProfileFilter;
    request.defaultSuffix = QStringLiteral("PRF");
    const QString path = ui::saveFileDialog(request);
    // A cancel or refused edits stop here, before the profile name and caption change.
    if (path.isEmpty() || !WriteProfile(path))
        return;
    m_files.ProfileName = publish::ProfileNameFor(m_files.ProgramFolder, path);
    setWindowTitle(QStringLiteral("Remote Settings - Profile [") + QFileInfo(path).fileName() + QLatin1Char(']'));
}

void TfrmFTP::btnFirewallClick()
{
    emit firewallRequested();
}

void TfrmFTP::btnWizardClick()
{
    emit wizardRequested();
}

void TfrmFTP::btnClearClick()
{
    // Only the edits are emptied; the current profile keeps its values until OK or Save Profile As
    // takes them.
    for (QLineEdit *e : {edFTP, edUser, edPassword, edFTPHomeDirectory, edWWW, edHTTPHomeDirectory})
        e->clear();
}

void TfrmFTP::btnOKClick()
{
    // What the profile file could not hold is refused here too, so nothing is cut later.
    if (!editsStorable())
        return;
    // With no profile loaded or saved yet, the edits are taken under the name default.prf.
    if (m_files.ProfileName.isEmpty())
        m_files.ProfileName = QStringLiteral("default.prf");
    takeEdits();
    QString error;
    // A failed store only warns: the edits are already in use and the dialog still closes.
    if (!m_machine.writeChecked(QStringLiteral("LastProfile"), m_files.ProfileName, &error))
        ui::showError(QStringLiteral("The profile %1 is used now, but it could not be stored as the profile to use at "
                                     "the next start.\n%2")
                          .arg(m_files.ProfileName, error));
    // This is emitted before accept, when the taken values are already in m_upload.
    emit profileTaken();
    accept();
}

} // namespace albumui
