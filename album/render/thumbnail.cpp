/*
 * Makes album thumbnails. FitThumbnail places a photo in its cell, and ThumbnailSource reduces the
 * photo by area averaging straight from its decode: whole, or for a JPEG strip by strip through
 * ThumbnailSink and ThumbnailRows into an AreaReducer. The sink needs oriented before
 * scaleDenominator and that before started, since each reads what the one before it stored.
 * DecorateThumbnail then adds a backdrop, border and drop shadow, and the shadow's blurred strips
 * are kept by size for reuse. PreScaleGraphic, Buttonize and EncodeThumbnail are separate steps
 * that callers apply.
 */
#include "album/render/thumbnail.h"

#include "album/render/blur.h"
#include "album/render/decodescale.h"
#include "album/render/keptresults.h"
#include "album/render/stretchdraw.h"

#include "platform/picture/jpegcodec.h"
#include "platform/picture/pictureloader.h"

#include <QFile>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

using namespace core;
using namespace picture;

namespace render {

namespace {

// The shadow grows the thumbnail by kShadowStrip (16) pixels to the right and bottom; inside that,
// a grey bar kShadowDepth deep is blurred into a soft edge.
constexpr int kShadowDepth = 4;
constexpr int kShadowStrip = 4 * kShadowDepth;
constexpr int kShadowGrey = 80;

int ClampToByte(int v)
{
    return std::clamp(v, 0, 255);
}

QRgb Lighten(QRgb p, int weight)
{
    // Each channel moves weight/255 of the way to 255: weight 100 takes 100 to 100 + 15500/255 =
    // 160.
    auto f = [weight](int c) { return ClampToByte(c + weight * (255 - c) / 255); };
    return qRgb(f(qRed(p)), f(qGreen(p)), f(qBlue(p)));
}

QRgb Darken(QRgb p, int weight)
{
    // Each channel loses weight/255 of itself: weight 100 takes 200 to 200 - 20000/255 = 122.
    auto f = [weight](int c) { return ClampToByte(c - weight * c / 255); };
    return qRgb(f(qRed(p)), f(qGreen(p)), f(qBlue(p)));
}

QImage Filled(int w, int h, QRgb colour)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(colour);
    return img;
}

QImage MakeShadowStrip(int w, int h, const QRect &bar)
{
    QImage strip = Filled(w, h, qRgb(255, 255, 255));
    const QRgb grey = qRgb(kShadowGrey, kShadowGrey, kShadowGrey);
    // Bar pixels outside the strip are skipped by the valid check, so a bar that runs past the
    // strip's size is cut off.
    for (int y = bar.top(); y <= bar.bottom(); ++y)
        for (int x = bar.left(); x <= bar.right(); ++x)
            if (strip.valid(x, y))
                reinterpret_cast<QRgb *>(strip.scanLine(y))[x] = grey;
    // The blur softens the hard-edged grey bar on white into the shadow's fall-off.
    GSBlur(strip, kShadowDepth);
    return strip;
}

// The blurred strip of a shadow depends on its size and bar alone, and most thumbnails of an album
// share their size: each strip is blurred once and kept (a few kilobytes each, a bounded number).
QImage ShadowStrip(int w, int h, const QRect &bar)
{
    // The key holds the strip's size and its bar's four edges, so strips that differ in any of
    // them are kept apart.
    static KeptResults<std::array<int, 6>, QImage> kept(256);
    return kept.get({w, h, bar.left(), bar.top(), bar.right(), bar.bottom()},
                    [&] { return MakeShadowStrip(w, h, bar); });
}

void Draw(QImage &onto, int x, int y, const QImage &image)
{
    QPainter p(&onto);
    // Source mode copies the image's pixels as they are instead of blending them over what is
    // there.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(x, y, image);
}

// The class library's frame: a one-pixel line just inside left..right-1, top..bottom-1.
void FrameRect(QImage &image, int left, int top, int right, int bottom, QRgb colour)
{
    // A frame of no width or height draws nothing.
    if (right <= left || bottom <= top)
        return;
    QPainter p(&image);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(colour));
    // Four filled one-pixel bars with no pen, so no pen width widens the frame beyond
    // left..right-1 and top..bottom-1.
    const int w = right - left, h = bottom - top;
    p.drawRect(left, top, w, 1);
    p.drawRect(left, bottom - 1, w, 1);
    p.drawRect(left, top, 1, h);
    p.drawRect(right - 1, top, 1, h);
}

} // namespace

