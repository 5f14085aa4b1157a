#include "album/generate/indexthumbnails.h"

#include "album/generate/pagecontext.h"
#include "album/generate/pagenames.h"
#include "album/render/colorref.h"
#include "album/render/photorenderer.h"
#include "album/render/resample.h"
#include "album/render/stretchdraw.h"
#include "album/render/thumbnail.h"
#include "album/render/turns.h"
#include "platform/picture/jpegcodec.h"
#include "platform/picture/pictureloader.h"

#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <utility>
#include <vector>

using namespace document;

namespace generate {

namespace {

render::ThumbnailSettings thumbnailSettings(const PageContext &c)
{
    render::ThumbnailSettings t;
    t.Backdrop = c.inputs.settings.Backdrop;
    t.Aspect = c.inputs.settings.Aspect;
    t.Border = c.inputs.settings.Border;
    t.Shadow = c.inputs.settings.Shadow;
    t.TemplateAlbum = c.inputs.settings.templateAlbum();
    // Known before the page paths are: the background is copied next to the pages when named.
    t.IndexPageBackground = !c.inputs.mirrors.IndexPageBgFileName.isEmpty();
    t.ThumbBgColor = render::ColorRef(c.inputs.mirrors.ThumbBgColor);
    t.WebBgColor = render::ColorRef(c.inputs.mirrors.WebBgColor);
    t.ThumbBorderColor = render::ColorRef(c.inputs.mirrors.ThumbBorderColor);
    return t;
}

void drawAt(QImage &onto, int x, int y, const QImage &picture)
{
    QPainter painter(&onto);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(x, y, picture);
}

} // namespace

void FloodFillWhite(QImage &image, int x, int y, unsigned colour)
{
    const QRgb white = qRgb(255, 255, 255);
    const QRgb fill = render::RgbFromColorRef(colour);
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height() || fill == white)
        return;
    auto pixel = [&](int px, int py) -> QRgb & { return reinterpret_cast<QRgb *>(image.scanLine(py))[px]; };
    if ((pixel(x, y) | 0xFF000000) != white)
        return;
    std::vector<QPoint> stack{QPoint(x, y)};
    while (!stack.empty()) {
        const QPoint p = stack.back();
        stack.pop_back();
        int left = p.x();
        const int row = p.y();
        if ((pixel(left, row) | 0xFF000000) != white)
            continue;
        while (left > 0 && (pixel(left - 1, row) | 0xFF000000) == white)
            --left;
        int right = left;
        while (right < image.width() && (pixel(right, row) | 0xFF000000) == white) {
            pixel(right, row) = fill;
            ++right;
        }
        for (int ny : {row - 1, row + 1}) {
            if (ny < 0 || ny >= image.height())
                continue;
            for (int nx = left; nx < right; ++nx) {
                if ((pixel(nx, ny) | 0xFF000000) == white && (nx == left || (pixel(nx - 1, ny) | 0xFF000000) != white))
                    stack.emplace_back(nx, ny);
            }
        }
    }
}

QSize IndexThumbnails::templateSize(const QString &path)
{
    m_templatePath = path;
    try {
        m_template = picture::LoadPicture(path);
    } catch (const picture::PictureError &) {
        m_template = QImage();
    }
    return m_template.size();
}

bool IndexThumbnails::beginPage(PageContext &c)
{
    if (m_template.isNull())
        return false;
    m_page = m_template.convertToFormat(QImage::Format_RGB32);
    PageLayout &l = c.layout;
    l.ThumbsAreaWidth = m_page.width() - l.MarginRight;
    l.ThumbsAreaHeight = m_page.height() - l.MarginBottom;
    if (c.inputs.mirrors.EnableBgColor) {
        // A template picture is white where its two page areas lie.
        FloodFillWhite(m_page, l.ThumbsAreaWidth / 4, l.ThumbsAreaHeight / 2, unsigned(c.inputs.mirrors.BgColor));
        FloodFillWhite(m_page, int(l.ThumbsAreaWidth * 0.75), l.ThumbsAreaHeight / 2,
                       unsigned(c.inputs.mirrors.BgColor));
    }
    return true;
}

