#pragma once

class QImage;
class QRect;

namespace render {

// The plain stretch of the class library: every destination pixel of target takes the source
// pixel under its centre (no filtering). Pixels of destination outside target are kept.
void StretchDraw(QImage &destination, const QRect &target, const QImage &source);

// The source column (or row) under the centre of target column offset, when a source of
// sourceLength is stretched over targetLength.
inline int StretchSource(long long offset, long long targetLength, long long sourceLength)
{
    return static_cast<int>((2 * offset + 1) * sourceLength / (2 * targetLength));
}

} // namespace render
