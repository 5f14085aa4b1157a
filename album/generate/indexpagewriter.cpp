/*
 * Writes the album's index pages as HTML, one page per CreateIndexPage call, in two shapes. A
 * basic album gets a table of thumbnail cells, each row followed by a label row. A template album
 * gets one composite picture with an image map whose areas link to the photo pages. Each page is
 * built in order: head, body start (colours, title, navigation, map opening, page number),
 * thumbnail grid, custom links; it is then saved through PageContext. The grid walks the
 * PageLayout positions, has IndexPictures decode each photo and draw its thumbnail, and records
 * every photo as placed or left out in m_placed and m_leftOut. In frames mode, the first placed
 * photo also writes the frames page.
 */
#include "album/generate/indexpagewriter.h"

#include "album/generate/framespage.h"
#include "album/generate/indexpictures.h"
#include "album/generate/pagegrid.h"
#include "album/generate/pagecontext.h"
#include "album/generate/pagenames.h"
#include "album/generate/pagewriter.h"

#include <QDateTime>

#include <vector>

using namespace document;

namespace generate {

namespace {

using PW = PageWriter;

// Two digits from the clock: seconds since the epoch modulo 100, so 1700000042 gives "42". This is
// used only while m_mapNumber is below 0.
QString mapNumberFromClock()
{
    return QString::number(QDateTime::currentSecsSinceEpoch() % 100);
}

} // namespace

// Cuts each word of a label to its first characters and turns underscores and hyphens into spaces.
// n counts characters since the last space, underscore or hyphen. A separator resets n to 0 and is
// itself appended and counted, so the first word keeps 15 characters and later words keep 14. For
// example, "a_bcdefghijklmnopqrs" gives "a bcdefghijklmno".
QString ShortenedLabel(const QString &text)
{
    QString out;
    int n = 0;
    for (QChar ch : text) {
        const bool separator = ch == QLatin1Char('_') || ch == QLatin1Char('-');
        if (ch == QLatin1Char(' ') || separator)
            n = 0;
        if (n < 15)
            out += separator ? QLatin1Char(' ') : ch;
        ++n;
    }
    return out;
}

// A set number of 7 gives "AUTOGENMAP7". Without a set number, each call reads the clock again.
QString IndexPageWriter::mapName() const
{
    return QStringLiteral("AUTOGENMAP") + (m_mapNumber >= 0 ? QString::number(m_mapNumber) : mapNumberFromClock());
}

// The style follows StyleSheet: 0 embeds a style block, 1 links the style sheet file relative to
// the page, and 2 links the typed URL. Any other value writes no style.
void IndexPageWriter::writeHead(PageWriter &page) const
{
    const GenerateSettings &s = m_context.inputs.settings;
    WritePageOpening(page, s);
    page.write("\r\n<HTML>\r\n<TITLE> %s  </TITLE>\r\n\r\n", {PW::text(s.AlbumTitle)});
    page.write("<HEAD>\r\n\r\n<meta http-equiv=\"Content-Style-Type\" content=\"text/css\">\r\n");
    if (s.StyleSheet == 0)
        WriteStyleBlock(page, s);
    else if (s.StyleSheet == 1)
        page.write("<LINK REL=StyleSheet HREF=\"%s\" TYPE=\"text/css\" >\r\n ",
                   {PW::url(m_context.relative(m_context.paths.StyleSheetFile))});
    else if (s.StyleSheet == 2)
        page.write("<LINK REL=StyleSheet HREF=\"%s\" TYPE=\"text/css\" >\r\n ", {PW::attribute(s.StyleSheetURL)});
    page.write("</HEAD>\r\n\r\n");
}

void IndexPageWriter::writeBodyStart(PageWriter &page, const QString &pictureName, const QString &,
                                     const QString &previousPage, const QString &nextPage, const QString &firstPage,
                                     const QString &lastPage, int pageNumber, int pageCount) const
{
    const PageContext &c = m_context;
    const GenerateSettings &s = c.inputs.settings;
    const QString background = c.paths.IndexPageBgFileName;
    page.write("<BODY LEFTMARGIN=3 TOPMARGIN=3 MARGINWIDTH=3 MARGINHEIGHT=3 ");
    if (background.isEmpty())
        page.write(" ");
    else
        page.write("BACKGROUND='%s'", {PW::url(c.relative(background))});
    // Four PW::color values fill the four #%02x%02x%02x groups, one colour per group. Visited
    // links reuse LinkColor, so they look the same as unvisited ones.
    page.write(
        " BGCOLOR=\"#%02x%02x%02x\" TEXT=\"#%02x%02x%02x\" LINK=\"#%02x%02x%02x\" VLINK=\"#%02x%02x%02x\"> \r\n\r\n",
        {PW::color(c.inputs.mirrors.WebBgColor), PW::color(c.inputs.mirrors.AlbumTitleColor),
         PW::color(c.inputs.mirrors.LinkColor), PW::color(c.inputs.mirrors.LinkColor)});
    // Alignments 1 and 2 both write the title uncentred here.
    if (s.AlbumTitleAlign == 0)
        page.write("<CENTER><FONT CLASS='AlbumTitle'>%s</FONT></CENTER><BR></FONT>", {PW::text(s.AlbumTitle)});
    else
        page.write("<FONT CLASS='AlbumTitle'> %s </FONT>\r\n<BR></FONT>", {PW::text(s.AlbumTitle)});
    // The navigation targets are made relative to the page. WriteIndexNavigation writes nothing
    // when the first and last pages are the same page.
    if (s.DisplayNavButtons)
        WriteIndexNavigation(page, c.relative(firstPage), c.relative(previousPage), c.relative(nextPage),
                             c.relative(lastPage));
    if (s.templateAlbum()) {
        // The name is taken once, so USEMAP and MAP NAME agree even when the number comes from the
        // clock and two calls could straddle a second.
        const QString map = mapName();
        page.write("%s\r\n <IMG SRC=\"%s\" BORDER=\"0\" USEMAP=\"#%s\">%s</A>\r\n\r\n",
                   {PW::literal(s.CenterAlbum ? "<CENTER>" : " "), PW::url(WebImageName(c.relative(pictureName))),
                    PW::text(map), PW::literal(s.CenterAlbum ? "</CENTER>" : " ")});
        page.write("<MAP NAME=\"%s\">\r\n", {PW::text(map)});
    }
    // The number shows only without frames and with Pages checked, for example "Page 2 of 5".
    if (!s.frames() && s.Pages)
        page.write("<p class='PageNumber'><b> Page %d of %d </b></FONT></p>",
                   {PW::number(pageNumber), PW::number(pageCount)});
}

// Covers photos first up to end-1, with end clipped to the album's count. A cancel, a lost folder
// or a failed thumbnail returns false before anything is saved, so no partial page reaches the
// output folder.
bool IndexPageWriter::CreateIndexPage(int first, int end, const QString &pictureName, const QString &pageName,
                                      const QString &previousPage, const QString &nextPage, const QString &firstPage,
                                      const QString &lastPage, int pageNumber, int pageCount)
{
    PageContext &c = m_context;
    const bool basic = !c.inputs.settings.templateAlbum();

    PageWriter page;
    writeHead(page);
    writeBodyStart(page, pictureName, pageName, previousPage, nextPage, firstPage, lastPage, pageNumber, pageCount);
    if (!beginThumbnails(page, basic) || !writeThumbnailRows(page, first, end, pageName, basic))
        return false;
    // Closes the TABLE opened in beginThumbnails, or the MAP opened in writeBodyStart.
    page.write(basic ? "</TABLE>\r\n" : "</MAP>\r\n");
    page.write("<CENTER>");
    writeCustomLinks(page);
    page.write("</BODY>\r\n</HTML>\r\n");

    // The composite is saved before the page, and its failure is only logged, so the page is still
    // written.
    if (!basic)
        saveComposite(pictureName);
    return c.savePage(page, pageName, QStringLiteral("Error creating file - ") + pageName);
}

// For a template album, IndexPictures starts the page's composite, and a failure stops the page
// with a low-resources log line. For a basic album, SetBasicLayout sets the layout and a table as
// wide as ThumbsAreaWidth is opened, with SpacingCols as CELLSPACING; Backdrop adds ThumbBgColor.
bool IndexPageWriter::beginThumbnails(PageWriter &page, bool basic)
{
    PageContext &c = m_context;
    const GenerateSettings &s = c.inputs.settings;
    PageLayout &l = c.layout;
    if (!basic) {
        if (!m_pictures.beginPage(c)) {
            c.log(QStringLiteral("Running low on resources - could not load graphic.\r\n"
                                 "You will need to free some system resources to continue.\r\n"));
            return false;
        }
    } else {
        SetBasicLayout(l);
        if (s.Backdrop)
            page.write("\r\n <CENTER><TABLE WIDTH='%d' BGCOLOR='%02x%02x%02x' CELLPADDING=0 CELLSPACING=%s> \r\n",
                       {PW::number(l.ThumbsAreaWidth), PW::color(c.inputs.mirrors.ThumbBgColor),
                        PW::attribute(s.SpacingCols)});
        else
            page.write("\r\n <CENTER><TABLE WIDTH='%d' CELLPADDING=0 CELLSPACING=%s> \r\n",
                       {PW::number(l.ThumbsAreaWidth), PW::attribute(s.SpacingCols)});
    }
    // With labels off, rows step by thumbnail height and spacing only. This writes into the shared
    // c.layout, so later pages see it too.
    if (!s.Labels)
        l.LabelHeight = 0;
    return true;
}

// Rows start at MarginTop while a whole thumbnail still fits in ThumbsAreaHeight, and columns
// start at MarginLeft likewise for ThumbsAreaWidth. With MarginLeft 40, ThumbWidth 100,
// SpacingCols 15 and width 400, x takes 40, 155 and 270 (270+100=370), and 385 no longer fits,
// giving three columns.
bool IndexPageWriter::writeThumbnailRows(PageWriter &page, int first, int end, const QString &pageName, bool basic)
{
    PageContext &c = m_context;
    const PageLayout &l = c.layout;
    const int count = c.count();
    const int stop = std::min(count, end);
    int i = first;
    for (int y = l.MarginTop; y + l.ThumbHeight <= l.ThumbsAreaHeight;
         y += l.ThumbHeight + l.SpacingRows + l.LabelHeight) {
        if (basic)
            page.write("<TR>\r\n");
        std::vector<int> labelled; // photos of this row, in the order of their cells
        int column = 0;
        for (int x = l.MarginLeft; x + l.ThumbWidth <= l.ThumbsAreaWidth; x += l.ThumbWidth + l.SpacingCols) {
            // A folder lost meanwhile takes no more thumbnails: each would decode its photo for nothing.
            if (c.takeCancel() || c.outputLost())
                return false;
            // Progress is the share of photos reached, so photo index 30 of 120 shows 25. An empty
            // album shows 100 rather than dividing by zero.
            c.progress(count > 0 ? int(100LL * i / count) : 100, QString());
            c.processEvents();
            if (i >= stop)
                break;
            c.processEvents();
            // The index advances for every photo tried, so a left-out photo is not tried again on
            // the next cell.
            const int photo = i++;
            const Cell cell = placeThumbnail(page, photo, QPoint(x, y), l.ThumbsPerRow - column - 1, pageName, basic);
            if (cell == Cell::Failed)
                return false;
            // Stepping x back cancels the loop's increment, so the next photo takes the cell. The
            // left-out photo is not added to labelled, which keeps the labels under their own
            // thumbnails.
            if (cell == Cell::LeftOut)
                x -= l.ThumbWidth + l.SpacingCols; // the next photo takes this position
            else
                labelled.push_back(photo);
            ++column;
        }
        if (basic)
            writeLabelRow(page, labelled);
    }
    return true;
}

// The decode is followed by the thumbnail at the given position, which also fills area for the
// map. A failed decode, a zero-sized picture or a failed thumbnail leaves the photo out. It is
// reported only when a reason came back, so a photo without a reason is dropped silently.
IndexPageWriter::Cell IndexPageWriter::placeThumbnail(PageWriter &page, int photo, QPoint at, int cellsLeft,
                                                      const QString &pageName, bool basic)
{
    PageContext &c = m_context;
    const GenerateSettings &s = c.inputs.settings;
    const PageLayout &l = c.layout;
    QString reason;
    const bool decoded = m_pictures.decode(c, photo, &reason);
    const QSize size = m_pictures.decodedSize();
    QRect area;
    if (!decoded || size.width() == 0 || size.height() == 0
        || !m_pictures.thumbnail(c, photo, at.x(), at.y(), &area, &reason)) {
        // No thumbnail, no cell and no page.
        if (!reason.isEmpty())
            c.photoFailed(photo, reason);
        m_leftOut.push_back(photo);
        return Cell::LeftOut;
    }
    // The first photo placed in the whole run (m_placed still empty) writes the frames page,
    // opening on that photo's page. The frame is sized to the thumbnail area for a basic album and
    // to the composite picture for a template album.
    if (m_placed.empty() && s.frames()) {
        int width = l.ThumbsAreaWidth;
        int height = l.ThumbsAreaHeight;
        if (!basic) {
            // The frame holds the whole composite picture.
            width = l.PictureWidth;
            height = l.PictureHeight;
        }
        if (!CreateMultiPage(c, width, height, c.photoPage(photo)))
            return Cell::Failed;
    }
    // Each placed photo is recorded with the index page it sits on, and these lists feed
    // writePhotoPages.
    m_placed.push_back({photo, pageName});
    const QString target = s.frames() ? QStringLiteral("ImageFrame") : QStringLiteral("_self");
    // lastPhoto is true only for the album's final photo, so filler cells are added only on the
    // last page.
    WriteThumbnailCell(l.ThumbWidth + l.SpacingCols, page, area, c.photoPage(photo), target,
                       c.photos[size_t(photo)].WorkingPath, photo + 1 == c.count(), cellsLeft, c.linkText(photo));
    return Cell::Placed;
}

// Closes the thumbnail row. When labels are on, they get their own row with one cell per placed
// photo, in cell order.
void IndexPageWriter::writeLabelRow(PageWriter &page, const std::vector<int> &labelled) const
{
    const PageContext &c = m_context;
    page.write("</TR>\r\n");
    if (!c.inputs.settings.Labels)
        return;
    page.write("<TR>\r\n");
    for (int photo : labelled)
        WriteThumbnailLabel(page, c.photos[size_t(photo)].Caption, c.photos[size_t(photo)].WorkingPath);
    page.write("</TR>\r\n");
}

void IndexPageWriter::saveComposite(const QString &pictureName)
{
    PageContext &c = m_context;
    // Saved under the very name the page links to.
    const QString composite = c.paths.OutputFolder + WebImageName(c.relative(pictureName));
    QString reason;
    // Nothing is written when mayWrite refuses. A failed save is logged only when it gave a
    // reason.
    if (c.mayWrite(composite) && !m_pictures.saveComposite(c, composite, &reason) && !reason.isEmpty())
        c.log(reason);
}

// Each link is written only when its description text is set; its URL may still be empty.
// NewWindow adds target=new. Without a second link, a <BR> ends the line.
void IndexPageWriter::writeCustomLinks(PageWriter &page) const
{
    const GenerateSettings &s = m_context.inputs.settings;
    if (!s.DescLink.isEmpty())
        page.write("<FONT CLASS='CustomLink' SIZE=+1><BR><A HREF=\"%s\" %s> %s </A>\r\n",
                   {PW::attribute(s.Link), PW::literal(s.NewWindow1 ? "target=new" : " "), PW::text(s.DescLink)});
    if (!s.DescLink2.isEmpty())
        page.write("&nbsp &nbsp <FONT CLASS='CustomLink' SIZE=+1><A HREF=\"%s\" %s> %s </A><BR>\r\n",
                   {PW::attribute(s.Link2), PW::literal(s.NewWindow2 ? "target=new" : " "), PW::text(s.DescLink2)});
    else
        page.write("<BR>");
}

void IndexPageWriter::WriteIndexNavigation(PageWriter &page, const QString &firstPage, const QString &previousPage,
                                           const QString &nextPage, const QString &lastPage) const
{
    const GenerateSettings &s = m_context.inputs.settings;
    const PagePaths &p = m_context.paths;
    // Equal first and last pages mean a single page, and such a page gets no navigation bar.
    if (firstPage == lastPage)
        return;
    // The 24-pixel height applies only in frames mode when ThumbsPerRow reads exactly "1".
    const PageValue extra = PW::literal(s.frames() && s.ThumbsPerRow == QLatin1String("1") ? " HEIGHT = 24 " : " ");
    auto picture = [&](const QString &path) { return PW::url(m_context.relative(path)); };
    const PageValue self = PW::literal("_self");
    page.write("<CENTER>\r\n");
    if (s.HomeButton)
        page.write(" <A HREF=\"%s\" target=%s style=\"text-decoration:none\"> <IMG SRC=\"%s\" %s BORDER=0> </A>  \r\n",
                   {PW::attribute(s.HomeButtonURL), PW::attribute(s.FrameName), picture(p.NavHomeImage), extra});
    page.write(" <A HREF=\"%s\" target=%s style=\"text-decoration:none\"><IMG SRC=\"%s\" %s BORDER=0> </A>  \r\n",
               {PW::url(firstPage), self, picture(p.NavFirstImage), extra});
    // Prev and Next are left out when blank after trimming, as on the first and last pages.
    if (!previousPage.trimmed().isEmpty())
        page.write(" <A HREF=\"%s\" target=%s style=\"text-decoration:none\"> <IMG SRC=\"%s\" %s BORDER=0> </A>  \r\n",
                   {PW::url(previousPage), self, picture(p.NavPrevImage), extra});
    if (!nextPage.trimmed().isEmpty())
        page.write(" <A HREF=\"%s\" target=%s style=\"text-decoration:none\"><IMG SRC=\"%s\" %s BORDER=0> </A>  \r\n",
                   {PW::url(nextPage), self, picture(p.NavNextImage), extra});
    page.write(" <A HREF=\"%s\" target=%s style=\"text-decoration:none\"><IMG SRC=\"%s\" %s BORDER=0> </A>  \r\n",
               {PW::url(lastPage), self, picture(p.NavLastImage), extra});
    page.write("</CENTER>\r\n");
}

// A template album gets an AREA grown by one pixel on each side: area left 10, top 20, right 109,
// bottom 119 gives COORDS 9,19,110,120. A basic album gets a TD with the thumbnail file from the
// output folder. After the album's last photo, fillerCount empty cells pad the row: with 4 per row
// and the last photo in column 1, that is 4-1-1=2 fillers.
void IndexPageWriter::WriteThumbnailCell(int cellWidth, PageWriter &page, const QRect &area, const QString &photoPage,
                                         const QString &target, const QString &workingPath, bool lastPhoto,
                                         int fillerCount, const QString &linkText) const
{
    const PageContext &c = m_context;
    // WebFileName applies the naming options, so the link matches the name the photo page is saved
    // under.
    const PageValue link = PW::url(WebFileName(photoPage, c.naming()));
    if (c.inputs.settings.templateAlbum()) {
        // QRect's right and bottom are the rectangle's own right and bottom values.
        page.write("<AREA SHAPE=\"RECT\" COORDS=\"%d,%d,%d,%d\"\r\n HREF=\"%s\" TITLE=\"%s\" target='%s'>\r\n\r\n",
                   {PW::number(area.left() - 1), PW::number(area.top() - 1), PW::number(area.right() + 1),
                    PW::number(area.bottom() + 1), link, PW::attribute(linkText), PW::attribute(target)});
        return;
    }
    page.write("  <TD WIDTH=%d ALIGN='CENTER' ><A HREF=\"%s\" target=\"%s\">\r\n  <IMG SRC=\"%s\" BORDER='0' "
               "ALIGN='TOP' ALT='%s'> </A> \r\n  </TD>\r\n",
               {PW::number(cellWidth), link, PW::attribute(target),
                PW::url(c.relative(ThumbnailFile(workingPath, c.paths.OutputFolder, c.naming()))),
                PW::attribute(linkText)});
    if (lastPhoto) {
        for (int k = 0; k < fillerCount; ++k)
            page.write("  <TD WIDTH=%d ALIGN='CENTER' > &nbsp </TD>\r\n", {PW::number(cellWidth)});
    }
}

void IndexPageWriter::WriteThumbnailLabel(PageWriter &page, const QString &caption, const QString &workingPath) const
{
    // Without a caption, the label is the file name part of WorkingPath, and either text is cut by
    // ShortenedLabel.
    const QString text = caption.isEmpty() ? FileNamePart(workingPath) : caption;
    page.write("<TD CLASS='ThumbnailLabels' ALIGN='CENTER'> %s\r\n  </TD>\r\n", {PW::text(ShortenedLabel(text))});
}

} // namespace generate
