/*
 * Copies the album options out of the live main-window and preference controls into a plain
 * GenerateSettings value, so the generator works from a snapshot and never reads a control. Each
 * field is looked up by its control's object name through SettingsControls. Text boxes give their
 * text, check boxes their checked state, and combo boxes and radio groups their item index.
 */
#include "album/generate/generatesettings.h"

#include "album/document/settingsaccess.h"

using namespace document;

namespace generate {

GenerateSettings ReadGenerateSettings(const SettingsControls &c)
{
    // The three lambdas wrap each literal name in QLatin1String and share the controls object by
    // reference, so each line below stays a single lookup.
    auto text = [&](const char *name) { return c.text(QLatin1String(name)); };
    auto checked = [&](const char *name) { return c.isChecked(QLatin1String(name)); };
    auto item = [&](const char *name) { return c.itemIndex(QLatin1String(name)); };

    // Every GenerateSettings field is assigned below (Naming through its two flags), so the
    // struct's defaults only show in a value built without this reader.
    GenerateSettings s;
    s.AlbumTitle = text("edAlbumTitle");
    // cbPhotoAlbum is read twice. Its index decides templateAlbum(), where 0 is the basic album,
    // and its text names the template.
    s.PhotoAlbumIndex = item("cbPhotoAlbum");
    s.PhotoAlbumText = text("cbPhotoAlbum");
    // Combo indexes are stored raw. MultipleFrames 0 means frames, because frames() tests for 0,
    // and SneakPeek 1 means quick mode.
    s.MultipleFrames = item("cbMultipleFrames");
    s.SneakPeek = item("cbSneakPeek");
    s.CDROM = checked("cbCDROM");
    s.DeleteFolder = checked("cbDeleteFolder");
    s.RenderPhotos = checked("cbRenderPhotos");
    s.Naming.underscore = checked("cbUnderscore");
    s.Naming.lowercase = checked("cbLowercase");
    // The index is kept as it comes, including -1 when the combo has nothing selected.
    s.StyleTheme = item("cbStyleTheme");

    // Margins and grid sizes stay as typed text. Nothing here parses or range-checks them, so an
    // empty or non-numeric box passes through unchanged.
    s.Left = text("edLeft");
    s.Top = text("edTop");
    s.Right = text("edRight");
    s.Bottom = text("edBottom");
    s.RowsPerPage = text("edRowsPerPage");
    s.ThumbsPerRow = text("edThumbsPerRow");
    s.SpacingCols = text("edSpacingCols");
    s.SpacingRows = text("edSpacingRows");
    s.Labels = checked("cbLabels");
    s.Aspect = checked("cbAspect");
    s.Backdrop = checked("cbBackdrop");
    s.Border = checked("cbBorder");
    s.Buttonize = checked("cbButtonize");
    s.Shadow = checked("cbShadow");
    s.Pages = checked("cbPages");
    s.CenterAlbum = checked("cbCenterAlbum");
    // Only index 0 makes the index pages centre the album title.
    s.AlbumTitleAlign = item("rgAlbumTitleAlign");
    s.FrameAlignment = item("rgFrameAlignment");

    s.GenerateMeta = checked("cbGenerateMeta");
    s.MetaDesc = text("edMetaDesc");
    s.MetaKeywords = text("edMetaKeywords");
    // The style sheet's path and URL are both read whatever this choice is, and the page writer
    // picks the one the index selects.
    s.StyleSheet = item("rgStyleSheet");
    s.StyleSheetPath = text("edStyleSheet");
    s.StyleSheetURL = text("edStyleSheetURL");
    s.Fonts = text("cbFonts");
    s.TitleFontSize = text("edTitleFontSize");
    s.PhotoTitleFontSize = text("edPhotoTitleFontSize");
    s.NavButtonsFontSize = text("edNavButtonsFontSize");
    s.PhotoLongDescFontSize = text("edPhotoLongDescFontSize");
    s.ThumbFontSize = text("edThumbFontSize");
    s.CustomLinkFontSize = text("edCustomLinkFontSize");
    s.ListBoxFontSize = text("edListBoxFontSize");
    s.PageNumberFontSize = text("edPageNumberFontSize");

    s.DisplayNavButtons = checked("cbDisplayNavButtons");
    s.DisplayNavigationButtons = checked("cbDisplayNavigationButtons");
    s.DisplayListbox = checked("cbDisplayListbox");
    // The list box's place is read even when its check box is off.
    s.DisplayListboxAt = item("rgDisplayListbox");
    s.DisplayNavigationButtonsAt = item("rgDisplayNavigationButtons");
    s.ButtonSelection = item("cbButtonSelection");
    s.HomeButton = checked("cbHomeButton");
    s.HomeButtonURL = text("edHomeButtonURL");
    // FrameName takes the combo's text rather than its index, so a typed target name works as well
    // as a listed one.
    s.FrameName = text("cbFrameName");
    s.Home = text("edHome");
    s.Index = text("edIndex");
    s.Prev = text("edPrev");
    s.Next = text("edNext");
    s.PhotoListboxPrefix = text("edPhotoListboxPrefix");
    s.Link = text("edLink");
    s.DescLink = text("edDescLink");
    s.NewWindow1 = checked("cbNewWindow1");
    s.Link2 = text("edLink2");
    s.DescLink2 = text("edDescLink2");
    s.NewWindow2 = checked("cbNewWindow2");

    s.PhotoTitle = checked("cbPhotoTitle");
    s.PhotoDesc = checked("cbPhotoDesc");
    s.Photo = item("rgPhoto");
    s.PhotoBorder = checked("cbPhotoBorder");
    s.BorderWidth = text("edBorderWidth");
    s.SoftEdge = checked("cbSoftEdge");
    s.FadeIn = checked("cbFadeIn");
    s.Protect = checked("cbProtect");
    s.SlideShow = checked("cbSlideShow");
    s.Refresh = text("edRefresh");
    // The value is returned by copy, so control edits made after this call do not reach a run
    // already using it.
    return s;
}

} // namespace generate
