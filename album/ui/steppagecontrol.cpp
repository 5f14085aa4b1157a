/*
 * A tab widget whose tab bar's mouse, wheel and key input is intercepted, so every page change
 * goes through requestPage, which lets the optional changing callback refuse the change. neighbour
 * finds the next enabled and visible tab in a given direction. handleTabKey serves both the tab
 * bar, through the event filter, and the control itself, through keyPressEvent.
 */
#include "album/ui/steppagecontrol.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTabBar>
#include <QWheelEvent>

namespace albumui {

StepPageControl::StepPageControl(QWidget *parent) : QTabWidget(parent)
{
    tabBar()->installEventFilter(this);
}

void StepPageControl::requestPage(int index)
{
    // Out-of-range targets are ignored; this covers -1, returned by tabAt for a point off every
    // tab and by neighbour when no tab is found.
    if (index < 0 || index >= count() || index == currentIndex())
        return;
    // The change goes ahead when no callback is set or when the callback returns true.
    if (changing && !changing(index))
        return;
    setCurrentIndex(index);
}

int StepPageControl::neighbour(int step) const
{
    // Disabled and hidden tabs are skipped; -1 means none is found in that direction, for example
    // stepping right from the last tab.
    for (int i = currentIndex() + step; i >= 0 && i < count(); i += step) {
        if (isTabEnabled(i) && isTabVisible(i))
            return i;
    }
    return -1;
}

bool StepPageControl::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != tabBar())
        return QTabWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // Other buttons are swallowed, so they never switch pages either.
        if (mouse->button() != Qt::LeftButton)
            return true;
        requestPage(tabBar()->tabAt(mouse->position().toPoint()));
        return true;
    }
    case QEvent::Wheel: {
        auto *wheel = static_cast<QWheelEvent *>(event);
        const QPoint delta = wheel->angleDelta();
        // The axis that moved more decides; a positive delta goes to the previous tab.
        const int d = qAbs(delta.y()) >= qAbs(delta.x()) ? delta.y() : delta.x();
        if (d != 0)
            requestPage(neighbour(d > 0 ? -1 : 1));
        return true;
    }
    case QEvent::KeyPress: return handleTabKey(static_cast<QKeyEvent *>(event));
    default: return QTabWidget::eventFilter(watched, event);
    }
}

void StepPageControl::keyPressEvent(QKeyEvent *event)
{
    if (!handleTabKey(event))
        QTabWidget::keyPressEvent(event);
}

bool StepPageControl::handleTabKey(QKeyEvent *event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    // -2 marks an unhandled key. -1 (no neighbour) still counts as handled, so the key is consumed
    // without a page change.
    int target = -2;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        if (!ctrl)
            target = neighbour(-1);
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        if (!ctrl)
            target = neighbour(1);
        break;
    case Qt::Key_Home: target = 0; break;
    case Qt::Key_End: target = count() - 1; break;
    case Qt::Key_Tab:
        if (ctrl)
            target = neighbour(1) >= 0 ? neighbour(1) : 0;
        break;
    case Qt::Key_Backtab:
        if (ctrl)
            target = neighbour(-1) >= 0 ? neighbour(-1) : count() - 1;
        break;
    case Qt::Key_PageDown:
        if (ctrl)
            target = neighbour(1);
        break;
    case Qt::Key_PageUp:
        if (ctrl)
            target = neighbour(-1);
        break;
    default: break;
    }
    if (target == -2)
        return false;
    requestPage(target);
    event->accept();
    return true;
}

} // namespace albumui
