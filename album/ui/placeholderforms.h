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

class TfrmWizard : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmWizard(QWidget *parent = nullptr);
};
extern TfrmWizard *frmWizard;

class TfrmLog : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmLog(QWidget *parent = nullptr);
};
extern TfrmLog *frmLog;

class TfrmFirewall : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmFirewall(QWidget *parent = nullptr);
};
extern TfrmFirewall *frmFirewall;

} // namespace albumui
