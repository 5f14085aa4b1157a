#pragma once

#include <QObject>
#include <QString>

class QIcon;
class QMenu;
class QSystemTrayIcon;
class QWidget;

namespace app {

// The notification-area icon of the main window. Only the icon's own activations reach the
// window (double click or click: restore; the context menu: the tray menu); a mouse moving
// over the window does nothing. Where the desktop has no notification area the icon is not
// shown and bRunningInTray stays false, so the window is never hidden out of reach.
class clsTray : public QObject
{
    Q_OBJECT

public:
    explicit clsTray(QObject *parent = nullptr);
    ~clsTray() override;

    // The icon of the form, its caption as the tip; the menu pops up on the icon.
    void ShowIcon(QWidget &sysTrayForm, QMenu *menu);
    void RemoveIcon(QWidget &sysTrayForm);
    void ChangeIcon(QWidget &sysTrayForm, const QIcon &picNewIcon);
    // At most 63 characters show, as the notification record held.
    void ChangeToolTip(QWidget &sysTrayForm, const QString &strNewTip);

    bool bRunningInTray() const { return m_running; }
    void setRunningInTray(bool running) { m_running = running; }
    QString toolTip() const;

    // Whether minimising may hide the window into the notification area.
    static bool isAvailable();

Q_SIGNALS:
    void restoreRequested(); // double click (or click) on the icon

private:
    QSystemTrayIcon *m_icon = nullptr;
    bool m_running = false;
};

} // namespace app
