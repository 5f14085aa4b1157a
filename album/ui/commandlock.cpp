/*
 * Disables only the widgets and actions that are enabled, recording each behind a QPointer, and
 * swallows mouse button events on the held objects. release removes the filters first, then
 * re-enables only what lock recorded, skipping objects deleted in the meantime.
 */
#include "album/ui/commandlock.h"

#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QWidget>

namespace albumui {

CommandLock::CommandLock(QObject *parent) : QObject(parent) {}

void CommandLock::lock(const QList<QWidget *> &widgets, const QList<QAction *> &actions,
                       const QList<QObject *> &heldClicks)
{
    for (QWidget *w : widgets) {
        if (w && w->isEnabled()) {
            w->setEnabled(false);
            m_disabledWidgets << w;
        }
    }
    for (QAction *action : actions) {
        // Separators and actions that carry a submenu are left as they are.
        if (action->isEnabled() && !action->isSeparator() && !action->menu()) {
            action->setEnabled(false);
            m_disabledActions << action;
        }
    }
    for (QObject *o : heldClicks) {
        m_heldClicks << o;
        o->installEventFilter(this);
    }
}

void CommandLock::release()
{
    for (const QPointer<QObject> &o : std::as_const(m_heldClicks))
        if (o)
            o->removeEventFilter(this);
    m_heldClicks.clear();
    for (const QPointer<QWidget> &w : std::as_const(m_disabledWidgets))
        if (w)
            w->setEnabled(true);
    m_disabledWidgets.clear();
    for (const QPointer<QAction> &a : std::as_const(m_disabledActions))
        if (a)
            a->setEnabled(true);
    m_disabledActions.clear();
}

bool CommandLock::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // Only mouse button events are swallowed. Keys and the wheel still reach held objects.
    if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick || type == QEvent::MouseButtonRelease)
        && m_heldClicks.contains(watched))
        return true;
    return QObject::eventFilter(watched, event);
}

} // namespace albumui
