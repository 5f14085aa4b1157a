/*
 * Defines four dialog classes whose constructors only set the object name and window title, plus
 * one global pointer per class, each starting as null.
 */
#include "album/ui/placeholderforms.h"

namespace albumui {

// Null until a form is assigned to it; the header declares it extern so other files can reach it.
TfrmSelectDir *frmSelectDir = nullptr;

TfrmSelectDir::TfrmSelectDir(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSelectDir"));
    setWindowTitle(QStringLiteral("Select Folder"));
}

TfrmWizard *frmWizard = nullptr;

TfrmWizard::TfrmWizard(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmWizard"));
    setWindowTitle(QStringLiteral("FTP Set-up Wizard"));
}

TfrmLog *frmLog = nullptr;

TfrmLog::TfrmLog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLog"));
    setWindowTitle(QStringLiteral("Settings Report"));
}

TfrmFirewall *frmFirewall = nullptr;

TfrmFirewall::TfrmFirewall(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmFirewall"));
    setWindowTitle(QStringLiteral("Firewall and Proxy Settings"));
}

} // namespace albumui
