#pragma once

#include <QString>

#include <set>
#include <utility>

namespace outputfolder {

// Files a generation must never delete or overwrite: the album's photos, their
// sound files and the sources of the files it copies. A file is recognised by
// its device and inode, so another name for it (a second path, a symbolic
// link, a name that differs only where the naming options change it) is
// caught too.
class ProtectedFiles
{
public:
    // Remembers the file at path; a missing file is ignored.
    void add(const QString &path);
    // Whether path names one of the remembered files.
    bool covers(const QString &path) const;
    // Whether the file of that device and inode is one of them.
    bool covers(unsigned long long device, unsigned long long inode) const { return m_ids.count({device, inode}) != 0; }
    bool empty() const { return m_ids.empty(); }

private:
    std::set<std::pair<unsigned long long, unsigned long long>> m_ids;
};

} // namespace outputfolder
