#include "album/ui/treefollow.h"

#include <QDir>
#include <QFileSystemModel>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QEvent>
#include <QTreeView>

namespace albumui {

namespace {

// Brings a tree's current folder into view whenever a folder above it is listed (the browse at
// start lists them one by one in the background; a busy temporary or downloads folder above it is
// listed again and again), from the moment it becomes current until the user scrolls the tree:
// from then on the view stays where the user put it.
class CurrentFolderFollow : public QObject
{
public:
    CurrentFolderFollow(QTreeView *tree, QFileSystemModel *model) : QObject(tree), m_tree(tree), m_model(model)
    {
        connect(model, &QFileSystemModel::directoryLoaded, this, [this](const QString &loaded) { listed(loaded); });
        connect(tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
                [this](const QModelIndex &current) { m_following = current.isValid(); });
        // The bars' actions are the user's own: a drag, a click, the wheel.
        for (QScrollBar *bar : {tree->verticalScrollBar(), tree->horizontalScrollBar()})
            connect(bar, &QAbstractSlider::actionTriggered, this, [this] { m_following = false; });
        tree->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Wheel)
            m_following = false;
        return QObject::eventFilter(watched, event);
    }

private:
    void listed(const QString &loaded)
    {
        const QModelIndex current = m_tree->currentIndex();
        if (!m_following || !current.isValid())
            return;
        const QString folder = QDir::cleanPath(loaded);
        const QString path = m_model->filePath(current);
        if (path.startsWith(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/')))
            m_tree->scrollTo(current, QAbstractItemView::PositionAtCenter);
    }

    QTreeView *m_tree;
    QFileSystemModel *m_model;
    bool m_following = false;
};

} // namespace

void keepCurrentFolderInView(QTreeView *tree)
{
    if (auto *model = qobject_cast<QFileSystemModel *>(tree->model()))
        new CurrentFolderFollow(tree, model);
}

} // namespace albumui