void PreScaleGraphic(const QImage &graphic, QImage &bitmap)
{
    const int w = graphic.width(), h = graphic.height();
    float f = 1.0f;
    // Later tests override earlier ones, so the largest threshold passed wins: 1500 x 800 scales
    // by 0.3 to 450 x 240, and 2500 x 1000 by 0.2 to 500 x 200.
    if (w > 600 || h > 600)
        f = 0.5f;
    if (w > 1000 || h > 1000)
        f = 0.3f;
    if (w > 2000 || h > 2000)
        f = 0.2f;
    const int nw = std::max(1, static_cast<int>(static_cast<double>(w) * f));
    const int nh = std::max(1, static_cast<int>(static_cast<double>(h) * f));
    bitmap = QImage(nw, nh, QImage::Format_RGB32);
    bitmap.fill(qRgb(255, 255, 255));
    // A null graphic leaves a white bitmap (1 x 1, since its sides are 0).
    if (!graphic.isNull())
        StretchDraw(bitmap, bitmap.rect(), graphic);
}

ThumbnailFit FitThumbnail(QSize decoded, int rotation, int thumbWidth, int thumbHeight, int x, int y)
{
    // Rotations 1 and 2 are quarter turns, so the photo is fitted by its turned sides.
    const bool sideways = rotation == 1 || rotation == 2;
    const int a = std::max(1, sideways ? decoded.height() : decoded.width());
    const int b = std::max(1, sideways ? decoded.width() : decoded.height());
    const double byWidth = static_cast<double>(thumbWidth) / a, byHeight = static_cast<double>(thumbHeight) / b;
    // The smaller ratio keeps the whole photo inside the cell: 400 x 300 in a 100 x 100 cell
    // scales by 0.25 to 100 x 75.
    const float scale = static_cast<float>(byWidth <= byHeight ? byWidth : byHeight);
    ThumbnailFit fit;
    fit.NewWidth = std::max(1, static_cast<int>(a * static_cast<double>(scale)));
    fit.NewHeight = std::max(1, static_cast<int>(b * static_cast<double>(scale)));
    // Centred in the cell and moved one pixel in; for the 100 x 75 example top is 12 + y + 1 and
    // left x + 1, and bottom and right lie 73 and 98 beyond them, giving a 98 x 73 thumbnail, two
    // pixels short on each side.
    const int top = (thumbHeight - fit.NewHeight) / 2 + y + 1;
    const int left = (thumbWidth - fit.NewWidth) / 2 + x + 1;
    // A photo far taller than wide (or wider than tall) fits to 1 or 2 pixels on one side;
    // its place keeps at least one pixel instead of turning empty or negative.
    const int bottom = std::max(top + 1, top + fit.NewHeight - 2);
    const int right = std::max(left + 1, left + fit.NewWidth - 2);
    fit.Place = QRect(QPoint(left, top), QPoint(right, bottom)); // right and bottom as given, not -1
    // For a sideways photo the bitmap size is given before the turn, with its sides swapped.
    fit.Thumbnail = sideways ? QSize(bottom - top, right - left) : QSize(right - left, bottom - top);
    return fit;
}

QSize ThumbnailSource::ReductionSize(QSize original) const
{
    // Fitted: the pre-turn thumbnail bitmap from a fit at the origin; stretched: the cell itself.
    const QSize bitmap = Fit ? FitThumbnail(original, Rotation, Cell.width(), Cell.height(), 0, 0).Thumbnail : Cell;
    static constexpr int kFewest = 20; // below this the thumbnail step stretch-draws instead of resampling
    // A side is raised to 20 but never beyond the photo's own side, nor below 1: wanted 12 of 500
    // gives 20, wanted 98 of 50 gives 50.
    auto side = [](int wanted, int photo) { return std::max(1, std::min(std::max(wanted, kFewest), photo)); };
    return {side(bitmap.width(), original.width()), side(bitmap.height(), original.height())};
}

