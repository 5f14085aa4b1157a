#pragma once

#include "album/document/naming.h"

#include <QString>

namespace document {
class SettingsControls;
}

namespace generate {

// The album options that generation reads from the live settings controls.
// The main window fills one from its own step-4 controls and from
// frmCatalogPref just before it generates; the computing code never touches a
// control. Each field names the control it comes from. Numbers, paths,
// colours and flags come from the ProgramValues mirrors instead
// (ThumbWidth, SpacingRows, WebBgColor, OutputFolder, IndexPageName, ...).
//
// Texts marked "as typed" are written into the pages exactly as the user
// typed them (font sizes, CELLSPACING, border width, refresh seconds).
struct GenerateSettings
{
    // --- frmMain ---------------------------------------------------------
    QString AlbumTitle;             // edAlbumTitle
    int PhotoAlbumIndex = 0;        // cbPhotoAlbum item index; 0 = "<Basic Photo Album>"
    QString PhotoAlbumText;         // cbPhotoAlbum item text: the template's name
    int MultipleFrames = 1;         // cbMultipleFrames: 0 frames, 1 no frames
    int SneakPeek = 0;              // cbSneakPeek: 0 full mode, 1 quick mode
    bool CDROM = false;             // cbCDROM
    bool DeleteFolder = false;      // cbDeleteFolder
    bool RenderPhotos = true;       // cbRenderPhotos ("Smart Render")
    document::NamingOptions Naming; // cbUnderscore, cbLowercase
    int StyleTheme = 0;             // cbStyleTheme item index; -1 none selected

    // --- frmCatalogPref: layout -----------------------------------------
    QString Left = QStringLiteral("40");        // edLeft
    QString Top = QStringLiteral("40");         // edTop
    QString Right = QStringLiteral("40");       // edRight
    QString Bottom = QStringLiteral("40");      // edBottom
    QString RowsPerPage = QStringLiteral("4");  // edRowsPerPage
    QString ThumbsPerRow = QStringLiteral("4"); // edThumbsPerRow
    QString SpacingCols = QStringLiteral("15"); // edSpacingCols (as typed: CELLSPACING)
    QString SpacingRows = QStringLiteral("15"); // edSpacingRows
    bool Labels = true;                         // cbLabels
    bool Aspect = true;                         // cbAspect
    bool Backdrop = false;                      // cbBackdrop
    bool Border = true;                         // cbBorder
    bool Buttonize = false;                     // cbButtonize
    bool Shadow = true;                         // cbShadow
    bool Pages = true;                          // cbPages
    bool CenterAlbum = false;                   // cbCenterAlbum
    int AlbumTitleAlign = 0;                    // rgAlbumTitleAlign: 0 centre, 1 left, 2 right
    int FrameAlignment = 0;                     // rgFrameAlignment: 0 vertical, 1 horizontal frames

    // --- frmCatalogPref: head and style ---------------------------------
    bool GenerateMeta = true;                             // cbGenerateMeta
    QString MetaDesc;                                     // edMetaDesc
    QString MetaKeywords;                                 // edMetaKeywords
    int StyleSheet = 0;                                   // rgStyleSheet: 0 embedded, 1 file from disk, 2 URL
    QString StyleSheetPath;                               // edStyleSheet (the file the pass copies)
    QString StyleSheetURL;                                // edStyleSheetURL
    QString Fonts = QStringLiteral("Arial");              // cbFonts
    QString TitleFontSize = QStringLiteral("18");         // edTitleFontSize (as typed)
    QString PhotoTitleFontSize = QStringLiteral("12");    // edPhotoTitleFontSize
    QString NavButtonsFontSize = QStringLiteral("12");    // edNavButtonsFontSize
    QString PhotoLongDescFontSize = QStringLiteral("12"); // edPhotoLongDescFontSize
    QString ThumbFontSize = QStringLiteral("8");          // edThumbFontSize
    QString CustomLinkFontSize = QStringLiteral("12");    // edCustomLinkFontSize
    QString ListBoxFontSize = QStringLiteral("12");       // edListBoxFontSize
    QString PageNumberFontSize = QStringLiteral("8");     // edPageNumberFontSize

    // --- frmCatalogPref: navigation and links ----------------------------
    bool DisplayNavButtons = true;                     // cbDisplayNavButtons (index pages)
    bool DisplayNavigationButtons = true;              // cbDisplayNavigationButtons (photo pages)
    bool DisplayListbox = true;                        // cbDisplayListbox
    int DisplayListboxAt = 0;                          // rgDisplayListbox: 0 top, 1 bottom, 2 both
    int DisplayNavigationButtonsAt = 0;                // rgDisplayNavigationButtons: 0 top, 1 bottom, 2 both
    int ButtonSelection = 0;                           // cbButtonSelection: 0 text buttons, 1.. picture sets
    bool HomeButton = false;                           // cbHomeButton
    QString HomeButtonURL = QStringLiteral("http://"); // edHomeButtonURL
    QString FrameName = QStringLiteral("_parent");     // cbFrameName (its text)
    QString Home = QStringLiteral("Home");             // edHome
    QString Index = QStringLiteral("Index");           // edIndex
    QString Prev = QStringLiteral("Prev");             // edPrev
    QString Next = QStringLiteral("Next");             // edNext
    QString PhotoListboxPrefix;                        // edPhotoListboxPrefix
    QString Link;                                      // edLink
    QString DescLink;                                  // edDescLink
    bool NewWindow1 = true;                            // cbNewWindow1
    QString Link2;                                     // edLink2
    QString DescLink2;                                 // edDescLink2
    bool NewWindow2 = true;                            // cbNewWindow2

    // --- frmCatalogPref: photo pages --------------------------------------
    bool PhotoTitle = true;                    // cbPhotoTitle
    bool PhotoDesc = true;                     // cbPhotoDesc
    int Photo = 1;                             // rgPhoto: 0 description at the top, 1 at the bottom
    bool PhotoBorder = true;                   // cbPhotoBorder
    QString BorderWidth = QStringLiteral("1"); // edBorderWidth (as typed)
    bool SoftEdge = false;                     // cbSoftEdge
    bool FadeIn = false;                       // cbFadeIn
    bool Protect = false;                      // cbProtect
    bool SlideShow = false;                    // cbSlideShow
    QString Refresh = QStringLiteral("5");     // edRefresh (seconds, as typed)

    bool templateAlbum() const { return PhotoAlbumIndex != 0; }
    bool frames() const { return MultipleFrames == 0; }
    bool quickMode() const { return SneakPeek == 1; }
};

// The product's web address, named in every page's generator comment and in
// the META description.
inline constexpr char ProductWebAddress[] = "http://www.pixoria.example/";

// Reads every field from the live controls, by their object names (the main
// window's and frmCatalogPref's). Throws core::Error when a control does
// not exist.
GenerateSettings ReadGenerateSettings(const document::SettingsControls &controls);

} // namespace generate
