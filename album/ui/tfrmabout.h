#pragma once

#include <QDialog>

class QLabel;
class QTimer;

namespace albumui {

// The About box, also the start-up splash: its timer runs from the moment the
// box is made and closes it once, so the splash goes by itself while the box
// opened later from the menu stays until its picture is clicked.
class TfrmAbout : public QDialog
{
    Q_OBJECT

public:
    TfrmAbout(const QString &title, QWidget *parent = nullptr);

    void Image1Click();
    void Label3Click();
    void Timer1Timer();

    QLabel *Image1;
    QLabel *Label1;
    QLabel *Label2;
    QLabel *Label3;
    QTimer *Timer1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    bool m_shown = false;
    bool m_lapsedUnseen = false;
};

extern TfrmAbout *frmAbout;

} // namespace albumui