// So that turned by orientation it is the reduction of the turned photo.
QSize ThumbnailSource::StoredReductionSize(QSize stored, Orientation orientation) const
{
    // The size is worked out for the photo as turned, then swapped back when the orientation
    // exchanges width and height, because Picture is reduced before it is turned.
    const QSize reduction = ReductionSize(orientation.apply(stored));
    return orientation.swap ? reduction.transposed() : reduction;
}

void ThumbnailSource::Keep(const QImage &decoded, Orientation orientation, QSize stored)
{
    // With no thumbnail wanted or a failed (null) decode, Picture and Original keep what they
    // held.
    if (!wanted() || decoded.isNull())
        return;
    // A full-size decode passes no stored size; the decoded picture may be smaller than stored,
    // while the reduction's size always follows stored.
    if (stored.isEmpty())
        stored = decoded.size();
    Original = orientation.apply(stored);
    Picture = Oriented(AreaReduced(decoded, StoredReductionSize(stored, orientation)), orientation);
}

QSize ThumbnailRows::ReductionFor(QSize stored, Orientation orientation) const
{
    // An empty size tells the caller that no reduction is wanted.
    if (!m_source || !m_source->wanted())
        return {};
    return m_source->StoredReductionSize(stored, orientation);
}

void ThumbnailRows::Started(QSize size, Orientation orientation, QSize stored)
{
    // size is that of the rows that will arrive; m_size keeps the photo's own size so that
    // Original reports it.
    m_size = stored.isEmpty() ? size : stored;
    m_orientation = orientation;
    // The reducer exists only when a thumbnail is wanted, which makes Add and Keep do nothing
    // otherwise.
    if (m_source && m_source->wanted())
        m_reducer.emplace(size, m_source->StoredReductionSize(m_size, orientation));
}

void ThumbnailRows::Add(const uchar *bits, qsizetype stride, int count)
{
    if (m_reducer)
        m_reducer->addRows(bits, stride, count);
}

void ThumbnailRows::Keep()
{
    if (!m_reducer)
        return;
    // m_source is non-null here because a reducer is only made for a source.
    m_source->Original = m_orientation.apply(m_size);
    m_source->Picture = Oriented(m_reducer->finish(), m_orientation);
}

namespace {

// A JPEG decoded for its thumbnail alone: each strip goes into the reduction as it comes.
class ThumbnailSink final : public picture::JpegRowSink
{
public:
    explicit ThumbnailSink(ThumbnailSource &source) : m_rows(&source) {}

    void oriented(Orientation orientation) override { m_orientation = orientation; }
    int scaleDenominator(QSize stored) override
    {
        m_stored = stored;
        // The reduction needs the orientation given to oriented, and the stored size kept here is
        // what started passes on.
        return DecodeDenominator(stored, {m_rows.ReductionFor(stored, m_orientation)});
    }
    void started(QSize size) override
    {
        m_rows.Started(size, m_orientation, m_stored);
        // The row length is rounded up to a multiple of 64 bytes: 100 pixels take 400 bytes,
        // padded to 448.
        m_stride = (qsizetype(size.width()) * 4 + 63) & ~qsizetype(63);
        m_strip.resize(size_t(m_stride) * kStrip);
    }
    // The same buffer is offered for every strip, so rows in it last only until the next roomFor;
    // never more than 16 rows are offered at once.
    Room roomFor(int, int count) override { return {m_strip.data(), m_stride, std::min(count, kStrip)}; }
    void filled(int, int count) override { m_rows.Add(m_strip.data(), m_stride, count); }
    void Keep() { m_rows.Keep(); }

private:
    static constexpr int kStrip = 16;
    ThumbnailRows m_rows;
    Orientation m_orientation;
    QSize m_stored;
    std::vector<uchar> m_strip;
    qsizetype m_stride = 0;
};

} // namespace

