/*
 * Wraps a QButtonGroup whose button ids are the item indexes, so checkedId() doubles as the item
 * index and is -1 when nothing is chosen.
 */
#include "album/ui/radiogroup.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

namespace albumui {

RadioGroup::RadioGroup(const QString &caption, const QStringList &items, int columns, QWidget *parent)
    : QGroupBox(caption, parent), m_buttons(new QButtonGroup(this))
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(8, caption.isEmpty() ? 6 : 4, 8, 6);
    grid->setVerticalSpacing(2);
    // Items fill the columns top to bottom: 5 items in 2 columns give rows = 3, with items 0 to 2
    // in column 0 and items 3 and 4 in column 1.
    const int rows = (int(items.size()) + columns - 1) / qMax(1, columns);
    for (int i = 0; i < items.size(); ++i) {
        auto *button = new QRadioButton(items[i], this);
        m_buttons->addButton(button, i);
        grid->addWidget(button, i % rows, i / rows);
    }
    connect(m_buttons, &QButtonGroup::idClicked, this, &RadioGroup::itemClicked);
}

int RadioGroup::itemIndex() const
{
    return m_buttons->checkedId();
}

int RadioGroup::count() const
{
    return int(m_buttons->buttons().size());
}

void RadioGroup::setItemIndex(int index)
{
    if (index == itemIndex())
        return;
    // Any out-of-range index clears the choice. An out-of-range index other than -1 still emits
    // itemClicked(-1), even when nothing was chosen before.
    if (index < 0 || index >= count()) {
        // No item chosen: an exclusive group cannot uncheck directly.
        if (QAbstractButton *checked = m_buttons->checkedButton()) {
            m_buttons->setExclusive(false);
            checked->setChecked(false);
            m_buttons->setExclusive(true);
        }
    } else {
        m_buttons->button(index)->setChecked(true);
    }
    emit itemClicked(itemIndex());
}

} // namespace albumui
