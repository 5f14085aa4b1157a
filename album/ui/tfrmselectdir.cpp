/*
 * Builds the folder choice dialog with just its object name and window title.
 */
#include "album/ui/tfrmselectdir.h"

namespace albumui {

TfrmSelectDir *frmSelectDir = nullptr;

TfrmSelectDir::TfrmSelectDir(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSelectDir"));
    setWindowTitle(QStringLiteral("Select Directory"));
}

} // namespace albumui
