#pragma once

#include "platform/ui/dialogseam.h"

#include <QDialog>

class QAbstractButton;
class QDialogButtonBox;
class QLabel;
class QScrollArea;

namespace ui {

// The message box the program shows: an icon, the text and the buttons. It
// always fits the screen it opens on: a text taller than there is room for,
// such as a long list of files, goes into a scrolling area, so the buttons
// stay in reach. The text is plain, never markup.
class MessageBoxDialog : public QDialog
{
    Q_OBJECT

public:
    MessageBoxDialog(BoxKind kind, const QString &caption, const QString &text, BoxButtons buttons,
                     QWidget *parent = nullptr);

    // The text as shown, one "\n" per line break.
    QString text() const;
    QScrollArea *textArea() const { return m_area; }
    // The button that gives answer; null when the box has none.
    QAbstractButton *button(BoxAnswer answer) const;
    // The answer of the button that closed the box; closing it by its frame
    // or with Esc answers OK, No or Cancel, by the buttons it has.
    BoxAnswer answer() const { return m_answer; }

private:
    void fitToScreen();

    QLabel *m_label;
    QScrollArea *m_area;
    QDialogButtonBox *m_buttons;
    BoxAnswer m_answer;
};

} // namespace ui
