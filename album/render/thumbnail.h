#pragma once

#include "album/render/areareduction.h"
#include "album/render/colorref.h"
#include "platform/fileio/atomicfile.h"
#include "platform/picture/orientation.h"

#include <QImage>
#include <QRect>
#include <QSize>

#include <optional>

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

// What the thumbnail step resamples a photo from, so that the photo is decoded once: the photo
// reduced by area averaging, right from its clean decode, to the size of the thumbnail bitmap it
// becomes. Resampled from there (a near copy), the thumbnail is closer to the photo than one
// taken through a larger intermediate, whose pixel grid the resampler's end-to-end alignment
// shifts by up to half a thumbnail pixel.
struct ThumbnailSource
{
    // Set by the caller; an empty Cell wants no thumbnail.
    QSize Cell;       // TW x TH
    bool Fit = true;  // cbAspect: fitted into the cell, else stretched over it
    int Rotation = 0; // the photo's quarter turns
    // Filled by a decode of the photo, turned as the photo's file asks (before the quarter turns).
    QImage Picture; // Format_RGB32, of ReductionSize(Original)
    QSize Original; // the photo's decoded size, turned as the file asks

    bool wanted() const { return !Cell.isEmpty(); }
    // The size Picture has for a photo of original: the thumbnail bitmap (fitted, or the cell
    // when stretched; before the turn), no side larger than the photo's, and no side below 20
    // pixels that the photo has, so the step resamples rather than stretch-draws it.
    QSize ReductionSize(QSize original) const;
    // The size Picture has before the turn the file asks for, for a photo of stored size.
    QSize StoredReductionSize(QSize stored, picture::Orientation orientation) const;
    // Keeps the reduction of a photo decoded whole, as stored, whose file asks for orientation.
    // stored: the photo's own size when it was decoded at a smaller scale (the decoded size when
    // empty).
    void Keep(const QImage &decoded, picture::Orientation orientation = {}, QSize stored = {});
};

// The thumbnail's share of a decode that arrives in rows from the top: the rows are reduced as
// they come, and Keep fills the source. Does nothing for a source that wants no thumbnail.
class ThumbnailRows
{
public:
    explicit ThumbnailRows(ThumbnailSource *source) : m_source(source) {}
    // What the rows of a photo of stored size are reduced to (as stored); empty when no thumbnail
    // is wanted. A decode at a smaller scale must leave at least that.
    QSize ReductionFor(QSize stored, picture::Orientation orientation) const;
    // size: the rows', as stored; the rows come as stored and the kept picture is turned by
    // orientation. stored: the photo's own size when the rows are of a scaled decode.
    void Started(QSize size, picture::Orientation orientation = {}, QSize stored = {});
    void Add(const uchar *bits, qsizetype stride, int count);
    void Keep();

private:
    ThumbnailSource *m_source;
    QSize m_size;
    picture::Orientation m_orientation;
    std::optional<AreaReducer> m_reducer;
};

// Decodes the photo at path for its thumbnail alone and fills source: a JPEG (jpeg true) row by
// row straight into the reduction, at the smallest DCT scaling that leaves twice the reduction
// (DecodeDenominator), other formats whole through the picture loader; turned as the file asks.
// Raises the reader's error (picture::PictureError and the like).
void DecodeForThumbnail(const QString &path, bool jpeg, ThumbnailSource &source);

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
// album the caller then writes EncodeThumbnail of it as ThumbnailFileName of the photo.
void DecorateThumbnail(const QImage *background, int x, int y, const QRect &cell, QImage &thumbnail,
                       const ThumbnailSettings &settings);

// The bytes of the basic album's thumbnail file: JPEG quality 80. file only names it in messages.
// Raises picture::PictureError when it cannot be encoded.
QByteArray EncodeThumbnail(const QImage &thumbnail, const QString &file);

} // namespace render
