/*
 * Owns one lazily created tray icon for a window and tracks whether the window is living in the
 * tray. ShowIcon creates and connects the icon on its first call, and later calls only refresh its
 * picture, tip and menu. m_running becomes true only where a tray exists.
 */
#include "cleaner/app/clstray.h"

#include <QMenu>
#include <QSystemTrayIcon>
#include <QWidget>

namespace app {

namespace {
constexpr int tipLength = 63;
}

clsTray::clsTray(QObject *parent) : QObject(parent) {}

clsTray::~clsTray() = default;

bool clsTray::isAvailable()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void clsTray::ShowIcon(QWidget &sysTrayForm, QMenu *menu)
{
    if (!m_icon) {
        // Made once and reused, so the activation handler is connected only once however often
        // ShowIcon runs.
        m_icon = new QSystemTrayIcon(this);
        m_icon->setObjectName(QStringLiteral("objTray"));
        connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::DoubleClick || reason == QSystemTrayIcon::Trigger)
                Q_EMIT restoreRequested();
        });
    }
    m_icon->setIcon(sysTrayForm.windowIcon());
    m_icon->setToolTip(sysTrayForm.windowTitle().left(tipLength));
    m_icon->setContextMenu(menu);
    // Without a tray the icon stays hidden and m_running keeps its value.
    if (isAvailable()) {
        m_icon->show();
        m_running = true;
    }
}

void clsTray::RemoveIcon(QWidget &)
{
    // The icon is hidden but kept, so a later ShowIcon reuses it.
    if (m_icon)
        m_icon->hide();
    m_running = false;
}

void clsTray::ChangeIcon(QWidget &, const QIcon &picNewIcon)
{
    // Ignored unless the icon is currently shown through ShowIcon.
    if (m_running && m_icon)
        m_icon->setIcon(picNewIcon);
}

void clsTray::ChangeToolTip(QWidget &, const QString &strNewTip)
{
    if (m_icon)
        m_icon->setToolTip(strNewTip.left(tipLength));
}

QString clsTray::toolTip() const
{
    // Empty before the first ShowIcon.
    return m_icon ? m_icon->toolTip() : QString();
}

} // namespace app
