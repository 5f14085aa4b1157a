/*
 * Shows one folder's picture files either as an icon-mode list of thumbnail cells drawn by a
 * private delegate, or through a hidden tree view laid over the list for the details style.
 * setPhotoModel gives both views the same PhotoFileModel and selection model; until it is called,
 * showFolder does nothing and setViewStyle only switches which view is shown. The delegate draws
 * each cell and toggles its tick on a left click in the box or on Space. Activating an entry in
 * either view emits fileExecuted with its path, and Page Up and Page Down use a step taken from
 * the layout.
 */
#include "album/ui/shellfilelist.h"

#include "album/ui/photofilemodel.h"
#include "album/ui/thumbnailloader.h"

#include <QFileSystemModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTreeView>

#include <algorithm>

namespace albumui {

namespace {

constexpr int Side = ThumbnailLoader::Side;

// A thumbnail cell: an etched frame around the 100 x 100 picture area, the
// picture centred in it, the check box in its corner and the name under it.
class ThumbnailDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        // Width is Side plus 20 of margin; height is the framed picture plus two text lines (name
        // and size) plus padding. With Side 100 and a 15 px font a cell is 120 by 160, the same as
        // the grid size set in the constructor (100 + 30 + 30).
        return {Side + 20, Side + 8 + 2 * option.fontMetrics.height() + 22};
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        painter->save();
        const QRect cell = option.rect;
        // The frame is Side + 4 square, centred across the cell and 2 px below its top; with a 120
        // px cell and Side 100 it starts (120 - 104) / 2 = 8 px in. checkRect repeats this left
        // edge so the box stays in the frame's corner.
        const QRect frame(cell.x() + (cell.width() - Side - 4) / 2, cell.y() + 2, Side + 4, Side + 4);
        if (opt.state & QStyle::State_Selected)
            painter->fillRect(cell, opt.palette.highlight());
        // Etched: a dark line with a light one inside.
        painter->setPen(opt.palette.color(QPalette::Dark));
        // The outer rectangle is shrunk by one so its line stays inside the frame, and the light
        // line sits one pixel inside it.
        painter->drawRect(frame.adjusted(0, 0, -1, -1));
        painter->setPen(opt.palette.color(QPalette::Light));
        painter->drawRect(frame.adjusted(1, 1, -2, -2));

        // The picture area is the frame inset by 2 on each side: Side by Side, clear of both
        // lines.
        const QRect picture = frame.adjusted(2, 2, -2, -2);
        const QVariant decoration = index.data(Qt::DecorationRole);
        if (decoration.userType() == QMetaType::QPixmap) {
            const QPixmap pixmap = decoration.value<QPixmap>();
            // Scaled to fit with its aspect ratio kept, but never enlarged: a 400 x 200 pixmap
            // becomes 100 x 50, centred with 25 px above and below, while a 60 x 40 one stays 60 x
            // 40.
            const QSize size = pixmap.size().scaled(picture.size(), Qt::KeepAspectRatio).boundedTo(pixmap.size());
            const QRect target(picture.x() + (picture.width() - size.width()) / 2,
                               picture.y() + (picture.height() - size.height()) / 2, size.width(), size.height());
            painter->drawPixmap(target, pixmap);
        } else {
            // Any other decoration is painted as an icon in the picture area inset 30 on each
            // side, 40 x 40 when Side is 100.
            const QIcon icon = decoration.value<QIcon>();
            icon.paint(painter, picture.adjusted(30, 30, -30, -30));
        }

        // The box is drawn at checkRect, the same rectangle editorEvent tests clicks against. Only
        // Qt::Checked draws it as on.
        QStyleOptionButton check;
        check.rect = checkRect(option);
        check.state = QStyle::State_Enabled
                      | (index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
        opt.widget->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &check, painter, opt.widget);

        // The text area starts 4 px under the frame with 2 px side margins; eliding in the middle
        // keeps both the start and the end of the name visible.
        const QRect text(cell.x() + 2, frame.bottom() + 4, cell.width() - 4, cell.bottom() - frame.bottom() - 4);
        painter->setPen(
            opt.palette.color(opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        const QString name = opt.fontMetrics.elidedText(index.data().toString(), Qt::ElideMiddle, text.width());
        painter->drawText(text, Qt::AlignHCenter | Qt::AlignTop, name);
        // The details line: the file's size as the details view shows it.
        const QString size = index.siblingAtColumn(1).data().toString();
        // The size line sits one font height below the name.
        painter->drawText(text.adjusted(0, opt.fontMetrics.height(), 0, 0), Qt::AlignHCenter | Qt::AlignTop,
                          opt.fontMetrics.elidedText(size, Qt::ElideRight, text.width()));
        painter->restore();
    }

    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override
    {
        // The tick flips on button release, and only for checkable entries. The result of setData
        // says whether the event was used.
        if (event->type() == QEvent::MouseButtonRelease && (index.flags() & Qt::ItemIsUserCheckable)) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::LeftButton && checkRect(option).contains(mouse->position().toPoint())) {
                const bool on = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
                return model->setData(index, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
            }
        }
        // Space flips the tick of the entry the event is for, whatever the mouse position.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space
            && (index.flags() & Qt::ItemIsUserCheckable)) {
            const bool on = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
            return model->setData(index, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
        }
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }

private:
    // A 16 x 16 box 4 px inside the frame's left edge and 6 px below the cell top, which is 4 px
    // inside the frame's top line.
    static QRect checkRect(const QStyleOptionViewItem &option)
    {
        const QRect cell = option.rect;
        const int left = cell.x() + (cell.width() - Side - 4) / 2;
        return {left + 4, cell.y() + 6, 16, 16};
    }
};

} // namespace

