#pragma once

#include "album/generate/generatehooks.h"
#include "album/render/photorenderer.h"

namespace document {
class PhotoList;
class SettingsControls;
struct MachineValues;
struct ProgramFiles;
struct SettingsMirrors;
} // namespace document

namespace generate {

// The render settings from the live controls (frmCatalogPref's, by object name), the program
// folder, the conversion quality and the settings mirrors; the resize edits are read only for the rule that uses them, so a stray text in an
// unused edit does not stop the album. Throws core::ConvertError for a size that is not a number.
render::RenderSettings ReadRenderSettings(const document::SettingsControls &controls,
                                          const document::ProgramFiles &files, const document::MachineValues &machine,
                                          const document::SettingsMirrors &mirrors, document::NamingOptions naming);

// The renderPhoto hook of a run over render::RenderPhoto with the run's render
// settings. What the renderer says about a photo that fails goes into the
// run's one list of failed photos at the end rather than a message per photo;
// what it says about a photo that did render (a GIF copied without its turn)
// goes to the run's report.
std::function<QString(int, render::OutputFiles &, const MayReplaceFunction &, const ReportFunction &,
                      render::ThumbnailSource *)>
RenderPhotoHook(document::PhotoList &photos, render::RenderSettings settings);

// The memoryNeed hook of the same run: render::RenderMemoryNeed of the photo.
std::function<qint64(int, QSize, qint64)> RenderMemoryHook(document::PhotoList &photos,
                                                           render::RenderSettings settings);

} // namespace generate
