#pragma once

#include "album/render/colorref.h"

class QImage;
class QString;

namespace render {

// Fades the photo into colour through a grey mask stretched over it: white keeps the photo,
// black gives the colour, greys blend, and non-grey mask pixels paint themselves.
void Mask(QImage &photo, const QImage &mask, ColorRef colour);

} // namespace render