void DecodeForThumbnail(const QString &path, bool jpeg, ThumbnailSource &source)
{
    if (!jpeg) {
        // Other formats are kept as loaded, with no orientation and their own size as the stored
        // size.
        source.Keep(picture::LoadPicture(path));
        return;
    }
    ThumbnailSink sink(source);
    picture::readJpegRows(path, sink);
    // Reached only when the reader returns; an exception from it leaves the source unfilled.
    sink.Keep();
}

void Buttonize(QImage &bitmap, int depth, int weight)
{
    // No depth or no picture leaves the bitmap unchanged.
    if (depth <= 0 || bitmap.isNull())
        return;
    if (bitmap.format() != QImage::Format_RGB32)
        bitmap = bitmap.convertToFormat(QImage::Format_RGB32);
    const int w = bitmap.width(), h = bitmap.height();
    auto lighten = [&](int x, int y) {
        if (x >= 0 && x < w && y >= 0 && y < h) {
            QRgb &p = reinterpret_cast<QRgb *>(bitmap.scanLine(y))[x];
            p = Lighten(p, weight);
        }
    };
    auto darken = [&](int x, int y) {
        if (x >= 0 && x < w && y >= 0 && y < h) {
            QRgb &p = reinterpret_cast<QRgb *>(bitmap.scanLine(y))[x];
            p = Darken(p, weight);
        }
    };
    // Rows 0 to depth: the top edge, from y to w-1-y, is lightened and the matching bottom row
    // darkened, then the corner runs 0..y light the left end and darken the right, giving light
    // top and left edges and dark bottom and right ones.
    for (int y = 0; y <= depth; ++y) {
        for (int x = y; x <= w - 1 - y; ++x) {
            lighten(x, y);
            darken(x, h - 1 - y);
        }
        for (int x = 0; x <= y; ++x) {
            lighten(x, y);
            darken(w - 1 - x, y);
            lighten(x, h - 1 - y);
            darken(w - 1 - x, h - 1 - y);
        }
    }
    // The side columns of the middle rows get the same bevel; a bitmap too short to have middle
    // rows skips this.
    if (h - depth - 2 >= depth + 1) {
        for (int y = depth + 1; y <= h - depth - 2; ++y)
            for (int x = 0; x <= depth; ++x) {
                lighten(x, y);
                darken(w - 1 - x, y);
            }
    }
}

void BlendShadow(const QImage &background, const QImage &strip, QImage &destination, int X, int Y)
{
    // The strip's own pixels stay wherever the strip lies off the background.
    destination = strip.convertToFormat(QImage::Format_RGB32);
    for (int j = 0; j < strip.height(); ++j) {
        const int by = Y + j;
        if (by < 0 || by >= background.height())
            continue;
        const auto *s = reinterpret_cast<const QRgb *>(strip.constScanLine(j));
        const auto *bg = reinterpret_cast<const QRgb *>(background.constScanLine(by));
        auto *d = reinterpret_cast<QRgb *>(destination.scanLine(j));
        for (int i = 0; i < strip.width(); ++i) {
            const int bx = X + i;
            if (bx < 0 || bx >= background.width())
                continue;
            // Brightness as the channel average; at 252 or below it is squared over 255, which
            // deepens the shadow: 128 becomes 64.25, factor about 0.25, so a background channel of
            // 200 turns into 50.
            float e = static_cast<float>(qBlue(s[i]) + qGreen(s[i]) + qRed(s[i])) * (1.0f / 3.0f);
            if (!(e > 252.0f))
                e = e * e / 255.0f;
            // Brightness below zero is held at 0, which gives black.
            if (!(e > 0.0f))
                e = 0.0f;
            const float factor = e / 255.0f;
            auto channel = [factor](int c) {
                const float v = static_cast<float>(c) * factor;
                return static_cast<int>(v);
            };
            const QRgb b = bg[bx];
            d[i] = qRgb(channel(qRed(b)), channel(qGreen(b)), channel(qBlue(b)));
        }
    }
}