namespace {

// What the page wants of photo i's reduction; the render pass's is taken only when it matches.
render::ThumbnailSource wantedReduction(const PageContext &c, int i)
{
    render::ThumbnailSource wanted;
    wanted.Cell = QSize(c.layout.ThumbWidth, c.layout.ThumbHeight);
    wanted.Fit = c.inputs.settings.Aspect;
    wanted.Rotation = c.photos[size_t(i)].Rotation;
    return wanted;
}

// The render pass's source of photo i when it was made for the thumbnail wanted, else nothing.
render::ThumbnailSource *keptFor(PageContext &c, int i, const render::ThumbnailSource &wanted)
{
    if (size_t(i) >= c.thumbnailSources.size())
        return nullptr;
    render::ThumbnailSource &kept = c.thumbnailSources[size_t(i)];
    return kept.Cell == wanted.Cell && kept.Fit == wanted.Fit && kept.Rotation == wanted.Rotation ? &kept : nullptr;
}

// Reads the reduction of photo i that the thumbnail step resamples into wanted: kept by the render
// pass from its decode of the photo when it was made for this very thumbnail, else made here.
// False, with the reason, when it may not be made; throws when the photo cannot be decoded.
bool readReduction(PageContext &c, int i, render::ThumbnailSource &wanted, QString *reason)
{
    const QString &source = c.photos[size_t(i)].SourcePath;
    const bool jpeg = IsJpegName(source);
    wanted = wantedReduction(c, i);
    QImage picture = c.keptThumbnails.take(i);
    if (render::ThumbnailSource *kept = keptFor(c, i, wanted); kept && !picture.isNull()) {
        wanted = std::move(*kept);
        wanted.Picture = std::move(picture);
        *kept = {};
    }
    if (wanted.Picture.isNull()) {
        // Any other format than JPEG is decoded whole, with its opaque copy.
        const QSize size = jpeg ? QSize() : picture::ReadPictureSize(source);
        const QString refusal = c.inputs.memoryRefusal(2 * render::PictureBytes(size.width(), size.height()),
                                                       QStringLiteral("it"));
        if (!refusal.isEmpty()) {
            *reason = refusal;
            return false;
        }
        render::DecodeForThumbnail(source, jpeg, wanted);
    }
    return true;
}

// The size of photo i's thumbnail bitmap fitted at (x, y), and the memory its making needs: the
// bitmap, the picture it is decorated into (as large as the cell) and the shadow's work copy, each
// with the shadow's 16 pixels.
struct BitmapPlan
{
    render::ThumbnailFit fit;
    QSize made;
    qint64 need = 0;
};

BitmapPlan planBitmap(const PageContext &c, QSize cell, QSize decoded, int rotation, int x, int y)
{
    const int tw = cell.width(), th = cell.height();
    BitmapPlan plan;
    plan.fit = render::FitThumbnail(decoded, rotation, tw, th, x, y);
    plan.made = c.inputs.settings.Aspect ? plan.fit.Thumbnail.expandedTo(QSize(1, 1))
                                         : QSize(std::max(1, tw), std::max(1, th));
    const qint64 width = qint64(std::max(plan.made.width(), tw)) + 16;
    const qint64 height = qint64(std::max(plan.made.height(), th)) + 16;
    plan.need = 3 * render::PictureBytes(width, height);
    return plan;
}

// The thumbnail bitmap from the photo's reduction: fitted or stretched with Lanczos3 resampling,
// turned and bevelled, not yet decorated.
QImage makeBitmap(const GenerateSettings &s, const BitmapPlan &plan, const QImage &shrunk, int rotation)
{
    QImage thumb(plan.made, QImage::Format_RGB32);
    if (s.Aspect) {
        thumb.fill(qRgb(255, 255, 255));
        if (shrunk.width() < 20 || shrunk.height() < 20)
            render::StretchDraw(thumb, QRect(0, 0, plan.fit.NewWidth, plan.fit.NewHeight), shrunk);
        else
            render::StretchAndResample(shrunk, thumb, render::Lanczos3Filter, 3.0f);
    } else {
        render::StretchAndResample(shrunk, thumb, render::Lanczos3Filter, 3.0f);
    }
    if (rotation > 0) {
        QImage turned;
        render::RotateBitmap(rotation, thumb, turned);
        thumb = turned;
    }
    if (s.Aspect && s.Buttonize)
        render::Buttonize(thumb, 4, 100);
    return thumb;
}

// The basic album's thumbnail file from the photo's reduction: the bitmap decorated on its own (its
// place on the page does not enter it) and encoded. file only names it in messages; raises
// picture::PictureError when it cannot be encoded.
QByteArray makeBasicFile(const GenerateSettings &s, const BitmapPlan &plan, const QImage &shrunk, int rotation,
                         const render::ThumbnailSettings &decoration, const QString &file)
{
    QImage thumb = makeBitmap(s, plan, shrunk, rotation);
    render::DecorateThumbnail(nullptr, 0, 0, QRect(), thumb, decoration);
    return render::EncodeThumbnail(thumb, file);
}

} // namespace

