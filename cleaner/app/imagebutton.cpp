/*
 * Builds a named tool button with a 48-pixel icon above its caption. It shows the hand pointer and
 * stays flat until hovered.
 */
#include "cleaner/app/imagebutton.h"

#include "platform/ui/named.h"

#include <QToolButton>

namespace app {

QToolButton *imageButton(QWidget *parent, const char *name, const QString &text, const QIcon &icon)
{
    auto *button = ui::named(new QToolButton(parent), name);
    button->setText(text);
    button->setIcon(icon);
    button->setIconSize(QSize(48, 48));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoRaise(true);
    return button;
}

} // namespace app
