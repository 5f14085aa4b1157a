/*
 * A frameless splash dialog shows a logo, a banner and a loading line, then accepts itself when
 * its two-second timer fires. It can also run one piece of work after it is visibly on screen. The
 * constructor builds the look and starts the timer. showWhile stores the work and enters the modal
 * loop. The first paintEvent after that queues the work on the loop, so it runs after the picture
 * has been drawn.
 */
#include "cleaner/app/frmsplash.h"

#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QTimer>
#include <QVBoxLayout>

namespace app {

frmSplash::frmSplash(const QString &programFolder, QWidget *parent)
    : QDialog(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    setCursor(Qt::WaitCursor);
    // The selector matches only the object name set above, so the child labels get neither the
    // background nor the border.
    setStyleSheet(QStringLiteral("#frmSplash { background: #d8e5ee; border: 2px solid #31587a; }"));

    auto *logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("imgLogo"));
    logo->setPixmap(QPixmap(programFolder + QStringLiteral("/saltrune-64.png")));
    auto *banner = new QLabel(this);
    banner->setObjectName(QStringLiteral("imgBanner"));
    banner->setPixmap(QPixmap(programFolder + QStringLiteral("/banner.png")));
    auto *loading = new QLabel(QStringLiteral("Loading..."), this);
    loading->setObjectName(QStringLiteral("lblLoading"));

    auto *top = new QHBoxLayout;
    top->addWidget(logo);
    top->addWidget(banner, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->addLayout(top);
    layout->addWidget(loading);
    setFixedSize(sizeHint());

    tmrUnload = new QTimer(this);
    tmrUnload->setObjectName(QStringLiteral("tmrUnload"));
    tmrUnload->setInterval(2000);
    connect(tmrUnload, &QTimer::timeout, this, ui::guarded([this] {
                // Stopped before accept, so the dialog is accepted only once.
                tmrUnload->stop();
                accept();
            }));
    tmrUnload->start();
}

void frmSplash::showWhile(std::function<void()> work)
{
    m_afterFirstPaint = std::move(work);
    ui::showModal(*this);
}

void frmSplash::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    // Only the first paint with work pending queues it: exchange empties the member, so later
    // repaints queue nothing.
    if (!m_afterFirstPaint)
        return;
    // The painted picture is flushed to the screen when this returns; the work comes after.
    QTimer::singleShot(0, this, ui::guarded(std::exchange(m_afterFirstPaint, nullptr)));
}

} // namespace app
