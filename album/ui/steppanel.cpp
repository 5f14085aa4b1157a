/*
 * Builds one step panel as a frame holding a caption label and a picture label, and turns mouse
 * input on the frame and on both labels into separate signals. The panel filters the two labels'
 * events: a left press on either is consumed and reported as a caption or picture click, while
 * mouse moves over the picture are reported and then passed on. Left presses on the frame outside
 * the labels arrive through mousePressEvent as a panel click. Every emission runs inside
 * ui::guard.
 */
#include "album/ui/steppanel.h"

#include "platform/ui/guard.h"

#include <QImage>
#include <QLabel>
#include <QMouseEvent>

namespace albumui {

namespace {

bool leftPress(QEvent *event)
{
    // Only a press of the left button counts; releases, double clicks and other buttons give
    // false.
    return event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton;
}

} // namespace

StepPanel::StepPanel(int step, const QString &caption, const char *pictureName, QWidget *parent)
    : QFrame(parent), m_caption(new QLabel(caption, this)), m_picture(new QLabel(this))
{
    setObjectName(QStringLiteral("PanelStep%1").arg(step));
    setFrameShape(QFrame::NoFrame);
    setLineWidth(2);
    m_caption->setObjectName(QStringLiteral("lblStep%1").arg(step));
    m_caption->setGeometry(0, 3, 121, 18);
    m_caption->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The panel watches the caption's events, so a left press on it is reported as captionClicked
    // rather than as a press on the frame.
    m_caption->installEventFilter(this);
    m_picture->setObjectName(QLatin1String(pictureName));
    m_picture->setGeometry(28, 26, 64, 64);
    m_picture->setAlignment(Qt::AlignCenter);
    // Mouse tracking delivers move events with no button held, which pictureHovered depends on.
    m_picture->setMouseTracking(true);
    m_picture->installEventFilter(this);
}

void StepPanel::loadPicture(const QString &file)
{
    QImage image;
    if (!image.load(file, "BMP"))
        return;
    QImage masked = image.convertToFormat(QImage::Format_ARGB32);
    // The key is the exact colour of the bottom-left pixel; for example, a bitmap whose
    // bottom-left pixel is pure white loses every pure white pixel.
    const QRgb key = masked.pixel(0, masked.height() - 1);
    for (int y = 0; y < masked.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(masked.scanLine(y));
        for (int x = 0; x < masked.width(); ++x)
            if (row[x] == key)
                row[x] = 0;
    }
    m_picture->setPixmap(QPixmap::fromImage(masked));
}

void StepPanel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QFrame::mousePressEvent(event);
    ui::guard([this] { emit panelClicked(); });
}

bool StepPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_picture && event->type() == QEvent::MouseMove) {
        ui::guard([this] { emit pictureHovered(); });
        // Returning false lets the picture receive the move as well.
        return false;
    }
    if (!leftPress(event) || (watched != m_caption && watched != m_picture))
        return QFrame::eventFilter(watched, event);
    ui::guard([&] {
        if (watched == m_caption)
            emit captionClicked();
        else
            emit pictureClicked();
    });
    // The press is consumed, so the label's own handling never sees it.
    return true;
}

} // namespace albumui
