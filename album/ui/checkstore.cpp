/*
 * Keeps ticked paths both in a set, for lookup, and in a list, for tick order. Every change
 * updates both, so they hold the same paths.
 */
#include "album/ui/checkstore.h"

namespace albumui {

void CheckStore::setTicked(const QString &path, bool ticked)
{
    if (ticked == m_set.contains(path))
        return;
    if (ticked) {
        m_set.insert(path);
        m_order.append(path);
    } else {
        m_set.remove(path);
        m_order.removeOne(path);
    }
}

void CheckStore::clear()
{
    m_order.clear();
    m_set.clear();
}

void CheckStore::folderRenamed(const QString &oldPath, const QString &newPath)
{
    const QString oldPrefix = oldPath + QLatin1Char('/');
    for (QString &path : m_order) {
        if (!path.startsWith(oldPrefix))
            continue;
        m_set.remove(path);
        // Example: with oldPath /a and newPath /b, /a/x.jpg becomes /b/x.jpg, while /ab/y.jpg does
        // not match the prefix /a/.
        path = newPath + QLatin1Char('/') + path.mid(oldPrefix.size());
        m_set.insert(path);
    }
}

} // namespace albumui
