/*
 * Remembers files by the identity fileio::fileIdentity gives them, ignores paths without a valid
 * identity, and tells whether a path names one.
 */
#include "album/generate/outputfolder/protectedfiles.h"

namespace outputfolder {

void ProtectedFiles::add(const QString &path)
{
    if (const fileio::FileIdentity file = fileio::fileIdentity(path); file.valid())
        m_files.insert(file);
}

bool ProtectedFiles::covers(const QString &path) const
{
    const fileio::FileIdentity file = fileio::fileIdentity(path);
    return file.valid() && covers(file);
}

} // namespace outputfolder
