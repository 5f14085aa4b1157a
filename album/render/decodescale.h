#pragma once

#include <QSize>

#include <initializer_list>

namespace render {

// The DCT scaling (1 / denominator: 1, 2, 4 or 8) a JPEG of stored size is decoded at when the
// pictures made from the decode have the sizes made (as stored; an empty one is passed over): the
// smallest scale that still leaves at least twice each of them in both directions, so that the
// resampling still reads two decoded pixels for each pixel it makes. A photo made at more than
// half its size on either side is decoded whole, as it always was.
int DecodeDenominator(QSize stored, std::initializer_list<QSize> made);

// The size a JPEG of stored size decodes to for the pictures made (DecodeDenominator).
QSize DecodedSize(QSize stored, std::initializer_list<QSize> made);

} // namespace render
