#pragma once

#include <QDialog>

namespace albumui {

// Dialog forms that the program creates once at start and whose pages the
// commands that show them build. Each keeps its class and object name.

class TfrmSelectDir : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmSelectDir(QWidget *parent = nullptr);
};
extern TfrmSelectDir *frmSelectDir;

} // namespace albumui
