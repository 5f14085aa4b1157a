/*
 * Edits whether uploads go through a proxy or firewall, and how. FormShow copies the settings in
 * use into the controls, and cbFirewallClick enables the proxy fields only while the enable box is
 * ticked. btnOKClick validates the port and then the whole set before writing album.cfg in the
 * program folder and copying the set into the values in use. Cancel rejects without touching
 * either.
 */
#include "album/ui/tfrmfirewall.h"

#include "album/document/programsettings.h"
#include "album/document/programvalues.h"
#include "album/publish/proxysettings.h"
#include "album/ui/pagewidgets.h"
#include "platform/ui/dialoggeometry.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using namespace document;

namespace albumui {

TfrmFirewall *frmFirewall = nullptr;

TfrmFirewall::TfrmFirewall(ProgramValues &values, QWidget *parent) : QDialog(parent), m_values(values)
{
    setObjectName(QStringLiteral("frmFirewall"));
    setWindowTitle(QStringLiteral("Proxy Settings"));

    cbFirewall = check(this, "cbFirewall", QStringLiteral("Enable Firewall Authenticaion"), false, 16, 14);
    label(this, "lblProxyName", QStringLiteral("Proxy Name"), 16, 48);
    edProxyName = lineEdit(this, "edProxyName", QStringLiteral("ProxyServerName"), 140, 44, 220);
    label(this, "lblProxyPort", QStringLiteral("Proxy Port"), 16, 80);
    edProxyPort = lineEdit(this, "edProxyPort", QStringLiteral("21"), 140, 76, 70);
    label(this, "lblProxyUser", QStringLiteral("Firewall User Id"), 16, 112);
    edProxyUser = lineEdit(this, "edProxyUser", QString(), 140, 108, 220);
    label(this, "lblPassword", QStringLiteral("Firewall Password"), 16, 144);
    edPassword = lineEdit(this, "edPassword", QString(), 140, 140, 220);
    edPassword->setEchoMode(QLineEdit::Password);
    label(this, "lblFirewallType", QStringLiteral("Firewall Type"), 16, 176);
    // The combo is editable but adds nothing to its list: a typed type other than the three items
    // still reaches currentText and is judged by ProxyRefusal.
    cbFirewallType = named(new QComboBox(this), "cbFirewallType");
    cbFirewallType->setEditable(true);
    cbFirewallType->addItems({QStringLiteral("User"), QStringLiteral("Open"), QStringLiteral("Site")});
    cbFirewallType->setInsertPolicy(QComboBox::NoInsert);
    cbFirewallType->setEditText(QStringLiteral("User"));
    cbFirewallType->setGeometry(140, 172, 120, 24);
    cbPassiveMode = check(this, "cbPassiveMode", QStringLiteral("Passive Mode (normally used with firewall)"), false,
                          16, 210);
    btnOK = pushButton(this, "btnOK", QStringLiteral("OK"), 170, 246, 90);
    btnCancel = pushButton(this, "btnCancel", QStringLiteral("Cancel"), 270, 246, 90);
    btnOK->setDefault(true);
    // This is applied before the toggled signal is connected, so the fields start disabled to
    // match the unticked box. Passive mode is never disabled.
    cbFirewallClick();
    ui::sizeToControls(*this, *edProxyName, *btnOK);

    connect(cbFirewall, &QCheckBox::toggled, this, ui::guarded([this] { cbFirewallClick(); }));
    connect(btnOK, &QPushButton::clicked, this, ui::guarded([this] { btnOKClick(); }));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmFirewall::FormShow()
{
    const ProgramValues &v = m_values;
    cbFirewall->setChecked(v.ProxyEnabled);
    // setChecked emits toggled only when the state changes, so the enabled state is also applied
    // here directly.
    cbFirewallClick();
    edProxyName->setText(v.ProxyName);
    edProxyPort->setText(QString::number(v.ProxyPort));
    edProxyUser->setText(v.ProxyUser);
    edPassword->setText(v.ProxyPassword);
    // The edit text shows a stored type even when it is not one of the items.
    cbFirewallType->setEditText(v.FirewallType);
    cbPassiveMode->setChecked(v.ProxyPassiveMode);
}

void TfrmFirewall::cbFirewallClick()
{
    const bool on = cbFirewall->isChecked();
    for (QWidget *w :
         std::initializer_list<QWidget *>{edProxyName, edProxyPort, cbFirewallType, edPassword, edProxyUser})
        w->setEnabled(on);
}

void TfrmFirewall::btnOKClick()
{
    // Every field is checked before album.cfg is touched, so a bad port
    // leaves the file and the settings in use as they were.
    const std::optional<int> port = PortFromText(edProxyPort->text());
    if (!port) {
        ui::showError(QLatin1String(publish::BadProxyPortText));
        // A disabled field cannot take focus. The port is checked even when the firewall box is
        // off.
        if (edProxyPort->isEnabled())
            edProxyPort->setFocus();
        return;
    }
    const publish::ProxySettings proxy{
        cbFirewall->isChecked(), edProxyName->text(), *port, cbFirewallType->currentText(), cbPassiveMode->isChecked(),
        edProxyUser->text(),     edPassword->text()};
    // An empty refusal means the settings are accepted; otherwise its text is shown and the dialog
    // stays open.
    const QString refusal = publish::ProxyRefusal(proxy);
    if (!refusal.isEmpty()) {
        ui::showError(refusal);
        return;
    }
    // The file is written before the values in use change, and the dialog closes only after both.
    publish::WriteProxySettings(m_values.ProgramFolder + QStringLiteral("album.cfg"), proxy);
    publish::TakeProxySettings(proxy, m_values);
    accept();
}

} // namespace albumui
