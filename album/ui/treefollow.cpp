#include "album/ui/treefollow.h"

#include <QFileSystemModel>
#include <QTreeView>

namespace albumui {

void keepCurrentFolderInView(QTreeView *tree)
{
    auto *model = qobject_cast<QFileSystemModel *>(tree->model());
    if (!model)
        return;
    QObject::connect(model, &QFileSystemModel::directoryLoaded, tree, [tree, model](const QString &loaded) {
        const QModelIndex current = tree->currentIndex();
        if (!current.isValid())
            return;
        const QString folder = model->filePath(current);
        const QString parent = loaded.endsWith(QLatin1Char('/')) ? loaded : loaded + QLatin1Char('/');
        if (folder == loaded || folder.startsWith(parent))
            tree->scrollTo(current, QAbstractItemView::PositionAtCenter);
    });
}

} // namespace albumui
