#pragma once

#include <QByteArray>
#include <QRect>
#include <QSize>
#include <QString>

namespace render {
struct ThumbnailSource;
}

namespace generate {

class PageContext;

// The picture side of an index page: the template's page picture, the decoded
// photo, the thumbnail of each position and the composite picture. The index
// page writer runs these steps; their results are what its text links to.
class IndexPictures
{
public:
    virtual ~IndexPictures() = default;

    // On a worker of the render pass, once the reduction of photo i is made
    // (source, its picture set): what the index page is to take in its place,
    // a basic album's thumbnail file; empty where the page makes it itself.
    virtual QByteArray makeAhead(const PageContext &, int, const render::ThumbnailSource &) { return {}; }

    // Size of the template picture at path; an empty size when it cannot be
    // loaded.
    virtual QSize templateSize(const QString &path) = 0;

    // Template albums, before the walk of each page: loads the page picture,
    // sets the layout's area to its size less the right and bottom margins,
    // and fills its white page areas with the background colour. False when
    // the picture cannot be loaded.
    virtual bool beginPage(PageContext &context) = 0;

    // Reads photo i (0-based) and records its size in the photo's record.
    // False, with the reason, when it cannot be read.
    virtual bool decode(PageContext &context, int i, QString *reason) = 0;
    // Size of the photo decode() read last.
    virtual QSize decodedSize() const = 0;

    // Makes the thumbnail of photo i at grid position (x, y): in the basic
    // album its thumbnail file, in a template album its place on the page
    // picture. Returns the rectangle the page links, built from its corners
    // (left, top) and (right, bottom) so that right() and bottom() give the
    // values the image map widens. False, with the reason,
    // when the thumbnail could not be made.
    virtual bool thumbnail(PageContext &context, int i, int x, int y, QRect *area, QString *reason) = 0;

    // Template albums: saves the page picture as the composite picture at path.
    virtual bool saveComposite(PageContext &context, const QString &path, QString *reason) = 0;
};

} // namespace generate
