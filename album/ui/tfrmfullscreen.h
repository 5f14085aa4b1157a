#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

class QAction;
class QMenu;

namespace albumui {

// A borderless full-screen preview of one picture on black, scaled down to fit the screen.
// Nothing in the program opens it yet; FileName names the picture it shows.
class TfrmFullScreen : public QWidget
{
    Q_OBJECT

public:
    explicit TfrmFullScreen(QWidget *parent = nullptr);

    QString FileName;
    QMenu *PopupMenu1;
    QAction *Exit1; // "&Exit"

    // The scale the picture is drawn at on a screen of the given size: 1, or smaller to fit.
    static double FitScale(QSize picture, QSize screen);

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QImage m_picture;
};

} // namespace albumui
