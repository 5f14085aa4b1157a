#pragma once

#include "album/publish/uploadjob.h"

class PhotoList;
struct GenerateSettings;
struct ProgramValues;

namespace publish {

// An upload's settings from the current profile, the proxy settings, the
// album's settings and the last generation. The step-5 choices
// (PassiveMode, UploadDirectory, OverwritePhotos, UploadAudio) and the console's
// date line are the caller's to set.
UploadSettings UploadSettingsFor(const ProgramValues &values, const GenerateSettings &album, const PhotoList &photos,
                                 const QString &framePageFile);

} // namespace publish
