#pragma once

#include "album/render/colorref.h"

#include <QRect>
#include <QSize>

class QImage;
class QString;

namespace render {

// The album settings the thumbnail routines read; the preferences dialog feeds them.
struct ThumbnailSettings
{
    bool Backdrop = false;            // cbBackdrop, "Thumbnail Background"
    bool Aspect = true;               // cbAspect, "Maintain Height and Width Ratio"
    bool Border = true;               // cbBorder, "Put Border Around Thumbnail"
    bool Shadow = true;               // cbShadow, "Drop Shadow"
    bool TemplateAlbum = false;       // frmMain.cbPhotoAlbum on a template (not item 0)
    bool IndexPageBackground = false; // IndexPageBgFileName is set
    ColorRef ThumbBgColor = 0xFFFFFF;
    ColorRef WebBgColor = 0xFFFFFF;
    ColorRef ThumbBorderColor = 0x000000;
};

// A cheap first reduction of large pictures (factor 0.5 above 600, 0.3 above 1000, 0.2 above
// 2000 pixels on either side), never below 1 x 1.
void PreScaleGraphic(const QImage &graphic, QImage &bitmap);

// Where a fitted thumbnail goes in its cell of TW x TH at (x, y), and the size of the bitmap it
// is scaled into. Sides never fall below 1, however narrow or flat the photo.
struct ThumbnailFit
{
    int NewWidth = 1;
    int NewHeight = 1;
    QRect Place;     // D: left, top, right, bottom as the page writer uses them
    QSize Thumbnail; // T
};
ThumbnailFit FitThumbnail(QSize decoded, int rotation, int thumbWidth, int thumbHeight, int x, int y);

// A bevel depth pixels deep on the bitmap itself; weight 100 of 255 is the index pages' choice.
// Rows and columns that a small bitmap does not have are skipped.
void Buttonize(QImage &bitmap, int depth, int weight);

// Multiplies the background under (X, Y) by the strip's darkness into destination (a copy of
// the strip); strip pixels off the background keep the strip's value.
void BlendShadow(const QImage &background, const QImage &strip, QImage &destination, int X, int Y);

// Grows the thumbnail by 16 x 16 pixels of soft shadow blended over background at (x, y), or over
// a plain backdrop colour when there is no background.
void DropShadow(const QImage *background, QImage &thumbnail, int x, int y, const ThumbnailSettings &settings);

// Backdrop, border and shadow. thumbnail is replaced by the decorated picture. In the basic
// album the caller then saves it with SaveThumbnail to ThumbnailFileName of the photo.
void DecorateThumbnail(const QImage *background, int x, int y, const QRect &cell, QImage &thumbnail,
                       const ThumbnailSettings &settings);

// The basic album's thumbnail file: JPEG quality 80, written atomically over a read-only file too.
// Raises picture::PictureError when it cannot be written.
void SaveThumbnail(const QImage &thumbnail, const QString &file);

} // namespace render
