/*
 * Asks for the name of a new photo album. It builds its label, name field and buttons at fixed
 * positions, and puts the focus in the name field at each showing. On OK it checks the name with
 * CheckNewCatalogName against CatalogFolder; only a name that passes stores its full path in
 * CatalogPath and accepts. Cancel rejects and leaves CatalogPath as it was.
 */
#include "album/ui/tfrmnewcatalog.h"

#include "album/document/catalognames.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace document;

namespace albumui {

TfrmNewCatalog *frmNewCatalog = nullptr;

TfrmNewCatalog::TfrmNewCatalog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmNewCatalog"));
    setWindowTitle(QStringLiteral("New Photo Album"));
    Label1 = new QLabel(QStringLiteral("Photo Album Name"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(16, 16, 200, 16);
    edCatalogName = new QLineEdit(this);
    edCatalogName->setObjectName(QStringLiteral("edCatalogName"));
    edCatalogName->setGeometry(16, 36, 281, 24);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setGeometry(136, 76, 75, 25);
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(222, 76, 75, 25);
    // Fits the controls: 16 + 281 + 20 = 317 wide, and 76 + 25 + 40 = 141 high.
    setFixedSize(edCatalogName->x() + edCatalogName->width() + 20, btnOK->y() + btnOK->height() + 40);
    connect(btnOK, &QPushButton::clicked, this, ui::guarded([this] { btnOKClick(); }));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmNewCatalog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    edCatalogName->setFocus();
}

void TfrmNewCatalog::btnOKClick()
{
    const QString name = edCatalogName->text();
    // An empty name does nothing, and the dialog stays open.
    if (name.isEmpty())
        return;
    const NewCatalogCheck check = CheckNewCatalogName(name, CatalogFolder);
    // An existing album gets an information box, and any other non-empty message gets an error
    // box; both keep the dialog open for another name.
    if (check.exists) {
        ui::showInformation(check.message);
        return;
    }
    if (!check.message.isEmpty()) {
        ui::showError(check.message);
        return;
    }
    CatalogPath = check.path;
    accept();
}

} // namespace albumui
