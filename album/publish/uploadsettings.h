#pragma once

#include "album/publish/uploadjob.h"

namespace document {
class PhotoList;
struct GeneratedPages;
struct SettingsMirrors;
struct UploadValues;
} // namespace document
namespace generate {
struct GenerateSettings;
}

namespace publish {

// An upload's settings from the current profile and the proxy settings
// (upload), the album's settings (mirrors, album) and the last generation
// (pages). The step-5 choices
// (PassiveMode, UploadDirectory, OverwritePhotos, UploadAudio) and the console's
// date line are the caller's to set.
UploadSettings UploadSettingsFor(const document::UploadValues &upload, const document::GeneratedPages &pages,
                                 const document::SettingsMirrors &mirrors, const generate::GenerateSettings &album,
                                 const document::PhotoList &photos, const QString &framePageFile);

} // namespace publish
