/*
 * A sorted, filtered view over a QFileSystemModel that lists the photo files of one folder, with
 * ticks kept in a CheckStore and optional thumbnails from a ThumbnailLoader. setFolder points the
 * source model, the folder watch and the filter at one folder; the filter keeps only that folder's
 * chain of parents and the photo files directly in it, so a view can use the returned index as its
 * root. For each file drawn it caches a Stamp of size, time and a version string read with stat.
 * data shows size and time from that stamp when the source model's values are stale, and passes
 * the version with thumbnail requests. filesChanged and thumbnailReady emit dataChanged only for
 * rows in the current folder.
 */
#include "album/ui/photofilemodel.h"

#include "album/ui/checkstore.h"
#include "album/ui/photofilter.h"
#include "album/ui/thumbnailloader.h"
#include "platform/fileio/folderidentity.h"
#include "platform/fileio/folderwatch.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QFileSystemModel>
#include <QLocale>
#include <QPixmap>

#include <sys/stat.h>

namespace albumui {

PhotoFileModel::PhotoFileModel(CheckStore &checks, ThumbnailLoader &thumbnails, QObject *parent)
    : QSortFilterProxyModel(parent), m_checks(checks), m_thumbnails(thumbnails), m_files(new QFileSystemModel(this)),
      m_watch(new fileio::FolderWatch(this))
{
    // Folders must be included for the filter to keep the chain of parents; hidden files are
    // listed too.
    m_files->setFilter(QDir::AllDirs | QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    // Read-only in the source, and flags also strips ItemIsEditable, so the list cannot rename
    // files.
    m_files->setReadOnly(true);
    setSourceModel(m_files);
    // Dynamic sorting keeps rows in lessThan order as the source model adds files; sort(0)
    // switches sorting on.
    setDynamicSortFilter(true);
    sort(0);
    connect(&m_thumbnails, &ThumbnailLoader::thumbnailReady, this, &PhotoFileModel::thumbnailReady);
    connect(m_watch, &fileio::FolderWatch::filesChanged, this, &PhotoFileModel::filesChanged);
}

QModelIndex PhotoFileModel::setFolder(const QString &folder)
{
    m_folder = QDir::cleanPath(folder);
    // Thumbnails and stamps belong to the old folder, so they are dropped before the watch and the
    // source root move; invalidateFilter then reruns filterAcceptsRow for the new m_folder.
    m_thumbnails.cancelPending();
    m_stamps.clear();
    m_watch->watch(m_folder);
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
    // A reset because every row's decoration changes at once.
    beginResetModel();
    m_showThumbnails = on;
    endResetModel();
}

// Lower-cased extension first, then the whole name case-insensitively: "b.JPG" lists before
// "a.png" since "jpg" < "png"; a name without an extension has an empty suffix and lists first.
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
    // Repaints the ticks of all rows in the folder, e.g. after the CheckStore changed outside
    // setData.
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
            const QString path = filePath(index);
            // The stamp's version changes with the file's size, times or inode, and goes with the
            // path to the loader.
            const QPixmap thumb = m_thumbnails.thumbnail(path, shownStamp(mapToSource(index)).version);
            if (!thumb.isNull())
                return thumb;
        }
    }
    // The file-system model keeps a file's size and time until the time changes; a file written
    // over in place, or replaced by a copy that kept its time, shows them as they are now.
    if (role == Qt::DisplayRole && index.isValid() && (index.column() == 1 || index.column() == 3)) {
        const QModelIndex first = index.siblingAtColumn(0);
        if (isListedFile(first)) {
            const QModelIndex source = mapToSource(first);
            const Stamp &now = shownStamp(source);
            // Column 1 is the size and column 3 the modification time; only a stamp with a size of
            // at least zero or a valid time overrides the source model.
            if (index.column() == 1 && now.size >= 0 && now.size != m_files->size(source))
                return QLocale::system().formattedDataSize(now.size);
            if (index.column() == 3 && now.modified.isValid() && now.modified != m_files->lastModified(source))
                return QLocale::system().toString(now.modified, QLocale::ShortFormat);
        }
    }
    return QSortFilterProxyModel::data(index, role);
}

PhotoFileModel::Stamp PhotoFileModel::stampOf(const QString &path)
{
    // A failed stat gives a default Stamp. Example: tv_sec 1000 and tv_nsec 2500000 give 1000002
    // ms. The version joins size, modification and change times to the nanosecond and the inode,
    // so a copy that kept the old modification time still differs in change time or inode.
    struct stat st = {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    Stamp stamp;
    stamp.size = st.st_size;
    stamp.modified = QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000);
    stamp.version = QStringLiteral("%1|%2.%3|%4.%5|%6")
                        .arg(st.st_size)
                        .arg(st.st_mtim.tv_sec)
                        .arg(st.st_mtim.tv_nsec)
                        .arg(st.st_ctim.tv_sec)
                        .arg(st.st_ctim.tv_nsec)
                        .arg(fileio::identityOf(st).inode);
    return stamp;
}

const PhotoFileModel::Stamp &PhotoFileModel::shownStamp(const QModelIndex &source) const
{
    const QString path = m_files->filePath(source);
    // Stamps are cached by full path, since one file's stamp is read for each of its shown
    // columns.
    auto it = m_stamps.find(path);
    // Looked at again whenever the file-system model has heard of a change the watch has not.
    if (it == m_stamps.end() || it->size != m_files->size(source) || it->modified != m_files->lastModified(source))
        it = m_stamps.insert(path, stampOf(path));
    return *it;
}

void PhotoFileModel::filesChanged(const QStringList &names)
{
    for (const QString &name : names) {
        // Names arrive relative to the watched folder.
        const QString path = m_folder + QLatin1Char('/') + name;
        const auto shown = m_stamps.find(path);
        // A file the list has not drawn yet is looked at when it is.
        if (shown == m_stamps.end())
            continue;
        const Stamp now = stampOf(path);
        // An unchanged stamp means nothing on screen needs repainting.
        if (now == *shown)
            continue;
        *shown = now;
        const QModelIndex source = m_files->index(path);
        // The row is used only when the source model resolves exactly this path.
        if (!source.isValid() || m_files->filePath(source) != path)
            continue;
        const QModelIndex first = mapFromSource(source);
        if (first.isValid())
            emit dataChanged(first, first.siblingAtColumn(columnCount(first.parent()) - 1),
                             {Qt::DecorationRole, Qt::DisplayRole});
    }
}

bool PhotoFileModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole || !isListedFile(index))
        return QSortFilterProxyModel::setData(index, value, role);
    // The tick is stored by path in the CheckStore; the model keeps no tick state of its own.
    m_checks.setTicked(filePath(index), value.toInt() == Qt::Checked);
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

// Example with m_folder "/home/p/album": "/home" passes because "/home/" is a prefix, "/home/pa"
// fails because "/home/pa/" is not, and "/" already ends in a slash so is not doubled. A file
// passes only when its parent is m_folder and isPhotoFileName accepts its name.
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
    // Invalid when the filter has not accepted that file, in which case nothing is repainted.
    const QModelIndex index = mapFromSource(m_files->index(path));
    if (index.isValid())
        emit dataChanged(index, index, {Qt::DecorationRole});
}

} // namespace albumui
