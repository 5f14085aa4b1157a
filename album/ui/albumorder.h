#pragma once

#include <QString>

#include <cstdint>
#include <vector>

namespace document {
class FileStorage;
class PhotoList;
} // namespace document

namespace albumui {

// The orders the album list can be sorted into. Each order is a list of old
// positions: order[k] is the position of the entry that ends at k.

// The date a record sorts by: its FileDate, or, when that is 0 (not measured,
// as for records read from an album file), the last-write time of its
// WorkingPath measured now (-1 for a missing file).
std::int32_t dateSortKey(const document::FileStorage &record);

// A bubble sort over the keys: equal keys never swap, so photos of one date
// keep their order.
std::vector<int> dateSortOrder(const std::vector<std::int32_t> &keys, bool newestFirst);

// Entry texts ascending without regard to case; equal texts keep their order.
std::vector<int> nameSortOrder(const document::PhotoList &list);

// Where text goes in a list kept in name order: after every entry that sorts
// before or equal to it.
int sortedInsertPosition(const document::PhotoList &list, const QString &text);

// Moves the entries into order; the records travel with them.
void applyOrder(document::PhotoList &list, const std::vector<int> &order);

} // namespace albumui
