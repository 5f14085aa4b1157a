#pragma once

#include "platform/fileio/folderidentity.h"

#include <QString>

#include <set>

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
    // Whether the file of that identity is one of them.
    bool covers(const fileio::FileIdentity &file) const { return m_files.count(file) != 0; }
    bool empty() const { return m_files.empty(); }

private:
    std::set<fileio::FileIdentity> m_files;
};

} // namespace outputfolder
