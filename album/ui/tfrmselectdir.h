#pragma once

#include <QDialog>

namespace albumui {

// The folder choice dialog: created once at start, and no command shows it;
// it keeps its class and object name.
class TfrmSelectDir : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmSelectDir(QWidget *parent = nullptr);
};
extern TfrmSelectDir *frmSelectDir;

} // namespace albumui
