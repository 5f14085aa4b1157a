#pragma once

#include <QSortFilterProxyModel>

class QFileSystemModel;

namespace albumui {

class CheckStore;
class ThumbnailLoader;

// The file list's model: the picture files of one folder over a
// QFileSystemModel, sorted by file type, each with a check box whose tick
// lives in a CheckStore, and with its thumbnail as decoration while the
// thumbnails view is on.
class PhotoFileModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    PhotoFileModel(CheckStore &checks, ThumbnailLoader &thumbnails, QObject *parent = nullptr);

    QFileSystemModel *files() const { return m_files; }

    // Lists folder; the index of the folder itself, the views' root.
    QModelIndex setFolder(const QString &folder);
    QString folder() const { return m_folder; }
    QString filePath(const QModelIndex &index) const;
    bool isHiddenFile(const QModelIndex &index) const;

    void setThumbnails(bool on);
    bool thumbnails() const { return m_showThumbnails; }
    // The listing's order, also used by commands that list the folder themselves.
    static bool listsBefore(const QString &nameA, const QString &nameB);

    // Tells the views that ticks changed outside setData.
    void ticksChanged();

    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    bool isListedFile(const QModelIndex &index) const;
    void thumbnailReady(const QString &path);

    CheckStore &m_checks;
    ThumbnailLoader &m_thumbnails;
    QFileSystemModel *m_files;
    QString m_folder;
    bool m_showThumbnails = true;
};

} // namespace albumui
