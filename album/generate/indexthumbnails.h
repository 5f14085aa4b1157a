#pragma once

#include "album/generate/indexpictures.h"
#include "album/render/thumbnail.h"

#include <QImage>
#include <QString>

namespace generate {

// The index pages' pictures as the album makes them: photos decoded and
// shrunk, thumbnails fitted or stretched with Lanczos3 resampling, turned,
// bevelled and decorated; in the basic album saved as thumbnail files, in a
// template album drawn onto the template's page picture with their labels and
// saved as one composite JPEG per page.
class IndexThumbnails final : public IndexPictures
{
public:
    QByteArray makeAhead(const PageContext &context, int i, const render::ThumbnailSource &source) override;
    QSize templateSize(const QString &path) override;
    bool beginPage(PageContext &context) override;
    bool decode(PageContext &context, int i, QString *reason) override;
    QSize decodedSize() const override { return m_decodedSize; }
    bool thumbnail(PageContext &context, int i, int x, int y, QRect *area, QString *reason) override;
    bool saveComposite(PageContext &context, const QString &path, QString *reason) override;

private:
    void drawLabel(PageContext &context, int i, int x, int y);
    void frameArea(const QRect &area, unsigned colour);

    QString m_templatePath;
    QImage m_template; // as loaded
    QImage m_page;     // the page picture of the current page
    QImage m_shrunk;   // S: the shrunken copy of the decoded photo
    QSize m_decodedSize;
    QByteArray m_file; // the thumbnail file of the photo decoded last, when made ahead
};

// Fills the 4-connected region of pure white pixels around (x, y) with colour
// (0x00BBGGRR). Nothing happens when (x, y) is outside or not white.
void FloodFillWhite(QImage &image, int x, int y, unsigned colour);

} // namespace generate
