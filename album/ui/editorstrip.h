#pragma once

#include <QAbstractScrollArea>

#include <functional>

namespace albumui {

// The album editor's strip: one 100 x 100 cell per photo in a single row,
// separated by one-pixel grid lines, with a horizontal scroll bar. Its owner
// draws the cells; the strip reports what the user does to them: a press on
// a cell, a cell dragged to another column, a move with the arrow keys, the
// Delete key.
class EditorStrip : public QAbstractScrollArea
{
    Q_OBJECT

public:
    static constexpr int CellSize = 100;
    static constexpr int GridLine = 1;
    static constexpr int ColumnStep = CellSize + GridLine;

    using DrawCell = std::function<void(QPainter &canvas, int column, const QRect &cell)>;

    explicit EditorStrip(QWidget *parent = nullptr);

    void setDrawCell(DrawCell draw) { m_draw = std::move(draw); }
    int columnCount() const { return m_count; }
    void setColumnCount(int count);
    int currentColumn() const { return m_current; }
    // Sets the current column and scrolls it into view; reports nothing.
    void setCurrentColumn(int column);
    // Whether every column fits into the visible width.
    bool allColumnsFit() const;
    // The column under x (viewport coordinates), or -1 outside every column.
    int columnAt(int x) const;
    // The cell of column in viewport coordinates.
    QRect cellRect(int column) const;

signals:
    void cellPressed(int column);
    void cellDragged(int from, int to);
    void columnRequested(int column); // arrow keys, Home, End
    void deletePressed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateScrollRange();

    DrawCell m_draw;
    int m_count = 0;
    int m_current = 0;
    int m_dragFrom = -1;
    int m_dropAt = -1;
    QPoint m_pressPos;
};

} // namespace albumui
