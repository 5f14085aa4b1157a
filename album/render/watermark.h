#pragma once

#include "album/render/colorref.h"

#include <QSize>
#include <QString>

#include <utility>

class QFont;
class QImage;

namespace render {

// The watermark settings of the album (preferences dialog).
struct WatermarkSettings
{
    int Kind = 0;        // rgWatermark: 0 none, 1 text, 2 picture
    int Orientation = 3; // rgWatermarkOrientation: 0 top left, 1 bottom left, 2 top right, 3 bottom right
    QString Text;        // edWatermarkText
    QString FontSize = QStringLiteral("8"); // edWatermarkFontSize, as typed
};

// The watermark font: "Helvetica" at a point size on a 96 dpi screen.
QFont WatermarkFont(int pointSize);

// Text with a one-pixel outline, placed like GDI: (x, y) is the top left of the text cell.
void DrawOutlinedText(QImage &bitmap, int x, ColorRef colour, const QString &text, int y, const QFont &font);

// White outlined text in the chosen corner. Raises RenderError for a font size that is not a
// whole number.
void DrawTextWatermark(QImage &photo, const WatermarkSettings &settings);
// The picture in the chosen corner, white pixels left out.
void DrawPictureWatermark(QImage &photo, const QImage &mark, int orientation);

// For a photo too large to hold twice: band holds rows [top, top + band height) of a photo of
// photoSize, and gets what those rows get when the watermark is drawn on the whole photo. The
// rows that may change are given by the ...Rows functions, as [first, last).
void DrawTextWatermark(QImage &band, QSize photoSize, int top, const WatermarkSettings &settings);
void DrawPictureWatermark(QImage &band, QSize photoSize, int top, const QImage &mark, int orientation);
std::pair<int, int> TextWatermarkRows(QSize photoSize, const WatermarkSettings &settings);
std::pair<int, int> PictureWatermarkRows(QSize photoSize, QSize mark, int orientation);

} // namespace render
