#pragma once

#include <QRgb>
#include <QtGlobal>

namespace render {

// Album colours are stored as 0x00BBGGRR: red in the low byte.
using ColorRef = quint32;

inline QRgb RgbFromColorRef(ColorRef c)
{
    return qRgb(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

} // namespace render
