#pragma once

#include <QFrame>

class QLabel;

namespace albumui {

// One of the five step panels above the page control: a frame with the
// step's caption lblStepN and its picture. Each part reports its own click,
// and the picture reports the mouse moving over it.
class StepPanel : public QFrame
{
    Q_OBJECT

public:
    // step: 1..5; caption: the caption text; pictureName: the picture's name.
    StepPanel(int step, const QString &caption, const char *pictureName, QWidget *parent = nullptr);

    QLabel *caption() const { return m_caption; }
    QLabel *picture() const { return m_picture; }
    // Shows the Windows bitmap file as the step's picture, drawn transparently:
    // its bottom-left colour is the background. A missing file shows none.
    void loadPicture(const QString &file);

signals:
    void panelClicked();
    void captionClicked();
    void pictureClicked();
    void pictureHovered();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *m_caption;
    QLabel *m_picture;
};

} // namespace albumui
