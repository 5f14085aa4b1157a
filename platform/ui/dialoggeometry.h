#pragma once

#include <QPoint>
#include <QSize>

class QWidget;

// How every dialog form sizes itself once when it is made, and where a
// command puts it before showing it. The pure functions take plain numbers so
// they are tested without a screen.
namespace ui {

// Width = right edge of the chosen control (left + width) + 40;
// height = bottom edge of the chosen button (top + height) + 40.
QSize dialogSize(int controlRight, int buttonBottom);

// Left = screen width / 2 - dialog width / 2, top likewise; each halving
// truncates toward zero on its own.
QPoint centredPosition(QSize screen, QSize dialog);

// Sizes dialog from the right edge of widthControl and the bottom edge of
// heightButton, both taken in dialog's coordinates.
void sizeToControls(QWidget &dialog, const QWidget &widthControl, const QWidget &heightButton);

// Moves dialog to centredPosition on the primary screen.
void centreOnScreen(QWidget &dialog);

} // namespace ui
