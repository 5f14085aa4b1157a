#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>

class QPlainTextEdit;
class QPushButton;

namespace albumui {

// "Pixoria Detail Log": the album, web and FTP settings as a report for
// support, rebuilt from the live settings at every showing.
class TfrmLog : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmLog(QWidget *parent = nullptr);

    QPlainTextEdit *Memo1;
    QPushButton *BitBtn1;

    // The report's lines; the window provides them.
    std::function<QStringList()> report;

    void FormShow();

protected:
    void resizeEvent(QResizeEvent *event) override;
};

extern TfrmLog *frmLog;

} // namespace albumui
