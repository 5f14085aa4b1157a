/*
 * Sizes a dialog from the far edges of two of its controls plus a fixed margin, and centres it on
 * the primary screen; the widget functions only gather coordinates and pass them to the pure ones.
 */
#include "platform/ui/dialoggeometry.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

namespace ui {

namespace {

constexpr int margin = 40;

// Top-left of w in dialog's coordinates, also when w sits inside a panel.
QPoint originIn(const QWidget &dialog, const QWidget &w)
{
    // A child of a panel has pos() relative to that panel, so it is mapped into dialog; a direct
    // child's pos() is already in dialog's coordinates.
    return w.parentWidget() && w.parentWidget() != &dialog ? w.parentWidget()->mapTo(&dialog, w.pos()) : w.pos();
}

} // namespace

QSize dialogSize(int controlRight, int buttonBottom)
{
    return {controlRight + margin, buttonBottom + margin};
}

QPoint centredPosition(QSize screen, QSize dialog)
{
    // Each half is truncated on its own: a screen 1025 wide and a dialog 301 wide give 512 - 150 =
    // 362.
    return {screen.width() / 2 - dialog.width() / 2, screen.height() / 2 - dialog.height() / 2};
}

void sizeToControls(QWidget &dialog, const QWidget &widthControl, const QWidget &heightButton)
{
    const int right = originIn(dialog, widthControl).x() + widthControl.width();
    const int bottom = originIn(dialog, heightButton).y() + heightButton.height();
    dialog.resize(dialogSize(right, bottom));
}

void centreOnScreen(QWidget &dialog)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // With no primary screen, the dialog stays where it is.
    if (!screen)
        return;
    const QRect area = screen->geometry();
    dialog.move(area.topLeft() + centredPosition(area.size(), dialog.size()));
}

} // namespace ui
