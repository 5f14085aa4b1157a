/*
 * Reads and writes the live album settings through widgets looked up by object name, first in the
 * preferences dialog and then in the main window. Each accessor finds its widget, casts it to the
 * kinds it accepts and throws core::Error for a missing name or for a widget of another kind, so a
 * mistyped control name fails with a message instead of yielding an empty value.
 */
#include "album/ui/formsettingscontrols.h"

#include "album/ui/radiogroup.h"
#include "platform/core/error.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace albumui {

FormSettingsControls::FormSettingsControls(QWidget *preferences, QWidget *mainWindow,
                                           std::function<void(const QString &)> onOutputFolderRead)
    : m_preferences(preferences), m_mainWindow(mainWindow), m_onOutputFolderRead(std::move(onOutputFolderRead))
{
}

QWidget *FormSettingsControls::find(const QString &control) const
{
    // The preferences dialog is searched first, so a name present in both forms resolves to its
    // control; a null form is skipped, and findChild searches all descendants, not only direct
    // children.
    for (QWidget *form : {m_preferences, m_mainWindow}) {
        if (!form)
            continue;
        if (auto *w = form->findChild<QWidget *>(control))
            return w;
    }
    throw core::Error(QStringLiteral("The settings control %1 does not exist.").arg(control));
}

QString FormSettingsControls::text(const QString &control) const
{
    QWidget *w = find(control);
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->text();
    if (auto *c = qobject_cast<QComboBox *>(w))
        return c->currentText();
    throw core::Error(QStringLiteral("%1 holds no text.").arg(control));
}

void FormSettingsControls::setText(const QString &control, const QString &value)
{
    QWidget *w = find(control);
    if (auto *e = qobject_cast<QLineEdit *>(w))
        e->setText(value);
    else if (auto *c = qobject_cast<QComboBox *>(w); c && c->isEditable())
        c->setCurrentText(value);
    else
        throw core::Error(QStringLiteral("%1 holds no text.").arg(control));
}

bool FormSettingsControls::isChecked(const QString &control) const
{
    if (auto *c = qobject_cast<QCheckBox *>(find(control)))
        return c->isChecked();
    throw core::Error(QStringLiteral("%1 is not a check box.").arg(control));
}

void FormSettingsControls::setChecked(const QString &control, bool checked)
{
    if (auto *c = qobject_cast<QCheckBox *>(find(control)))
        c->setChecked(checked);
    else
        throw core::Error(QStringLiteral("%1 is not a check box.").arg(control));
}

int FormSettingsControls::itemIndex(const QString &control) const
{
    QWidget *w = find(control);
    if (auto *r = qobject_cast<RadioGroup *>(w))
        return r->itemIndex();
    if (auto *c = qobject_cast<QComboBox *>(w))
        return c->currentIndex();
    throw core::Error(QStringLiteral("%1 has no items.").arg(control));
}

void FormSettingsControls::setItemIndex(const QString &control, int index)
{
    QWidget *w = find(control);
    if (auto *r = qobject_cast<RadioGroup *>(w))
        r->setItemIndex(index);
    else if (auto *c = qobject_cast<QComboBox *>(w))
        c->setCurrentIndex(index >= 0 && index < c->count() ? index : -1);
    else
        throw core::Error(QStringLiteral("%1 has no items.").arg(control));
}

void FormSettingsControls::setEnabled(const QString &control, bool enabled)
{
    find(control)->setEnabled(enabled);
}

void FormSettingsControls::outputFolderRead(const QString &folder)
{
    // Without a callback the folder that was read is ignored.
    if (m_onOutputFolderRead)
        m_onOutputFolderRead(folder);
}

} // namespace albumui
