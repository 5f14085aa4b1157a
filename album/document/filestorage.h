#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

namespace document {

// One photo of the album. Records are owned by the photo list (PhotoList) and
// never copied, so no record can hang on two entries.
class FileStorage
{
public:
    FileStorage() = default;
    FileStorage(const FileStorage &) = delete;
    FileStorage &operator=(const FileStorage &) = delete;

    QString SourcePath;
    QString WorkingPath;
    std::int32_t FileSize = 0;
    std::int32_t PictureWidth = 0;
    std::int32_t PictureHeight = 0;
    std::int32_t FileDate = 0; // packed DOS date and time; 0 = not measured
    QString Caption;
    QString WebTitle;
    QString AudioFile;
    QStringList Description;
    std::int32_t Rotation = 0; // 0 none, 1 left, 2 right, 3 half turn
    bool ConvertedToJPEG = false;
};

} // namespace document