void DropShadow(const QImage *background, QImage &thumbnail, int x, int y, const ThumbnailSettings &settings)
{
    const int w = thumbnail.width(), h = thumbnail.height();
    // The backdrop colour is used only when the thumbnail has a backdrop with its aspect kept;
    // otherwise the web page's background colour.
    const ColorRef back = settings.Backdrop && settings.Aspect ? settings.ThumbBgColor : settings.WebBgColor;
    QImage own;
    if (!background)
        own = Filled(w + kShadowStrip, h + kShadowStrip, RgbFromColorRef(back));
    // Without a background, a plain one the size of the result stands in for it.
    const QImage bg = (background ? *background : own).convertToFormat(QImage::Format_RGB32);

    QImage result = Filled(w + kShadowStrip, h + kShadowStrip, qRgb(255, 255, 255));
    QImage work;
    // The right strip is 16 wide and h + 16 tall; its bar starts 8 rows down, so the shadow falls
    // below the thumbnail's top, and it is blended with the background to the right of the
    // thumbnail.
    const QImage right = ShadowStrip(
        kShadowStrip, h + kShadowStrip,
        QRect(QPoint(0, 2 * kShadowDepth), QPoint(kShadowDepth - 1, h + kShadowDepth - 1)));
    BlendShadow(bg, right, work, w + x, y);
    Draw(result, w, 0, work);

    // The bottom strip is w + 12 wide and its bar starts 8 columns in; it is drawn after the right
    // strip, so the corner where they overlap comes from it.
    const QImage bottom = ShadowStrip(
        w + 3 * kShadowDepth, kShadowStrip,
        QRect(QPoint(2 * kShadowDepth, 0), QPoint(w + kShadowDepth - 1, kShadowDepth - 1)));
    BlendShadow(bg, bottom, work, x, h + y);
    Draw(result, 0, h, work);

    // The thumbnail takes the top-left w x h, which neither strip covers.
    Draw(result, 0, 0, thumbnail.convertToFormat(QImage::Format_RGB32));
    thumbnail = result;
}

void DecorateThumbnail(const QImage *background, int x, int y, const QRect &cell, QImage &thumbnail,
                       const ThumbnailSettings &settings)
{
    const int tw = thumbnail.width(), th = thumbnail.height();
    const bool backdrop = settings.Backdrop && settings.Aspect;
    QSize size(tw, th);
    // A template album with a backdrop centres the thumbnail on a cell-sized backdrop; everywhere
    // else the picture keeps the thumbnail's size, and left and top are 0.
    if (backdrop && settings.TemplateAlbum)
        size = cell.size();
    QImage picture = Filled(std::max(1, size.width()), std::max(1, size.height()), qRgb(255, 255, 255));
    const int left = (picture.width() - tw) / 2, top = (picture.height() - th) / 2;
    if (backdrop) {
        picture.fill(RgbFromColorRef(settings.ThumbBgColor));
        Draw(picture, left, top, thumbnail);
    } else {
        Draw(picture, 0, 0, thumbnail);
    }

    if (settings.Border) {
        const QRgb colour = RgbFromColorRef(settings.ThumbBorderColor);
        // A template album frames the whole picture; otherwise the frame runs round the
        // thumbnail's area inside it.
        if (settings.TemplateAlbum)
            FrameRect(picture, 0, 0, picture.width(), picture.height(), colour);
        else
            FrameRect(picture, left, top, picture.width() - left, picture.height() - top, colour);
    }

    // A basic album with an index page background and no backdrop, aspect kept, gets no shadow.
    const bool skipShadow = !settings.TemplateAlbum && settings.IndexPageBackground && !settings.Backdrop
                            && settings.Aspect;
    if (settings.Shadow && !skipShadow) {
        // A template backdrop fills the whole cell, so its shadow is blended at the cell's
        // position.
        if (settings.TemplateAlbum && backdrop)
            DropShadow(background, picture, cell.left(), cell.top(), settings);
        else
            DropShadow(background, picture, x, y, settings);
    }
    thumbnail = picture;
}

QByteArray EncodeThumbnail(const QImage &thumbnail, const QString &file)
{
    // Quality 80; the file name is passed on only for messages.
    return picture::encodeJpeg(thumbnail, 80, file);
}

} // namespace render
