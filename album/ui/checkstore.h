#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace albumui {

// The ticks of the file list, kept per file (full path) while the user moves
// between folders, in the order they were made. Not saved.
class CheckStore
{
public:
    bool isTicked(const QString &path) const { return m_set.contains(path); }
    // Ticking a ticked file keeps its place; unticking forgets it, so ticking
    // it again puts it last.
    void setTicked(const QString &path, bool ticked);
    // The ticked files, oldest tick first.
    const QStringList &ticked() const { return m_order; }
    void clear();
    // A folder was renamed: the ticks of the files under it move with them.
    void folderRenamed(const QString &oldPath, const QString &newPath);

private:
    QStringList m_order;
    QSet<QString> m_set;
};

} // namespace albumui
