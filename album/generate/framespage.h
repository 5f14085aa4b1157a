#pragma once

#include <QString>

namespace generate {

class PageContext;
class PageWriter;
struct GenerateSettings;

// The embedded style block every page carries when the style sheet choice is
// "Embed <STYLE> Tag", coloured by the album's style theme.
void WriteStyleBlock(PageWriter &page, const GenerateSettings &settings);

// The opening the frames page and the index pages share: the generator comment,
// the description and keywords when GenerateMeta is set, and the doctype.
void WritePageOpening(PageWriter &page, const GenerateSettings &settings);

// Writes the frames page (FramePageName): the first index page in AlbumFrame,
// the photo pages in ImageFrame. areaWidth and areaHeight size the index
// frame; firstPhotoPage is ImageFrame's source, relative to the output folder.
// False when the page could not be written (reported).
bool CreateMultiPage(PageContext &context, int areaWidth, int areaHeight, const QString &firstPhotoPage);

} // namespace generate
