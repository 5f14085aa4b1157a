#pragma once

#include "album/document/filestorage.h"

#include <QAbstractListModel>

#include <memory>
#include <vector>

namespace document {

// The album: an ordered list of entries, each a display text (the photo's file
// name) and the one FileStorage record it owns. The order is the album order;
// the thumbnail cache is keyed by the 0-based position. Removing an entry or
// clearing the list frees the records. The main window's list view lbImages
// shows this model.
class PhotoList : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit PhotoList(QObject *parent = nullptr);
    ~PhotoList() override;

    int count() const { return int(m_entries.size()); }
    FileStorage *record(int i) const;
    QString text(int i) const;

    // Appends (text, record) and returns the new position.
    int append(const QString &text, std::unique_ptr<FileStorage> record);
    void insert(int i, const QString &text, std::unique_ptr<FileStorage> record);
    void removeAt(int i);
    void clear();
    // The record travels with its entry.
    void move(int from, int to);
    void exchange(int a, int b);
    // The first entry whose text equals oldName (ignoring case) takes newName
    // as its text and both paths of its record become newFullPath. False when
    // no entry matched.
    bool rename(const QString &oldName, const QString &newName, const QString &newFullPath);

    // A new record with both paths set to path; the caller sets the rest.
    static std::unique_ptr<FileStorage> makeRecord(const QString &path);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    struct Entry
    {
        QString text;
        std::unique_ptr<FileStorage> record;
    };
    std::vector<Entry> m_entries;
};

} // namespace document
