/*
 * Holds the album entries in a vector of text and owned-record pairs, and reports every change to
 * attached views through the list-model begin/end calls or dataChanged. Each mutator checks its
 * positions and throws std::out_of_range before announcing anything, so a refused call leaves the
 * model and its views untouched. Only the display and edit roles carry data: the entry text.
 */
#include "album/document/photolist.h"

#include <stdexcept>
#include <utility>

namespace document {

PhotoList::PhotoList(QObject *parent) : QAbstractListModel(parent) {}

PhotoList::~PhotoList() = default;

FileStorage *PhotoList::record(int i) const
{
    // at() throws std::out_of_range for a bad position.
    return m_entries.at(std::size_t(i)).record.get();
}

QString PhotoList::text(int i) const
{
    return m_entries.at(std::size_t(i)).text;
}

int PhotoList::append(const QString &text, std::unique_ptr<FileStorage> record)
{
    insert(count(), text, std::move(record));
    return count() - 1;
}

void PhotoList::insert(int i, const QString &text, std::unique_ptr<FileStorage> record)
{
    if (i < 0 || i > count())
        throw std::out_of_range("photo list position out of range");
    // A null record is replaced by a default one, so every entry owns a record and rename can use
    // it without a check.
    if (!record)
        record = std::make_unique<FileStorage>();
    beginInsertRows({}, i, i);
    m_entries.insert(m_entries.begin() + i, Entry{text, std::move(record)});
    endInsertRows();
}

void PhotoList::removeAt(int i)
{
    if (i < 0 || i >= count())
        throw std::out_of_range("photo list position out of range");
    beginRemoveRows({}, i, i);
    m_entries.erase(m_entries.begin() + i);
    endRemoveRows();
}

void PhotoList::clear()
{
    beginResetModel();
    m_entries.clear();
    endResetModel();
}

void PhotoList::move(int from, int to)
{
    if (from < 0 || from >= count() || to < 0 || to >= count())
        throw std::out_of_range("photo list position out of range");
    // Equal positions return before beginMoveRows, which refuses a move of a row onto its own
    // place.
    if (from == to)
        return;
    // Qt's destination row is the row before which the entry lands.
    beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
    // Moving row 1 to 3 of five tells Qt 4; erasing index 1 and inserting at 3 then leaves the
    // entry at position 3.
    Entry entry = std::move(m_entries[std::size_t(from)]);
    m_entries.erase(m_entries.begin() + from);
    m_entries.insert(m_entries.begin() + to, std::move(entry));
    endMoveRows();
}

void PhotoList::exchange(int a, int b)
{
    if (a < 0 || a >= count() || b < 0 || b >= count())
        throw std::out_of_range("photo list position out of range");
    if (a == b)
        return;
    // Whole entries are swapped, so records follow their texts; no row moves, so two dataChanged
    // signals are enough.
    std::swap(m_entries[std::size_t(a)], m_entries[std::size_t(b)]);
    emit dataChanged(index(a), index(a));
    emit dataChanged(index(b), index(b));
}

bool PhotoList::rename(const QString &oldName, const QString &newName, const QString &newFullPath)
{
    for (int i = 0; i < count(); ++i) {
        Entry &entry = m_entries[std::size_t(i)];
        // Only the first case-insensitive match is renamed; later entries with the same text keep
        // it.
        if (entry.text.compare(oldName, Qt::CaseInsensitive) != 0)
            continue;
        entry.text = newName;
        entry.record->SourcePath = newFullPath;
        entry.record->WorkingPath = newFullPath;
        emit dataChanged(index(i), index(i));
        return true;
    }
    return false;
}

std::unique_ptr<FileStorage> PhotoList::makeRecord(const QString &path)
{
    auto record = std::make_unique<FileStorage>();
    record->SourcePath = path;
    record->WorkingPath = path;
    return record;
}

int PhotoList::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent has no children.
    return parent.isValid() ? 0 : count();
}

QVariant PhotoList::data(const QModelIndex &index, int role) const
{
    // A row past the end gives an empty variant.
    if (!index.isValid() || index.row() >= count())
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return m_entries[std::size_t(index.row())].text;
    return {};
}

} // namespace document
