#include "album/ui/photofilemodel.h"

#include "album/ui/checkstore.h"
#include "album/ui/photofilter.h"
#include "album/ui/thumbnailloader.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QPixmap>

namespace albumui {

PhotoFileModel::PhotoFileModel(CheckStore &checks, ThumbnailLoader &thumbnails, QObject *parent)
    : QSortFilterProxyModel(parent), m_checks(checks), m_thumbnails(thumbnails), m_files(new QFileSystemModel(this))
{
    m_files->setFilter(QDir::AllDirs | QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    m_files->setReadOnly(true);
    setSourceModel(m_files);
    setDynamicSortFilter(true);
    sort(0);
    connect(&m_thumbnails, &ThumbnailLoader::thumbnailReady, this, &PhotoFileModel::thumbnailReady);
}

QModelIndex PhotoFileModel::setFolder(const QString &folder)
{
    m_folder = QDir::cleanPath(folder);
    m_thumbnails.cancelPending();
    m_files->setRootPath(m_folder);
    invalidateFilter();
    return mapFromSource(m_files->index(m_folder));
}

QString PhotoFileModel::filePath(const QModelIndex &index) const
{
    return m_files->filePath(mapToSource(index));
}

bool PhotoFileModel::isHiddenFile(const QModelIndex &index) const
{
    return m_files->fileInfo(mapToSource(index)).isHidden();
}

void PhotoFileModel::setThumbnails(bool on)
{
    if (m_showThumbnails == on)
        return;
    beginResetModel();
    m_showThumbnails = on;
    endResetModel();
}

bool PhotoFileModel::listsBefore(const QString &nameA, const QString &nameB)
{
    const QString a = QFileInfo(nameA).suffix().toLower();
    const QString b = QFileInfo(nameB).suffix().toLower();
    if (a != b)
        return a < b;
    return QString::compare(nameA, nameB, Qt::CaseInsensitive) < 0;
}

void PhotoFileModel::ticksChanged()
{
    const QModelIndex root = mapFromSource(m_files->index(m_folder));
    const int rows = rowCount(root);
    if (rows > 0)
        emit dataChanged(index(0, 0, root), index(rows - 1, 0, root), {Qt::CheckStateRole});
}

bool PhotoFileModel::isListedFile(const QModelIndex &index) const
{
    return index.isValid() && index.column() == 0 && !m_files->isDir(mapToSource(index));
}

Qt::ItemFlags PhotoFileModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QSortFilterProxyModel::flags(index) & ~Qt::ItemIsEditable;
    if (isListedFile(index))
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant PhotoFileModel::data(const QModelIndex &index, int role) const
{
    if (isListedFile(index)) {
        if (role == Qt::CheckStateRole)
            return m_checks.isTicked(filePath(index)) ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::DecorationRole && m_showThumbnails) {
            const QModelIndex source = mapToSource(index);
            const QPixmap thumb = m_thumbnails.thumbnail(m_files->filePath(source), m_files->size(source),
                                                         m_files->lastModified(source));
            if (!thumb.isNull())
                return thumb;
        }
    }
    return QSortFilterProxyModel::data(index, role);
}

bool PhotoFileModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole || !isListedFile(index))
        return QSortFilterProxyModel::setData(index, value, role);
    m_checks.setTicked(filePath(index), value.toInt() == Qt::Checked);
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

bool PhotoFileModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    const QModelIndex source = m_files->index(sourceRow, 0, sourceParent);
    const QString path = m_files->filePath(source);
    if (m_files->isDir(source)) {
        // Only the folder's own chain of parents, so the folder can be the views' root.
        return m_folder == path
               || m_folder.startsWith(path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/'));
    }
    return m_files->filePath(sourceParent) == m_folder && isPhotoFileName(m_files->fileName(source));
}

bool PhotoFileModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    return listsBefore(m_files->fileName(left), m_files->fileName(right));
}

void PhotoFileModel::thumbnailReady(const QString &path)
{
    // A decode of a folder left behind: looking its file up would have the file system model
    // list that file again, beside the folder shown.
    if (QFileInfo(path).absolutePath() != m_folder)
        return;
    const QModelIndex index = mapFromSource(m_files->index(path));
    if (index.isValid())
        emit dataChanged(index, index, {Qt::DecorationRole});
}

} // namespace albumui
