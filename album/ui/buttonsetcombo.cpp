/*
 * A combo box whose items and current field are drawn by the m_draw callback instead of text and
 * icons. The delegate paints the selection background and pen for each list row and calls
 * drawItem; paintEvent draws the frame with text and icon emptied and calls drawItem for the
 * field. Printable typed characters are swallowed both in the box and in its list view, so typing
 * cannot move the selection, while arrows and other keys reach QComboBox.
 */
#include "album/ui/buttonsetcombo.h"

#include "platform/ui/guard.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QStylePainter>

namespace albumui {

namespace {

bool isTypedCharacter(const QKeyEvent &key)
{
    const QString text = key.text();
    // Only the first character is tested: Ctrl+A gives a control character and passes through.
    return !text.isEmpty() && text.at(0).isPrint();
}

// The drop-down list's items: the selection colour, then the owner's drawing.
class OwnerDrawnDelegate : public QStyledItemDelegate
{
public:
    explicit OwnerDrawnDelegate(ButtonSetCombo *combo) : QStyledItemDelegate(combo), m_combo(combo) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        // The background is filled first so the owner's drawing lands on the highlight and uses
        // the pen set next.
        painter->fillRect(option.rect, option.palette.brush(selected ? QPalette::Highlight : QPalette::Base));
        painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        m_combo->drawItem(*painter, index.row(), option.rect);
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Width comes from the base delegate; every row has the fixed itemHeight.
        return {QStyledItemDelegate::sizeHint(option, index).width(), m_combo->itemHeight()};
    }

private:
    ButtonSetCombo *m_combo;
};

} // namespace

ButtonSetCombo::ButtonSetCombo(int itemHeight, QWidget *parent) : QComboBox(parent), m_itemHeight(itemHeight)
{
    setItemDelegate(new OwnerDrawnDelegate(this));
    // A scrolling list, so the number of visible items holds in every style.
    setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    // The list view gets its own filter, as key presses there do not reach keyPressEvent.
    view()->installEventFilter(this);
}

void ButtonSetCombo::drawItem(QPainter &canvas, int index, const QRect &rect) const
{
    if (!m_draw)
        return;
    // save and restore keep whatever the callback changes on the painter out of the painting that
    // follows.
    canvas.save();
    ui::guard([&] { m_draw(canvas, index, rect); });
    canvas.restore();
}

void ButtonSetCombo::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // Emptied so the style draws only the frame and arrow.
    option.currentText.clear();
    option.currentIcon = {};
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // Covers the edit field before the owner draws into it.
    painter.fillRect(field, palette().brush(QPalette::Base));
    painter.setPen(palette().color(QPalette::Text));
    // currentIndex is -1 for an empty box, which is then left blank.
    if (currentIndex() >= 0)
        drawItem(painter, currentIndex(), field);
}

void ButtonSetCombo::keyPressEvent(QKeyEvent *event)
{
    if (isTypedCharacter(*event)) {
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

bool ButtonSetCombo::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == view() && event->type() == QEvent::KeyPress && isTypedCharacter(*static_cast<QKeyEvent *>(event)))
        return true;
    return QComboBox::eventFilter(watched, event);
}

} // namespace albumui
