#pragma once

#include <QDateTime>
#include <QHash>
#include <QSortFilterProxyModel>

class QFileSystemModel;

namespace fileio {
class FolderWatch;
} // namespace fileio

namespace albumui {

class CheckStore;
class ThumbnailLoader;

// The file list's model: the picture files of one folder over a
// QFileSystemModel, sorted by file type, each with a check box whose tick
// lives in a CheckStore, and with its thumbnail as decoration while the
// thumbnails view is on. A file written over or replaced, however often,
// shows its new thumbnail, size and time.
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
    // A file as it is on disk now: its size and time, and a version that
    // changes with every write or replacement (the change time and inode
    // change even when a copy keeps the old modification time).
    struct Stamp
    {
        qint64 size = -1;
        QDateTime modified;
        QString version;
        bool operator==(const Stamp &) const = default;
    };
    static Stamp stampOf(const QString &path);
    // The stamp of the file at source as the list draws it.
    const Stamp &shownStamp(const QModelIndex &source) const;
    bool isListedFile(const QModelIndex &index) const;
    void thumbnailReady(const QString &path);
    void filesChanged(const QStringList &names);

    CheckStore &m_checks;
    ThumbnailLoader &m_thumbnails;
    QFileSystemModel *m_files;
    QString m_folder;
    bool m_showThumbnails = true;
    fileio::FolderWatch *m_watch;
    // The files of the folder as they were when the list last drew them.
    mutable QHash<QString, Stamp> m_stamps;
};

} // namespace albumui
