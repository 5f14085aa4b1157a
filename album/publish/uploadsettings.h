#pragma once

#include "album/publish/uploadjob.h"

namespace document {
class PhotoList;
struct ProgramValues;
} // namespace document
namespace generate {
struct GenerateSettings;
}

namespace publish {

// An upload's settings from the current profile, the proxy settings, the
// album's settings and the last generation. The step-5 choices
// (PassiveMode, UploadDirectory, OverwritePhotos, UploadAudio) and the console's
// date line are the caller's to set.
UploadSettings UploadSettingsFor(const document::ProgramValues &values, const generate::GenerateSettings &album,
                                 const document::PhotoList &photos, const QString &framePageFile);

} // namespace publish