ShellFileList::ShellFileList(QWidget *parent) : QListView(parent), m_details(new QTreeView(this))
{
    setObjectName(QStringLiteral("fileList"));
    setViewMode(QListView::IconMode);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(true);
    setSpacing(0);
    // Grid width and height equal the delegate's sizeHint (Side + 8 + 22 = Side + 30), so cells
    // tile without gaps.
    setGridSize(QSize(Side + 20, Side + 30 + 2 * fontMetrics().height()));
    setIconSize(QSize(Side, Side));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setItemDelegate(new ThumbnailDelegate(this));

    // The details view is a child laid over the list and stays hidden until the details style is
    // chosen.
    m_details->setObjectName(QStringLiteral("fileListDetails"));
    m_details->setRootIsDecorated(false);
    m_details->setItemsExpandable(false);
    m_details->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_details->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_details->setUniformRowHeights(true);
    m_details->hide();

    // Both views use the same model, so execute can turn an index from either into a path.
    connect(this, &QAbstractItemView::activated, this, &ShellFileList::execute);
    connect(m_details, &QAbstractItemView::activated, this, &ShellFileList::execute);
}

void ShellFileList::setPhotoModel(PhotoFileModel *model)
{
    m_model = model;
    setModel(model);
    m_details->setModel(model);
    // Sharing the list's selection model keeps one selection across both views. This must follow
    // setModel, because setModel gives the list a new selection model.
    m_details->setSelectionModel(selectionModel());
    QHeaderView *header = m_details->header();
    header->setStretchLastSection(true);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->resizeSection(0, 150);
    header->resizeSection(1, 80);
}

void ShellFileList::showFolder(const QString &folder)
{
    if (!m_model)
        return;
    // setFolder returns the folder's index in the model, which becomes the root of both views.
    const QModelIndex root = m_model->setFolder(folder);
    setRootIndex(root);
    m_details->setRootIndex(root);
}

void ShellFileList::setViewStyle(ViewStyle style)
{
    m_style = style;
    if (m_model)
        m_model->setThumbnails(style == ViewStyle::Thumbnails);
    if (m_model) {
        // Both views are re-rooted at the current folder, mapping the source model's index for it
        // into the photo model.
        const QModelIndex root = m_model->mapFromSource(m_model->files()->index(m_model->folder()));
        setRootIndex(root);
        m_details->setRootIndex(root);
    }
    m_details->setVisible(style == ViewStyle::Details);
    if (style == ViewStyle::Details) {
        // In the details style the tree covers the whole list and is raised over it; focus goes to
        // whichever view is now shown.
        m_details->setGeometry(rect());
        m_details->raise();
        m_details->setFocus();
    } else {
        setFocus();
    }
}

void ShellFileList::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    // Keeps the details view covering the list after every resize.
    m_details->setGeometry(rect());
}

QModelIndex ShellFileList::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = currentIndex();
    const int count = model() ? model()->rowCount(rootIndex()) : 0;
    if ((action != MovePageDown && action != MovePageUp) || !current.isValid() || count == 0)
        return QListView::moveCursor(action, modifiers);
    // The icon view's own page step looks for an item a viewport's height away and, when the
    // list shows fewer rows than that, finds the one it started from. Here a page is the rows
    // that fit the viewport (at least one), across the columns the layout made.
    const int firstTop = rectForIndex(model()->index(0, 0, rootIndex())).top();
    // Columns are counted by walking the items while their top matches the first item's top.
    // Example: grid height 160, viewport 500 and 5 columns give a step of 5 * 3 = 15, so Page Down
    // from row 12 goes to 27, clamped to the last row.
    int columns = 1;
    while (columns < count && rectForIndex(model()->index(columns, 0, rootIndex())).top() == firstTop)
        ++columns;
    const int rowHeight = std::max(1, gridSize().height());
    const int step = columns * std::max(1, viewport()->height() / rowHeight);
    const int row = std::clamp(current.row() + (action == MovePageDown ? step : -step), 0, count - 1);
    return model()->index(row, current.column(), rootIndex());
}

void ShellFileList::execute(const QModelIndex &index)
{
    // Invalid indexes and a missing model emit nothing.
    if (m_model && index.isValid())
        emit fileExecuted(m_model->filePath(index));
}

} // namespace albumui
