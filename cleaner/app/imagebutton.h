#pragma once

#include <QIcon>
#include <QString>

class QToolButton;
class QWidget;

namespace app {

// The cleaner's image buttons: a 48-pixel picture over its caption, flat until the pointer
// is over it, with the hand pointer.
QToolButton *imageButton(QWidget *parent, const char *name, const QString &text, const QIcon &icon);

} // namespace app
