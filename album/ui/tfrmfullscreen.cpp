/*
 * Shows one picture full screen. On each showing the window maximizes itself and loads the file
 * named by FileName into m_picture. Each paint fills the window black, draws the picture centred
 * at the scale FitScale picks, and writes that scale and an Escape hint in the top-left corner.
 * Escape or the context menu's Exit entry closes the window.
 */
#include "album/ui/tfrmfullscreen.h"

#include "platform/picture/pictureloader.h"
#include "platform/ui/guard.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>

#include <algorithm>

namespace albumui {

TfrmFullScreen::TfrmFullScreen(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), PopupMenu1(new QMenu(this)),
      Exit1(PopupMenu1->addAction(QStringLiteral("&Exit")))
{
    setObjectName(QStringLiteral("frmFullScreen"));
    setWindowTitle(QStringLiteral("Full Screen Mode"));
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Exit1->setObjectName(QStringLiteral("Exit1"));
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            ui::guarded([this](const QPoint &pos) { PopupMenu1->popup(mapToGlobal(pos)); }));
    connect(Exit1, &QAction::triggered, this, ui::guarded([this] { close(); }));
}

// A picture that already fits, or has no area, stays at 1. Otherwise the tighter of the two ratios
// wins, so both sides fit. Example: 4000x3000 on 1920x1080 gives min(0.48, 0.36) = 0.36, drawn at
// 1440x1080.
double TfrmFullScreen::FitScale(QSize picture, QSize screen)
{
    if (picture.isEmpty() || (picture.width() <= screen.width() && picture.height() <= screen.height()))
        return 1.0;
    return std::min(double(screen.width()) / picture.width(), double(screen.height()) / picture.height());
}

void TfrmFullScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    ui::guard([this] {
        setWindowState(windowState() | Qt::WindowMaximized);
        // An empty name gives a null image, which paintEvent shows as plain black. The file is
        // read again at every showing, so a new FileName takes effect on the next show.
        m_picture = FileName.isEmpty() ? QImage() : picture::LoadPicture(FileName);
        update();
    });
}

void TfrmFullScreen::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (m_picture.isNull())
        return;
    const double scale = FitScale(m_picture.size(), size());
    const QSize shown(int(m_picture.width() * scale), int(m_picture.height() * scale));
    // The leftover space is split evenly on both sides: an 800-pixel-wide picture at scale 1 in a
    // 1920-pixel window starts at x 560.
    const QRect target(QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, m_picture);

    QFont font = p.font();
    font.setPointSize(8);
    p.setFont(font);
    p.setPen(Qt::white);
    const int ascent = p.fontMetrics().ascent(); // text placed by the top of its cell
    // The percentage is truncated, not rounded: a scale of 0.3549 reads "Scaled:35%".
    p.drawText(1, 1 + ascent, QStringLiteral("Scaled:%1%").arg(int(scale * 100)));
    p.drawText(1, 16 + ascent, QStringLiteral("ESC to Exit"));
}

void TfrmFullScreen::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        ui::guard([this] { close(); });
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace albumui
