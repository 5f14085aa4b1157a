#pragma once

#include <QDialog>

class QLabel;
class QTimer;

// The About box. At start it is the splash: it closes itself when its timer
// fires or when it is clicked.
class TfrmAbout : public QDialog
{
    Q_OBJECT

public:
    TfrmAbout(const QString &title, QWidget *parent = nullptr);

    QLabel *lblTitle;
    QTimer *Timer1;

protected:
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
};

extern TfrmAbout *frmAbout;
