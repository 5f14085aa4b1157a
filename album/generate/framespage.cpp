/*
 * Writes three things: the opening that generated pages share, an embedded CSS style block
 * coloured from a fixed theme table, and the frameset page that shows the index pages next to the
 * photo pages. WritePageOpening and WriteStyleBlock only append text to a PageWriter the caller
 * owns. CreateMultiPage builds a whole page, records its file name in the context's results, and
 * hands the page to the context to save. The size of the index frame comes from the layout and
 * settings: FrameAlignment 1 stacks the two frames in rows, and any other value sets them side by
 * side in columns.
 */
#include "album/generate/framespage.h"

#include "album/generate/pagecontext.h"
#include "album/generate/pagewriter.h"

namespace generate {

namespace {

// A pair of CSS colour names. background fills the navigation buttons, thumbnail labels and
// pull-down list; text colours their foreground and also the thumbnail label borders.
struct StyleTheme
{
    const char *background;
    const char *text;
};

StyleTheme themeOf(int item)
{
    static constexpr StyleTheme themes[] = {
        {"blue", "white"},  {"red", "white"},   {"yellow", "black"},  {"green", "white"},
        {"black", "white"}, {"gray", "white"},  {"orange", "black"},  {"pink", "red"},
        {"cyan", "blue"},   {"white", "black"}, {"purple", "yellow"}, {"silver", "black"},
    };
    // A negative index, or one of 12 or more, falls back to the first theme, so any StyleTheme
    // setting still yields a valid pair of colours.
    if (item < 0 || item >= int(std::size(themes)))
        return themes[0];
    return themes[item];
}

} // namespace

void WritePageOpening(PageWriter &page, const GenerateSettings &s)
{
    page.writeComment();
    if (s.GenerateMeta) {
        // The description is MetaDesc, escaped for an attribute, followed by the product web
        // address, which is inserted as a literal.
        page.write("<META name=\"description\" content=\"%s - %s\">\r\n",
                   {PageWriter::attribute(s.MetaDesc), PageWriter::literal(ProductWebAddress)});
        page.write("<META name=\"keywords\" content=\"%s\">\r\n\r\n", {PageWriter::attribute(s.MetaKeywords)});
    }
    page.writeDoctype();
}

void WriteStyleBlock(PageWriter &page, const GenerateSettings &s)
{
    const StyleTheme theme = themeOf(s.StyleTheme);
    const PageValue b = PageWriter::literal(theme.background);
    const PageValue t = PageWriter::literal(theme.text);
    const PageValue f = PageWriter::text(s.Fonts);
    // The values below follow the 23 %s placeholders strictly in order: font family and size swap
    // places between classes, and colours repeat. A property added to or moved in the CSS text
    // needs its value inserted at the same place in the list.
    page.write(
        "<STYLE TYPE='text/css'>\r\n<!--\r\n"
        ".AlbumTitle  {font-size: %spt; font-family: \"%s\"; font-weight: normal;} \r\n"
        ".PhotoTitle  {font-family: \"%s\"; font-size: %spt }\r\n"
        ".NavigationButton  {font-family : \"%s\" ;  font-size: %spt; font-weight: bold; color: %s; background: %s}\r\n"
        ".PhotoLongDescription  {font-family: \"%s\";  font-size: %spt;}\r\n"
        ".ThumbnailLabels {color: %s; background: %s; border-top-width: 1px;\r\n"
        "   border-top-style: solid; border-bottom-width: 1px; border-bottom-style: solid;\r\n"
        "   border-right-width: 1px; border-right-style: solid; border-left-width: 1px;\r\n"
        "   border-left-style: solid; border-color: %s; font-size: %spt; font-family: \"%s\"}\r\n"
        ".CustomLink  {font-family: \"%s\"; font-size: %spt; font-weight: bold }\r\n"
        ".PulldownListbox  {font-size: %spt; font-family: \"%s\"; color: %s; font-weight: bold; background: %s }\r\n"
        ".PageNumber  {text-align: center; font-size: %spt; font-family: \"%s\"; font-weight: normal; }\r\n"
        "-->\r\n</STYLE>\r\n",
        {PageWriter::text(s.TitleFontSize),
         f,
         f,
         PageWriter::text(s.PhotoTitleFontSize),
         f,
         PageWriter::text(s.NavButtonsFontSize),
         t,
         b,
         f,
         PageWriter::text(s.PhotoLongDescFontSize),
         t,
         b,
         t,
         PageWriter::text(s.ThumbFontSize),
         f,
         f,
         PageWriter::text(s.CustomLinkFontSize),
         PageWriter::text(s.ListBoxFontSize),
         f,
         t,
         b,
         PageWriter::text(s.PageNumberFontSize),
         f});
}

bool CreateMultiPage(PageContext &context, int areaWidth, int areaHeight, const QString &firstPhotoPage)
{
    const GenerateSettings &s = context.inputs.settings;
    const PageLayout &layout = context.layout;
    // The name is set before the page is saved, so the results name the frames page even when
    // saving fails.
    context.results.FramePageFile = context.paths.FramePageName;

    PageWriter page;
    WritePageOpening(page, s);
    page.write("\r\n<HTML>\r\n<TITLE>%s</TITLE>\r\n\r\n", {PageWriter::text(s.AlbumTitle)});

    // Each thumbnail's shadow adds 16 pixels.
    if (s.FrameAlignment == 1) {
        // Example with FrameAlignment 1, navigation buttons shown, a title, SpacingRows 10 and
        // areaHeight 400: 2*10 + 400 + 50 = 470. With no buttons and an empty title, extra becomes
        // -40, giving 380.
        int extra = 50;
        if (!s.DisplayNavButtons)
            extra -= 50;
        if (s.AlbumTitle.isEmpty())
            extra -= 40;
        int size = 2 * layout.SpacingRows + areaHeight + extra;
        // Shadows are counted only for non-template albums, once per gap between rows. With 3 rows
        // the 470 example grows by 2*16 to 502.
        if (!s.templateAlbum() && s.Shadow)
            size += (layout.RowsPerPage - 1) * 16;
        page.write("<FRAMESET ROWS=\"%d,*\"  FRAMESPACING=0>\r\n", {PageWriter::number(size)});
    } else {
        // Column example: SpacingCols 8, areaWidth 600 and ThumbsPerRow 4 with shadows give 16 +
        // 600 + 3*16 = 664.
        int size = 2 * layout.SpacingCols + areaWidth;
        if (!s.templateAlbum() && s.Shadow)
            size += (layout.ThumbsPerRow - 1) * 16;
        page.write("<FRAMESET COLS=\"%d,*\"  FRAMESPACING=0>\r\n", {PageWriter::number(size)});
    }
    // AlbumFrame loads the first index page through a path made relative by the context.
    // ImageFrame below takes firstPhotoPage exactly as it was passed in.
    page.write("<FRAME FRAMEBORDER=NO BORDER=0 ALIGN=\"CENTER\" NAME=\"AlbumFrame\" \r\n SRC=\"%s\" "
               "SCROLLING=\"AUTO\" MARGINHEIGHT=0\r\n MARGINWIDTH=0 NORESIZE>\r\n",
               {PageWriter::url(context.relative(context.paths.IndexPageName))});
    page.write("<FRAME FRAMEBORDER=NO BORDER=0 ALIGN=\"CENTER\" NAME=\"ImageFrame\" \r\n src=\"%s\" "
               "SCROLLING=\"AUTO\" MARGINHEIGHT=0 MARGINWIDTH=0 NORESIZE>\r\n",
               {PageWriter::url(firstPhotoPage)});
    page.write("</FRAMESET>\r\n</HTML>\r\n");

    // The result is whether the context saved the page; the message is what it reports when the
    // save fails.
    return context.savePage(page, context.results.FramePageFile,
                            QStringLiteral("Error creating file on ") + context.results.FramePageFile
                                + QStringLiteral(" - write protected?"));
}

} // namespace generate
