#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace albumui {

// The new-album dialog: asks for the name of a new photo album and checks it
// against the folder the album will be saved into. OK closes it only for a
// name that is free and can be created there.
class TfrmNewCatalog : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmNewCatalog(QWidget *parent = nullptr);

    QLabel *Label1;
    QLineEdit *edCatalogName;
    QPushButton *btnOK, *btnCancel;

    // Set by the command before showing: the folder a name without a folder
    // is taken in.
    QString CatalogFolder;
    // After OK: the album file's full path.
    QString CatalogPath;

    void btnOKClick();

protected:
    void showEvent(QShowEvent *event) override;
};

extern TfrmNewCatalog *frmNewCatalog;

} // namespace albumui