// On a worker of the render pass: the basic album's thumbnail file of photo i from the reduction
// just made, the page's own work short of writing it (its place on the page does not enter it).
// Whatever fails is left for the page to make again from the reduction, and report.
QByteArray IndexThumbnails::makeAhead(const PageContext &c, int i, const render::ThumbnailSource &source)
{
    if (c.inputs.settings.templateAlbum() || source.Picture.isNull() || source.Original.isEmpty())
        return {};
    try {
        const BitmapPlan plan = planBitmap(c, source.Cell, source.Original, source.Rotation, 0, 0);
        if (!c.inputs.memoryRefusal(plan.need, QStringLiteral("it")).isEmpty())
            return {};
        return makeBasicFile(c.inputs.settings, plan, source.Picture, source.Rotation, thumbnailSettings(c),
                             QStringLiteral("photo %1").arg(i + 1));
    } catch (...) {
        return {};
    }
}

bool IndexThumbnails::decode(PageContext &c, int i, QString *reason)
{
    GeneratePhoto &photo = c.photos[size_t(i)];
    const QString &source = photo.SourcePath;
    const QString &working = photo.WorkingPath;
    const bool jpeg = IsJpegName(source);
    m_decodedSize = QSize();
    m_shrunk = QImage();
    m_file = QByteArray();
    if (const render::ThumbnailSource *kept = keptFor(c, i, wantedReduction(c, i))) {
        m_file = c.keptThumbnails.takeFile(i);
        if (!m_file.isEmpty()) {
            m_decodedSize = kept->Original;
            photo.record->PictureWidth = m_decodedSize.width();
            photo.record->PictureHeight = m_decodedSize.height();
            return true;
        }
    }
    if (const auto left = c.results.tooLarge.find(i); left != c.results.tooLarge.end()) {
        *reason = left->second;
        return false;
    }
    try {
        render::ThumbnailSource wanted;
        if (!readReduction(c, i, wanted, reason))
            return false;
        m_shrunk = std::move(wanted.Picture);
        m_decodedSize = wanted.Original;
        photo.record->PictureWidth = m_decodedSize.width();
        photo.record->PictureHeight = m_decodedSize.height();
        return true;
    } catch (const std::exception &error) {
        const QString e = QString::fromUtf8(error.what());
        const bool there = QFileInfo(jpeg ? source : working).exists() || QFileInfo(source).exists();
        if (!there) {
            c.state.RenderNeeded = true;
            *reason = QStringLiteral("Error processing file [") + working + QStringLiteral("]");
        } else if (jpeg) {
            *reason = e + QStringLiteral("\r\nError decoding JPEG file: ") + working;
        } else {
            *reason = e + QStringLiteral("\r\nError decoding image file: ") + working;
        }
        return false;
    }
}

