/*
 * Builds the HTML page for one photo into a PageWriter and saves it through the shared
 * PageContext. CreatePhotoPage works out the neighbouring page names and the picture to preload,
 * then writes the head, the body tag and title, and the photo with its description. The Photo
 * setting decides whether the description comes before or after the photo, and the DisplayAt
 * settings place the list box and the navigation buttons above it, below it, or both. Every helper
 * reads its settings, colours, paths and photos from m_context and appends to the same PageWriter,
 * so the order of the calls is the order of the markup.
 */
#include "album/generate/photopagewriter.h"

#include "album/generate/framespage.h"
#include "album/generate/pagecontext.h"
#include "album/generate/pagenames.h"
#include "album/generate/pagewriter.h"

#include <algorithm>

using namespace document;

namespace generate {

namespace {

using PW = PageWriter;

// A DisplayAt value of 0 puts the element above the photo, 1 below it and 2 in both places; any
// other value puts it in neither.
bool atTop(int where)
{
    return where == 0 || where == 2;
}
bool atBottom(int where)
{
    return where == 1 || where == 2;
}

} // namespace

// With frames, links open in the ImageFrame frame; without them they open in the current window.
QString PhotoPageWriter::frameTarget() const
{
    return m_context.inputs.settings.frames() ? QStringLiteral("ImageFrame") : QStringLiteral("_self");
}

// n is 1-based, so the photo is c.photos[n-1] and its neighbours' pages are photoPage(n-2) and
// photoPage(n).
void PhotoPageWriter::CreatePhotoPage(const QString &pagePath, const QString &indexPagePath, int n)
{
    PageContext &c = m_context;
    const GenerateSettings &s = c.inputs.settings;
    const int count = c.count();
    // The first photo has no previous page and the last has no next page; an empty name makes
    // WriteNavigationButtons leave that button out.
    const QString prev = n > 1 ? c.photoPage(n - 2) : QString();
    const QString next = n < count ? c.photoPage(n) : QString();
    // This is the 0-based index of the next photo, or of the previous one on the last page, or 0
    // when there is only one photo. For example, with count 3 and n 3, q is 1, which is the second
    // photo.
    const int q = n < count ? n : (n > 1 ? n - 2 : 0);
    // The preloaded picture is the one the neighbour's page shows.
    const QString preload = WebImageName(WebFileName(c.relative(c.photos[size_t(q)].WorkingPath), c.naming()));

    PageWriter page;
    writeHead(page, n, preload, next);
    writeBody(page, n);

    const QString image = WebImageName(WebFileName(c.relative(c.photos[size_t(n - 1)].WorkingPath), c.naming()));
    // top selects which position is tested. At each position the list box is written before the
    // buttons.
    auto listAndButtons = [&](bool top) {
        if (top ? atTop(s.DisplayListboxAt) : atBottom(s.DisplayListboxAt))
            WritePhotoListbox(page, pagePath);
        if (top ? atTop(s.DisplayNavigationButtonsAt) : atBottom(s.DisplayNavigationButtonsAt))
            WriteNavigationButtons(page, indexPagePath, prev, next);
    };
    // Photo 0 puts the description above a plain image. Any other value writes the photo first,
    // framed only when PhotoBorder is on and SoftEdge is off, and the description after it.
    if (s.Photo == 0) {
        writeDescription(page, n, "<FONT CLASS='PhotoLongDescription'  COLOR=\"#%02x%02x%02x\" SIZE =+1>\r\n");
        listAndButtons(true);
        // With FadeIn the image starts hidden, and the FadeIn() script written in the head reveals
        // it when the page loads.
        page.write("<CENTER><BR>\r\n<IMG SRC=\"%s\" NAME='FullSizeImage' %s ALIGN=MIDDLE><BR>\r\n",
                   {PW::url(image), PW::literal(s.FadeIn ? "STYLE='visibility:hidden'" : " ")});
        listAndButtons(false);
    } else {
        listAndButtons(true);
        writePhoto(page, image, !s.SoftEdge && s.PhotoBorder);
        writeDescription(page, n, "<FONT CLASS='PhotoLongDescription' COLOR=\"#%02x%02x%02x\" SIZE =+1>\r\n");
        listAndButtons(false);
    }

    const GeneratePhoto &photo = c.photos[size_t(n - 1)];
    // A photo with a sound file gets the speaker picture as a link to that file.
    if (!photo.AudioFile.isEmpty())
        page.write("<A HREF=\"%s\"><IMG SRC=\"%s\"></A>\r\n",
                   {PW::url(c.relative(photo.AudioFile)), PW::url(c.relative(c.paths.SpeakerImage))});
    page.write("</BODY>\r\n</HTML>\r\n");

    // The message passed here names the page, for the case where it cannot be written.
    c.savePage(page, pagePath,
               QStringLiteral("Error creating file on ") + pagePath + QStringLiteral(" - write protected?"));
}

// Writes everything from the doctype to the closing HEAD tag. preload is the picture fetched
// ahead, and next is the slide show's following page.
void PhotoPageWriter::writeHead(PageWriter &page, int n, const QString &preload, const QString &next) const
{
    const PageContext &c = m_context;
    const GenerateSettings &s = c.inputs.settings;
    page.writeDoctype();
    page.write("\r\n<HTML>\r\n<HEAD>\r\n<meta http-equiv=\"Content-Style-Type\" content=\"text/css\">\r\n");
    page.writeComment();
    if (s.GenerateMeta) {
        page.write("<META name=\"description\" content=\"%s\">\r\n", {PW::attribute(s.MetaDesc)});
        page.write("<META name=\"keywords\" content=\"%s\">\r\n\r\n", {PW::attribute(s.MetaKeywords)});
    }
    // StyleSheet 0 writes the styles inline, 1 links the style-sheet file by its relative path,
    // and 2 links the StyleSheetURL as given.
    if (s.StyleSheet == 0)
        WriteStyleBlock(page, s);
    // preLoad() assigns the neighbour's picture to an Image object, so the browser fetches it
    // while this page is shown.
    page.write("\r\n<SCRIPT type='text/javascript' LANGUAGE=\"JavaScript\">\r\n<!-- \r\nvar count = 0;\r\n"
               "function preLoad() {   \r\n  NextImage = new Image();   \r\n  NextImage.src = \"%s\"; \r\n}   \r\n",
               {PW::url(preload)});
    // In a browser whose appName starts with Microsoft, the photo appears through a two-second
    // blend transition; in any other browser it is simply made visible.
    if (s.FadeIn)
        page.write(
            "function FadeIn() { \r\n var photo = document.images['FullSizeImage'];  \r\n"
            " var MSIE = navigator.appName.indexOf('Microsoft'); \r\n if (MSIE == 0) { \r\n"
            "     photo.style.visibility='hidden';  \r\n     photo.style.filter='blendTrans(duration=2.0)';  \r\n"
            "     photo.filters.blendTrans.Apply();  \r\n     photo.style.visibility='visible';  \r\n"
            "     photo.filters.blendTrans.Play();  \r\n } else {  \r\n     photo.style.visibility='visible';  \r\n"
            " }\r\n}\r\n");
    page.write("-->   \r\n</SCRIPT>   \r\n");
    if (s.StyleSheet == 1)
        page.write("<LINK REL=StyleSheet HREF=\"%s\" TYPE=\"text/css\" >\r\n ",
                   {PW::url(c.relative(c.paths.StyleSheetFile))});
    else if (s.StyleSheet == 2)
        page.write("<LINK REL=StyleSheet HREF=\"%s\" TYPE=\"text/css\" >\r\n ", {PW::attribute(s.StyleSheetURL)});
    if (s.SlideShow && c.count() > 1) {
        // The last page goes back to the first, so the show runs in a circle
        // (in quick mode, the last page that was written).
        const int last = c.photoPagesWritten > 0 ? std::min(c.count(), c.photoPagesWritten) : c.count();
        const QString target = n < last ? next : c.photoPage(0);
        // Refresh is the delay text placed before the URL in the CONTENT attribute.
        page.write("<META HTTP-EQUIV=REFRESH CONTENT=\"%s;URL=%s\">\r\n",
                   {PW::attribute(s.Refresh), PW::url(WebFileName(target, c.naming()))});
    }
    page.write("\r\n<TITLE>%s</TITLE>\r\n\r\n</HEAD>\r\n", {PW::text(s.AlbumTitle)});
}

void PhotoPageWriter::writeBody(PageWriter &page, int n) const
{
    const PageContext &c = m_context;
    const GenerateSettings &s = c.inputs.settings;
    // A tiled background is used only without SoftEdge and with a tile file set; otherwise
    // BACKGROUND gets a blank.
    const bool tiled = !s.SoftEdge && !c.paths.PhotoTileBgFileName.isEmpty();
    // When fading, ONLOAD runs FadeIn before preLoad. Protect adds handlers that block the context
    // menu, dragging and selection.
    page.write("\r\n<BODY ONLOAD=\"%s\" LEFTMARGIN=3 TOPMARGIN=3 MARGINWIDTH=3 MARGINHEIGHT=3  BACKGROUND=\"%s\" "
               "BGCOLOR=\"#%02x%02x%02x\" TEXT=\"#%02x%02x%02x\" %s> \r\n\r\n",
               {PW::literal(s.FadeIn ? "FadeIn();preLoad()" : "preLoad()"),
                tiled ? PW::url(c.relative(c.paths.PhotoTileBgFileName)) : PW::literal(" "),
                PW::color(c.inputs.mirrors.WebPhotoBgColor), PW::color(c.inputs.mirrors.WebPhotoDescColor),
                PW::literal(s.Protect ? " oncontextmenu=\"return false\" ondragstart=\"return false\"  "
                                        "onselectstart=\"return false\" "
                                      : " ")});
    if (s.PhotoTitle) {
        const QString &title = c.photos[size_t(n - 1)].WebTitle;
        // An untitled photo gets a line break where its title would be.
        if (!title.isEmpty())
            page.write("<CENTER><FONT CLASS='PhotoTitle'  COLOR=\"#%02x%02x%02x\" SIZE=+2>%s</FONT>\r\n<BR>\r\n",
                       {PW::color(c.inputs.mirrors.WebPhotoTextColor), PW::text(title)});
        else
            page.write("<BR>");
    }
}

void PhotoPageWriter::writePhoto(PageWriter &page, const QString &image, bool framed) const
{
    const GenerateSettings &s = m_context.inputs.settings;
    const PageValue fade = PW::literal(s.FadeIn ? "STYLE='visibility:hidden'" : " ");
    // A framed photo sits in a one-cell table with the photo background colour, a border of
    // BorderWidth and the border colour. The trailing empty literal fills the last %s.
    if (framed)
        page.write("<CENTER>\r\n<TABLE BGCOLOR='#%02x%02x%02x' BORDER='%s'\r\n BORDERCOLOR='#%02x%02x%02x' "
                   "CELLSPACING=0 CELLPADDING=0>\r\n<TR><TD>\r\n<IMG SRC=\"%s\" %s %s NAME='FullSizeImage' "
                   "ALIGN=MIDDLE>\r\n</TD></TR></TABLE><BR>\r\n",
                   {PW::color(m_context.inputs.mirrors.WebPhotoBgColor), PW::attribute(s.BorderWidth),
                    PW::color(m_context.inputs.mirrors.WebPhotoBorderColor), PW::url(image), fade, PW::literal("")});
    else
        page.write("<CENTER>\r\n<IMG SRC=\"%s\"  %s NAME='FullSizeImage' %s ALIGN=MIDDLE><BR>\r\n",
                   {PW::url(image), fade, PW::literal("")});
}

// opening is a format string with one colour placeholder, filled with the description colour. The
// FONT tag is always closed, even when no lines are written.
void PhotoPageWriter::writeDescription(PageWriter &page, int n, const char *opening) const
{
    const PageContext &c = m_context;
    page.write(opening, {PW::color(c.inputs.mirrors.WebPhotoDescColor)});
    if (c.inputs.settings.PhotoDesc) {
        for (const QString &line : c.photos[size_t(n - 1)].Description) {
            // Empty description lines are skipped, so they add no blank lines to the page.
            if (!line.isEmpty())
                page.write("%s\r\n", {PW::text(line)});
        }
    }
    page.write("</FONT>\r\n");
}

void PhotoPageWriter::WritePhotoListbox(PageWriter &page, const QString &pagePath) const
{
    const PageContext &c = m_context;
    const GenerateSettings &s = c.inputs.settings;
    // With the list box turned off, nothing is written, not even the form.
    if (!s.DisplayListbox)
        return;
    page.write("<CENTER>\r\n\r\n<FORM NAME=\"ListBoxForm\">\r\n");
    page.write("<SELECT CLASS='PulldownListbox' NAME=\"WebAlbListbox\" "
               "onchange=\"window.open(this.options[this.selectedIndex].value,'%s')\" CLASS=\"v11\">\r\n",
               {PW::literal(s.frames() ? "ImageFrame" : "_self")});
    // Each option's file name is compared with this page's file name to decide which option is
    // selected.
    const QString current = WebFileName(FileNamePart(pagePath), c.naming());
    for (int i = 0; i < c.count(); ++i) {
        const GeneratePhoto &photo = c.photos[size_t(i)];
        const QString target = c.photoPage(i);
        QString label = c.linkText(i);
        // Each option's label is the photo's link text. Without link text it is the prefix, " #"
        // and the 1-based number (for example "Photo #3" when i is 2), and without a prefix it is
        // the photo's web file name.
        if (label.isEmpty())
            label = !s.PhotoListboxPrefix.isEmpty()
                        ? s.PhotoListboxPrefix + QStringLiteral(" #") + QString::number(i + 1)
                        : WebFileName(FileNamePart(photo.WorkingPath), c.naming());
        const bool selected = WebFileName(FileNamePart(target), c.naming()) == current;
        page.write("<OPTION %s=\"%s\">%s\r\n", {PW::literal(selected ? "SELECTED" : "VALUE"),
                                                PW::url(WebFileName(target, c.naming())), PW::text(label)});
        // In quick mode only the first photo is listed.
        if (s.quickMode())
            break;
    }
    page.write("</SELECT>\r\n</FORM>\r\n\r\n\r\n");
}

void PhotoPageWriter::WriteNavigationButtons(PageWriter &page, const QString &indexPagePath, const QString &prev,
                                             const QString &next) const
{
    const PageContext &c = m_context;
    const GenerateSettings &s = c.inputs.settings;
    // The form is still written when only the list box is on, but it has no buttons inside.
    if (!s.DisplayListbox && !s.DisplayNavigationButtons)
        return;
    page.write("<CENTER>\r\n\r\n\r\n<FORM NAME=\"NavigationButtonsForm\">\r\n");
    if (s.DisplayNavigationButtons) {
        // ButtonSelection 0 gives text buttons that call window.open; any other value gives
        // picture links that use the button images.
        const bool text = s.ButtonSelection == 0;
        const PageValue t = PW::literal(s.frames() ? "ImageFrame" : "_self");
        auto picture = [&](const QString &path) { return PW::url(WebFileName(c.relative(path), c.naming())); };
        // The Home button opens HomeButtonURL in the window named FrameName, not in the frame
        // target t.
        if (s.HomeButton) {
            if (text)
                page.write("\r\n<INPUT TYPE=\"BUTTON\" VALUE=\"%s\" CLASS='NavigationButton'  "
                           "ONCLICK=\"window.open('%s', '%s')\">\r\n",
                           {PW::attribute(s.Home), PW::scriptUrl(s.HomeButtonURL), PW::scriptUrl(s.FrameName)});
            else
                page.write(
                    "\r\n<A HREF=\"%s\" target=%s style=\"text-decoration:none\"> <IMG SRC=\"%s\" BORDER=0> </A>  \r\n",
                    {PW::attribute(s.HomeButtonURL), PW::attribute(s.FrameName), picture(c.paths.ButtonHomeImage)});
        }
        // The Index button appears only without frames.
        if (!s.frames()) {
            const PageValue index = PW::url(WebFileName(c.relative(indexPagePath), c.naming()));
            if (text)
                page.write("\r\n<INPUT TYPE=\"BUTTON\" VALUE=\"%s\" CLASS='NavigationButton'  "
                           "ONCLICK=\"window.open('%s', '_self')\">  \r\n",
                           {PW::attribute(s.Index), index});
            else
                page.write("\r\n<A HREF=\"%s\" target=\"_self\" style=\"text-decoration:none\"> <IMG SRC=\"%s\" "
                           "BORDER=0> </A>  \r\n",
                           {index, picture(c.paths.ButtonIndexImage)});
        }
        if (!prev.isEmpty()) {
            const PageValue to = PW::url(WebFileName(prev, c.naming()));
            if (text)
                page.write("\r\n<INPUT TYPE=\"BUTTON\" VALUE=\"%s\" CLASS='NavigationButton' \r\n "
                           "ONCLICK=\"window.open('%s', '%s')\">\r\n",
                           {PW::attribute(s.Prev), to, t});
            else
                page.write("\r\n<A HREF=\"%s\" target=%s style=\"text-decoration:none\">\r\n <IMG SRC=\"%s\"  "
                           "BORDER=0> </A>  \r\n",
                           {to, t, picture(c.paths.ButtonPrevImage)});
        }
        // The Next button is also left out in quick mode.
        if (!next.isEmpty() && !s.quickMode()) {
            const PageValue to = PW::url(WebFileName(next, c.naming()));
            if (text)
                page.write("\r\n<INPUT TYPE=\"BUTTON\" VALUE=\"%s\" CLASS='NavigationButton'  "
                           "ONCLICK=\"window.open('%s', '%s')\">\r\n",
                           {PW::attribute(s.Next), to, t});
            else
                page.write("\r\n<A HREF=\"%s\" target=%s style=\"text-decoration:none\"> <IMG SRC=\"%s\"  BORDER=0> "
                           "</A>  \r\n",
                           {to, t, picture(c.paths.ButtonNextImage)});
        }
    }
    page.write("</FORM>\r\n\r\n\r\n");
}

} // namespace generate
