#pragma once

#include <QString>

namespace document {

// The album editor's thumbnail cache: one bitmap per album position in
// programFolder + "temp/thumb<N>.bmp". Every operation ignores file-system
// failures; a missing file is drawn again by the editor.

QString ThumbCacheFileName(const QString &programFolder, int position);

// Deletes every *.bmp file in programFolder + "temp/".
void DeleteTempFiles(const QString &programFolder);

// Swaps the cache files of positions a and b through "temp/_temp.bmp".
void ExchangeThumbnails(const QString &programFolder, int a, int b);

// After the entry at position i is removed from a list that had count entries:
// deletes the file of i and moves every later file one position down.
void RemoveThumbnail(const QString &programFolder, int i, int count);

} // namespace document
