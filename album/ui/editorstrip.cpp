/*
 * A horizontally scrolling row of square cells, one per column, whose contents a caller-given draw
 * function paints. Each column's position comes from ColumnStep (cell plus gap) minus the scroll
 * bar value, which cellRect, columnAt and the drag code share. Presses, drags and keys never move
 * the current column themselves. They emit cellPressed, cellDragged, columnRequested or
 * deletePressed, and only setCurrentColumn moves it.
 */
#include "album/ui/editorstrip.h"

#include "platform/ui/guard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace albumui {

EditorStrip::EditorStrip(QWidget *parent) : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::StrongFocus);
    horizontalScrollBar()->setSingleStep(ColumnStep);
    QPalette p = viewport()->palette();
    p.setColor(QPalette::Window, QColor(128, 128, 128));
    p.setColor(QPalette::Base, QColor(128, 128, 128));
    viewport()->setPalette(p);
    viewport()->setAutoFillBackground(true);
}

void EditorStrip::setColumnCount(int count)
{
    m_count = qMax(0, count);
    // Keeps the current column inside the new count. With zero columns it becomes 0.
    m_current = qBound(0, m_current, qMax(0, m_count - 1));
    updateScrollRange();
    viewport()->update();
}

void EditorStrip::setCurrentColumn(int column)
{
    if (column < 0 || column >= m_count)
        return;
    m_current = column;
    QScrollBar *bar = horizontalScrollBar();
    // Scrolls just enough to show the whole cell: a cell left of the view aligns its left edge,
    // and one right of it aligns its right edge.
    const int left = column * ColumnStep;
    if (left < bar->value())
        bar->setValue(left);
    else if (left + CellSize > bar->value() + viewport()->width())
        bar->setValue(left + CellSize - viewport()->width());
    viewport()->update();
}

bool EditorStrip::allColumnsFit() const
{
    // Compares against the widget's width, not the viewport's.
    return m_count * ColumnStep <= width();
}

int EditorStrip::columnAt(int x) const
{
    const int content = x + horizontalScrollBar()->value();
    if (content < 0)
        return -1;
    const int column = content / ColumnStep;
    // Say ColumnStep is 100 and CellSize 90, with the view scrolled to 50. x 30 gives content 80,
    // column 0. x 45 gives content 95, which falls in the gap, so -1.
    return content % ColumnStep < CellSize ? column : -1;
}

QRect EditorStrip::cellRect(int column) const
{
    return {column * ColumnStep - horizontalScrollBar()->value(), 0, CellSize, CellSize};
}

void EditorStrip::updateScrollRange()
{
    // The range ends where the last step's right edge, its gap included, meets the viewport's
    // right edge.
    horizontalScrollBar()->setRange(0, qMax(0, m_count * ColumnStep - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
}

void EditorStrip::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRange();
}

void EditorStrip::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    // Starts at the column whose step contains the scroll position and stops once a cell begins
    // past the right edge.
    const int first = qMax(0, horizontalScrollBar()->value() / ColumnStep);
    for (int column = first; column < m_count; ++column) {
        const QRect cell = cellRect(column);
        if (cell.left() > viewport()->width())
            break;
        painter.fillRect(cell, Qt::white);
        if (m_draw) {
            // save and restore stop the clip, and whatever the draw function sets, from reaching
            // the next cell and the drop frame.
            painter.save();
            painter.setClipRect(cell);
            ui::guard([&] { m_draw(painter, column, cell); });
            painter.restore();
        }
    }
    if (m_dragFrom >= 0 && m_dropAt >= 0) {
        // Where the dragged photo would go.
        const QRect target = cellRect(m_dropAt);
        painter.setPen(QPen(Qt::blue, 3));
        painter.drawRect(target.adjusted(1, 1, -2, -2));
    }
}

void EditorStrip::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    setFocus(Qt::MouseFocusReason);
    const int column = columnAt(event->position().toPoint().x());
    if (column < 0 || column >= m_count)
        return;
    m_pressPos = event->position().toPoint();
    m_dragFrom = column;
    // m_dropAt stays -1 until the pointer moves at least startDragDistance, so a plain click never
    // emits cellDragged.
    m_dropAt = -1;
    emit cellPressed(column);
}

void EditorStrip::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragFrom < 0 || !(event->buttons() & Qt::LeftButton))
        return;
    const QPoint pos = event->position().toPoint();
    if (m_dropAt < 0 && (pos - m_pressPos).manhattanLength() < QApplication::startDragDistance())
        return;
    const int content = pos.x() + horizontalScrollBar()->value();
    // Unlike columnAt, a gap or a position beyond either end maps to the nearest column.
    m_dropAt = qBound(0, content / ColumnStep, qMax(0, m_count - 1));
    viewport()->update();
}

void EditorStrip::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int from = m_dragFrom;
    const int to = m_dropAt;
    m_dragFrom = -1;
    m_dropAt = -1;
    viewport()->update();
    // A drop on the starting column emits nothing.
    if (from >= 0 && to >= 0 && from != to)
        emit cellDragged(from, to);
}

void EditorStrip::keyPressEvent(QKeyEvent *event)
{
    int column = -1;
    switch (event->key()) {
    case Qt::Key_Left: column = m_current - 1; break;
    case Qt::Key_Right: column = m_current + 1; break;
    case Qt::Key_Home: column = 0; break;
    case Qt::Key_End: column = m_count - 1; break;
    // Delete is emitted whatever the count or the current column.
    case Qt::Key_Delete: emit deletePressed(); return;
    default: QAbstractScrollArea::keyPressEvent(event); return;
    }
    // Example: Left at column 0 gives -1 and is ignored, and End with no columns gives -1 too.
    if (column >= 0 && column < m_count && column != m_current)
        emit columnRequested(column);
}

} // namespace albumui
