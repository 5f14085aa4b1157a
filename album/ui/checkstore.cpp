#include "album/ui/checkstore.h"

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
