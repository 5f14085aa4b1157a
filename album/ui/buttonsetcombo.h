#pragma once

#include <QComboBox>

#include <functional>

namespace albumui {

// A list combo box whose items its owner draws, each at a fixed height, both
// in the drop-down list and in the box itself. Typed characters are dropped,
// so an item is chosen from the list (or with the arrow keys) only.
class ButtonSetCombo : public QComboBox
{
    Q_OBJECT

public:
    using DrawItem = std::function<void(QPainter &canvas, int index, const QRect &rect)>;

    ButtonSetCombo(int itemHeight, QWidget *parent = nullptr);

    void setDrawItem(DrawItem draw) { m_draw = std::move(draw); }
    int itemHeight() const { return m_itemHeight; }
    // Draws item index into rect; the owner's drawing runs inside a guard.
    void drawItem(QPainter &canvas, int index, const QRect &rect) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int m_itemHeight;
    DrawItem m_draw;
};

} // namespace albumui
