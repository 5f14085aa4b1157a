/*
 * Builds sort orders for the photo list as vectors of old positions and applies them by moving
 * entries; dateSortKey supplies the keys for dateSortOrder, nameSortOrder compares entry texts,
 * and sortedInsertPosition places a new entry in a list kept in name order.
 */
#include "album/ui/albumorder.h"

#include "album/document/photolist.h"
#include "album/ui/photofilter.h"

#include <algorithm>
#include <numeric>

using namespace document;

namespace albumui {

std::int32_t dateSortKey(const FileStorage &record)
{
    if (record.FileDate != 0)
        return record.FileDate;
    return fileDosDateTime(record.WorkingPath);
}

std::vector<int> dateSortOrder(const std::vector<std::int32_t> &keys, bool newestFirst)
{
    const int n = int(keys.size());
    std::vector<int> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    std::vector<std::int32_t> k = keys;
    // Each pass carries the largest remaining key (the smallest when newest first) to the end;
    // keys [3,1,2] oldest first give order [1,2,0].
    for (int i = 0; i + 1 < n; ++i) {
        for (int j = 0; j + 1 < n - i; ++j) {
            const std::int32_t a = k[std::size_t(j)];
            const std::int32_t b = k[std::size_t(j) + 1];
            if (newestFirst ? a < b : b < a) {
                std::swap(k[std::size_t(j)], k[std::size_t(j) + 1]);
                std::swap(order[std::size_t(j)], order[std::size_t(j) + 1]);
            }
        }
    }
    return order;
}

std::vector<int> nameSortOrder(const PhotoList &list)
{
    std::vector<int> order(std::size_t(list.count()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&list](int a, int b) {
        return QString::compare(list.text(a), list.text(b), Qt::CaseInsensitive) < 0;
    });
    return order;
}

int sortedInsertPosition(const PhotoList &list, const QString &text)
{
    int p = list.count();
    // Scans back from the end until an entry is not greater; texts [a,b,d] with "c" give 2.
    while (p > 0 && QString::compare(list.text(p - 1), text, Qt::CaseInsensitive) > 0)
        --p;
    return p;
}

void applyOrder(PhotoList &list, const std::vector<int> &order)
{
    std::vector<const FileStorage *> wanted;
    wanted.reserve(order.size());
    for (int old : order)
        wanted.push_back(list.record(old));
    // order must name each old position once; positions before k are already placed, so the search
    // for the wanted record starts at k and compares record pointers.
    for (int k = 0; k < int(wanted.size()); ++k) {
        int from = k;
        while (list.record(from) != wanted[std::size_t(k)])
            ++from;
        list.move(from, k);
    }
}

} // namespace albumui
