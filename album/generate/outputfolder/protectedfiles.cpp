#include "album/generate/outputfolder/protectedfiles.h"

#include <QFile>

#include <sys/stat.h>

namespace outputfolder {

namespace {

bool fileId(const QString &path, std::pair<unsigned long long, unsigned long long> *id)
{
    if (path.isEmpty())
        return false;
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    *id = {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
    return true;
}

} // namespace

void ProtectedFiles::add(const QString &path)
{
    std::pair<unsigned long long, unsigned long long> id;
    if (fileId(path, &id))
        m_ids.insert(id);
}

bool ProtectedFiles::covers(const QString &path) const
{
    std::pair<unsigned long long, unsigned long long> id;
    return fileId(path, &id) && m_ids.count(id) != 0;
}

} // namespace outputfolder
