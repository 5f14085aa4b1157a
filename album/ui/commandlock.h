#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QAction;
class QWidget;

namespace albumui {

// Keeps a window's commands out of reach while a long run goes on: disables
// widgets and actions, and holds back mouse clicks on objects that must stay
// looking enabled. release() gives back exactly what lock() took.
class CommandLock : public QObject
{
    Q_OBJECT

public:
    explicit CommandLock(QObject *parent = nullptr);

    // Widgets and actions already disabled stay as they are after release().
    void lock(const QList<QWidget *> &widgets, const QList<QAction *> &actions, const QList<QObject *> &heldClicks);
    void release();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<QPointer<QWidget>> m_disabledWidgets;
    QList<QPointer<QAction>> m_disabledActions;
    QList<QPointer<QObject>> m_heldClicks;
};

} // namespace albumui