void IndexThumbnails::drawLabel(PageContext &c, int i, int x, int y)
{
    const GeneratePhoto &photo = c.photos[size_t(i)];
    const PageLayout &l = c.layout;
    QString text = AsciiLower(FileNamePart(photo.WorkingPath));
    if (!photo.Caption.isEmpty() && photo.Caption != QLatin1String("0"))
        text = photo.Caption;
    const QColor band(render::RgbFromColorRef(render::ColorRef(c.inputs.mirrors.LabelBgColor)));
    QPainter painter(&m_page);
    painter.fillRect(QRect(QPoint(x - 1, y - l.LabelHeight), QPoint(x + l.ThumbWidth - 1, y - 1)), band);
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(std::max(1, c.inputs.mirrors.LabelFontSize));
    painter.setFont(font);
    painter.setPen(QColor(render::RgbFromColorRef(render::ColorRef(c.inputs.mirrors.LabelTextColor))));
    const QRect r(QPoint(x, y - l.LabelHeight + 1), QPoint(x + l.ThumbWidth - 1, y - 2));
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(text);
    const int left = width < l.ThumbWidth ? x + (l.ThumbWidth / 2 - width / 2) : x + 2;
    painter.setClipRect(r);
    // The label's top is the top of its band; text is placed by its cell top.
    painter.drawText(QPoint(left, r.top() + metrics.ascent()), text);
}

void IndexThumbnails::frameArea(const QRect &a, unsigned colour)
{
    QPainter painter(&m_page);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(render::RgbFromColorRef(colour)));
    const int w = a.right() - a.left(), h = a.bottom() - a.top();
    if (w <= 0 || h <= 0)
        return;
    painter.drawRect(a.left(), a.top(), w, 1);
    painter.drawRect(a.left(), a.bottom() - 1, w, 1);
    painter.drawRect(a.left(), a.top(), 1, h);
    painter.drawRect(a.right() - 1, a.top(), 1, h);
}

bool IndexThumbnails::thumbnail(PageContext &c, int i, int x, int y, QRect *area, QString *reason)
{
    const GenerateSettings &s = c.inputs.settings;
    const PageLayout &l = c.layout;
    const GeneratePhoto &photo = c.photos[size_t(i)];
    const bool templateAlbum = s.templateAlbum();
    const int tw = l.ThumbWidth, th = l.ThumbHeight;
    const QRect cell(QPoint(x - 1, y - 1), QPoint(x + tw, y + th));

    const BitmapPlan plan = planBitmap(c, QSize(tw, th), m_decodedSize, photo.Rotation, x, y);
    if (m_file.isEmpty()) {
        const QString refusal = c.inputs.memoryRefusal(
            plan.need,
            QStringLiteral("its thumbnail of %1 x %2 pixels").arg(plan.made.width()).arg(plan.made.height()));
        if (!refusal.isEmpty()) {
            *reason = refusal;
            return false;
        }
    }

    if (templateAlbum && s.Labels)
        drawLabel(c, i, x, y);

    const QRect place = s.Aspect ? plan.fit.Place : QRect(QPoint(x, y), QPoint(x + tw, y + th));
    if (!templateAlbum) {
        const QString file = ThumbnailFile(photo.WorkingPath, c.paths.OutputFolder, c.naming());
        if (!c.mayWrite(file)) {
            if (!c.outputLost())
                *reason = QStringLiteral("its thumbnail would replace ") + file;
            return false;
        }
        try {
            if (m_file.isEmpty())
                m_file = makeBasicFile(s, plan, m_shrunk, photo.Rotation, thumbnailSettings(c), file);
            if (!c.writeFile(file, std::exchange(m_file, QByteArray()), reason))
                return false;
        } catch (const picture::PictureError &error) {
            *reason = error.message();
            return false;
        }
    } else {
        QImage thumb = makeBitmap(s, plan, m_shrunk, photo.Rotation);
        render::DecorateThumbnail(&m_page, place.left(), place.top(), cell, thumb, thumbnailSettings(c));
        if (s.Backdrop && s.Aspect)
            drawAt(m_page, cell.left(), cell.top(), thumb);
        else
            drawAt(m_page, place.left(), place.top(), thumb);
    }
    if (s.Aspect)
        c.processEvents();
    *area = s.Backdrop ? cell : place;
    if (templateAlbum && s.Border)
        frameArea(*area, unsigned(c.inputs.mirrors.ThumbBorderColor));
    return true;
}

bool IndexThumbnails::saveComposite(PageContext &c, const QString &path, QString *reason)
{
    try {
        return c.writeFile(path, picture::encodeJpeg(m_page, c.inputs.machine.Compression1, path), reason);
    } catch (const picture::PictureError &error) {
        *reason = error.message();
        return false;
    }
}

} // namespace generate
