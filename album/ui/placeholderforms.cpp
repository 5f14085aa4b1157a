#include "album/ui/placeholderforms.h"

TfrmSelectDir *frmSelectDir = nullptr;

TfrmSelectDir::TfrmSelectDir(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSelectDir"));
    setWindowTitle(QStringLiteral("Select Folder"));
}
