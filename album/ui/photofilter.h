#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>

namespace document {
struct MachineValues;
}

namespace albumui {

// Which files step 1 lists and which of them the add commands take.

// The file list shows a file when its extension, in any letter case, is one
// of picture::PhotoExtensions(). Folders are never shown.
bool isPhotoFileName(const QString &fileName);

// Local time packed as a DOS date-time: the date in the high 16 bits
// (year - 1980, month, day), the time in the low ones (hour, minute, second / 2).
// Times the packing cannot hold (before 1980, after 2107, invalid) give 0.
std::int32_t packDosDateTime(const QDateTime &local);

// The last-write time of a file, packed; -1 when the file is not there.
std::int32_t fileDosDateTime(const QString &path);

struct PhotoFileCheck
{
    bool accepted = false;
    bool refusedBySize = false; // a size limit refused it (the caller may beep)
    std::int32_t size = 0;      // bytes, capped at the largest 32-bit value
    std::int32_t date = 0;      // packed DOS date-time
};

// Opens the file and applies the size filter of values (SkipSmallFiles with
// SmallFileSize, SkipLargeFiles with LargeFileSize, both in kilobytes). A
// file that cannot be opened, or is not a file, is simply not accepted.
// Sizes equal to a limit pass.
PhotoFileCheck checkPhotoFile(const QString &path, const document::MachineValues &values);

} // namespace albumui
