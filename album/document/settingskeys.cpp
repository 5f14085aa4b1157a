/*
 * Holds the one table of album settings keys and, separately, the order in which a read applies
 * them, and hands both out as read-only spans over static arrays. Each SettingKey row ties an INI
 * section and key to a KeyForm, a control name, defaults, a tick rule and optional
 * pointer-to-member mirrors into SettingsMirrors. The writer takes rows in table order. The reader
 * walks the ReadStep entries and finds each row by key through findSettingKey. Rows and steps have
 * static storage, so returned spans and row pointers stay valid until the program ends.
 */
#include "album/document/settingskeys.h"

#include <array>

namespace document {

namespace {

using PV = SettingsMirrors;
// These short names keep each table row on one line. With WhenOne a check box is ticked only by a
// stored 1, so a file value of 2 leaves cbShadow clear. Rows such as cbProtect use WhenNotZero,
// where 2 ticks the box as well.
constexpr auto One = TickRule::WhenOne;
// Rows are positional aggregates in SettingKey's field order. A row that needs a later field, such
// as textMirror for StyleSheet or after for Resize Image Type, must therefore spell out every
// field before it. Omitted trailing fields take their member defaults: written true, no mirrors
// and AfterRead::None.
constexpr auto NotZero = TickRule::WhenNotZero;

// Joined to the preceding text by literal concatenation, so MetaDescDefault is a single
// compile-time constant with no string built at run time.
#define PRODUCT_WEB_ADDRESS "http://www.morvane.example"
// The MetaDesc row uses this as its default text and defaultMetaDescription returns it, so the two
// cannot differ. In the table below, Text and LayoutNumber rows carry their default in the text
// field and the other forms in the number field. Rows with written false stand after all the
// written ones, as settingKeys promises. A new key the writer should store therefore belongs above
// them, and one carried only by album files belongs below.
constexpr const char *MetaDescDefault = "Pixoria - Generate photo albums for the web - " PRODUCT_WEB_ADDRESS;

// clang-format off
const std::array keys = {
    // section, key, form, control, main window, default text, default number, tick, written, mirrors, after
    SettingKey{"Size", "Left", KeyForm::Margin, "edLeft", false, "40", 40, One, true, &PV::TemplateMarginLeft},
    SettingKey{"Size", "Right", KeyForm::Margin, "edRight", false, "40", 40, One, true, &PV::TemplateMarginRight},
    SettingKey{"Size", "Top", KeyForm::Margin, "edTop", false, "40", 40, One, true, &PV::TemplateMarginTop},
    SettingKey{"Size", "Bottom", KeyForm::Margin, "edBottom", false, "40", 40, One, true, &PV::TemplateMarginBottom},
    SettingKey{"Size", "ThumbWidth", KeyForm::LayoutNumber, "edThumbWidth", false, "80", 0, One, true, &PV::ThumbWidth},
    SettingKey{"Size", "ThumbHeight", KeyForm::LayoutNumber, "edThumbHeight", false, "80", 0, One, true, &PV::ThumbHeight},
    SettingKey{"Size", "SpacingRows", KeyForm::LayoutNumber, "edSpacingRows", false, "15", 0, One, true, &PV::SpacingRows},
    SettingKey{"Size", "SpacingCols", KeyForm::LayoutNumber, "edSpacingCols", false, "15", 0, One, true, &PV::SpacingCols},
    SettingKey{"Size", "Thumbnails Per Row", KeyForm::LayoutNumber, "edThumbsPerRow", false, "4", 0, One, true, &PV::ThumbsPerRow},
    SettingKey{"Size", "Rows Per Page", KeyForm::LayoutNumber, "edRowsPerPage", false, "4", 0, One, true, &PV::RowsPerPage},
    SettingKey{"Size", "Refresh Rate", KeyForm::Text, "edRefresh", false, "5"},
    SettingKey{"Appearance", "ProtectImages", KeyForm::Check, "cbProtect", false, "", 0, NotZero},
    SettingKey{"Appearance", "Generate Meta Data", KeyForm::Check, "cbGenerateMeta", false, "", 1, One},
    SettingKey{"Appearance", "MetaDesc", KeyForm::Text, "edMetaDesc", false, MetaDescDefault},
    SettingKey{"Appearance", "MetaKeywords", KeyForm::Text, "edMetaKeywords", false,
               "software html internet photo album web ftp thumbnail catalog slideshow"},
    SettingKey{"Appearance", "Style Sheet Type", KeyForm::ItemIndex, "rgStyleSheet", false, "", 0},
    SettingKey{"Appearance", "StyleSheet", KeyForm::Text, "edStyleSheet", false, "", 0, One, true, nullptr, nullptr, &PV::StyleSheetFile},
    SettingKey{"Appearance", "StyleSheetURL", KeyForm::Text, "edStyleSheetURL", false, "http://"},
    SettingKey{"Appearance", "FillBg", KeyForm::MirrorNumber, nullptr, false, "", 1, One, true, &PV::FillBg},
    SettingKey{"Appearance", "Shadow", KeyForm::Check, "cbShadow", false, "", 1, One},
    SettingKey{"Appearance", "AspectRatio", KeyForm::Check, "cbAspect", false, "", 1, One},
    SettingKey{"Appearance", "Label", KeyForm::Check, "cbLabels", false, "", 1, One},
    SettingKey{"Appearance", "Border", KeyForm::Check, "cbBorder", false, "", 1, One},
    SettingKey{"Appearance", "Buttonize", KeyForm::Check, "cbButtonize", false, "", 0, One},
    SettingKey{"Appearance", "Backdrop", KeyForm::Check, "cbBackdrop", false, "", 0, One},
    SettingKey{"Appearance", "PageNumbers", KeyForm::Check, "cbPages", false, "", 1, One},
    SettingKey{"Appearance", "MultiWindow", KeyForm::MultiWindow, "cbMultipleFrames", true, "", 0},
    SettingKey{"Generate Options", "StyleTheme", KeyForm::ItemIndex, "cbStyleTheme", true, "", 0},
    SettingKey{"Appearance", "DisplayWebTitle", KeyForm::Check, "cbPhotoTitle", false, "", 1, One},
    SettingKey{"Appearance", "DisplayWebDesc", KeyForm::Check, "cbPhotoDesc", false, "", 1, One},
    SettingKey{"Appearance", "WebTitleAlignment", KeyForm::ItemIndex, "rgPhoto", false, "", 1},
    SettingKey{"Appearance", "ListboxAlignment", KeyForm::ItemIndex, "rgDisplayListbox", false, "", 0},
    SettingKey{"Appearance", "NavigationButtonsAlignment", KeyForm::ItemIndex, "rgDisplayNavigationButtons", false, "", 0},
    SettingKey{"Appearance", "PhotoBorder", KeyForm::Check, "cbPhotoBorder", false, "", 1, NotZero},
    SettingKey{"Appearance", "CenterAlbum", KeyForm::Check, "cbCenterAlbum", false, "", 0, NotZero},
    SettingKey{"Appearance", "PhotoBorderWidth", KeyForm::Text, "edBorderWidth", false, "1"},
    SettingKey{"Appearance", "DisplayListbox", KeyForm::Check, "cbDisplayListbox", false, "", 1, NotZero},
    SettingKey{"Appearance", "DisplayNavigationButtons", KeyForm::Check, "cbDisplayNavigationButtons", false, "", 1, NotZero},
    SettingKey{"Appearance", "DisplayNavigationIndex", KeyForm::Check, "cbDisplayNavButtons", false, "", 1, NotZero},
    SettingKey{"Appearance", "AlbumTitleAlignment", KeyForm::ItemIndex, "rgAlbumTitleAlign", false, "", 0},
    SettingKey{"Appearance", "FrameAlignment", KeyForm::ItemIndex, "rgFrameAlignment", false, "", 0},
    SettingKey{"Appearance", "BgColor", KeyForm::MirrorNumber, nullptr, false, "", 0xFFFFFF, One, true, &PV::BgColor},
    SettingKey{"Appearance", "LabelBgColor", KeyForm::MirrorNumber, nullptr, false, "", 0xFF0000, One, true, &PV::LabelBgColor},
    SettingKey{"Appearance", "LabelTextColor", KeyForm::MirrorNumber, nullptr, false, "", 0xFFFFFF, One, true, &PV::LabelTextColor},
    SettingKey{"Appearance", "ThumbBgColor", KeyForm::MirrorNumber, nullptr, false, "", 0xFFFFFF, One, true, &PV::ThumbBgColor},
    SettingKey{"Appearance", "WebBgColor", KeyForm::MirrorNumber, nullptr, false, "", 0xFFFFFF, One, true, &PV::WebBgColor},
    SettingKey{"Appearance", "LinkColor", KeyForm::MirrorNumber, nullptr, false, "", 0xFFFFFF, One, true, &PV::LinkColor},
    SettingKey{"Appearance", "WebPhotoBgColor", KeyForm::MirrorNumber, nullptr, false, "", 0xFFFFFF, One, true, &PV::WebPhotoBgColor},
    SettingKey{"Appearance", "WebPhotoTextColor", KeyForm::MirrorNumber, nullptr, false, "", 0, One, true, &PV::WebPhotoTextColor},
    SettingKey{"Appearance", "WebPhotoBorderColor", KeyForm::MirrorNumber, nullptr, false, "", 0, One, true, &PV::WebPhotoBorderColor},
    SettingKey{"Appearance", "WebPhotoDescColor", KeyForm::MirrorNumber, nullptr, false, "", 0, One, true, &PV::WebPhotoDescColor},
    SettingKey{"Appearance", "WebTextColor", KeyForm::MirrorNumber, nullptr, false, "", 0, One, true, &PV::WebTextColor},
    SettingKey{"Appearance", "ThumbBorderColor", KeyForm::MirrorNumber, nullptr, false, "", 0, One, true, &PV::ThumbBorderColor},
    SettingKey{"Appearance", "AlbumTitleColor", KeyForm::MirrorNumber, nullptr, false, "", 0xFFFFFF, One, true, &PV::AlbumTitleColor},
    SettingKey{"Appearance", "TitleFontSize", KeyForm::EditNumber, "edTitleFontSize", false, "", 18, One, true, &PV::TitleFontSize},
    SettingKey{"Appearance", "LabelFontSize", KeyForm::EditNumber, "edThumbFontSize", false, "", 8, One, true, &PV::LabelFontSize},
    SettingKey{"Appearance", "PhotoTitleFontSize", KeyForm::Text, "edPhotoTitleFontSize", false, "12"},
    SettingKey{"Appearance", "NavButtonsFontSize", KeyForm::Text, "edNavButtonsFontSize", false, "12"},
    SettingKey{"Appearance", "ListBoxFontSize", KeyForm::Text, "edListBoxFontSize", false, "12"},
    SettingKey{"Appearance", "PhotoLongDescFontSize", KeyForm::Text, "edPhotoLongDescFontSize", false, "12"},
    SettingKey{"Appearance", "CustomLinkFontSize", KeyForm::Text, "edCustomLinkFontSize", false, "12"},
    SettingKey{"Appearance", "WatermarkFontSize", KeyForm::Text, "edWatermarkFontSize", false, "12"},
    SettingKey{"Appearance", "PageNumberFontSize", KeyForm::Text, "edPageNumberFontSize", false, "8"},
    SettingKey{"Appearance", "FontFamily", KeyForm::Text, "cbFonts", false, "Arial"},
    SettingKey{"Appearance", "LabelHeight", KeyForm::EditNumber, "edLabelHeight", false, "", 15, One, true, &PV::LabelHeight},
    SettingKey{"Appearance", "TitleFontColor", KeyForm::MirrorNumber, nullptr, false, "", 0xFFFFFF, One, true, &PV::TitleFontColor},
    SettingKey{"Appearance", "TitleBrushColor", KeyForm::MirrorNumber, nullptr, false, "", 0, One, true, &PV::TitleBrushColor},
    SettingKey{"Appearance", "PrefixName", KeyForm::Text, "edPhotoListboxPrefix", false, ""},
    SettingKey{"Appearance", "PrefixNext", KeyForm::Text, "edNext", false, "Next"},
    SettingKey{"Appearance", "PrefixPrev", KeyForm::Text, "edPrev", false, "Prev"},
    SettingKey{"Appearance", "PrefixIndex", KeyForm::Text, "edIndex", false, "Index"},
    SettingKey{"Appearance", "PrefixHome", KeyForm::Text, "edHome", false, "Home"},
    SettingKey{"Appearance", "HomeURL", KeyForm::Text, "edHomeButtonURL", false, "http://"},
    SettingKey{"Appearance", "ButtonType", KeyForm::ButtonType, "cbButtonSelection", false, "", 0},
    SettingKey{"Program", "Version", KeyForm::Version, nullptr, false, "3.03"},
    SettingKey{"FTP Appearance", "Resize Image Type", KeyForm::ItemIndex, "rgRemoteResize", false, "", 0, One, true,
               nullptr, nullptr, nullptr, AfterRead::ResizeEnable},
    SettingKey{"FTP Appearance", "New Photo Width", KeyForm::Text, "edRemotePhotoWidth", false, "600"},
    SettingKey{"FTP Appearance", "New Photo Height", KeyForm::Text, "edRemotePhotoHeight", false, "400"},
    SettingKey{"FTP Appearance", "Resize Percentage", KeyForm::Text, "edPhotoResizePercentage", false, "100"},
    SettingKey{"FTP Appearance", "Compress JPEG", KeyForm::Check, "cbCompressJPEG", false, "", 0, NotZero, true,
               nullptr, &PV::CompressJPEG},
    SettingKey{"FTP Appearance", "Compression Ratio", KeyForm::LayoutNumber, "edCompression", false, "90", 0, One, true,
               &PV::CompressionRatio, nullptr, nullptr, AfterRead::CompressionEnable},
    SettingKey{"FTP Appearance", "Soft Edge", KeyForm::Check, "cbSoftEdge", false, "", 0, NotZero},

    // Read but not written here; album files carry them (written by the album file writer).
    SettingKey{"FTP", "PassiveMode", KeyForm::Check, "cbPassiveMode", true, "", 1, NotZero, false},
    SettingKey{"FTP", "UploadDirectory", KeyForm::Text, "edUploadDirectory", true, "MyAlbum", 0, One, false},
    SettingKey{"Generate Options", "OutputFolder", KeyForm::OutputFolder, nullptr, false, "", 0, One, false},
    SettingKey{"Generate Options", "AlbumShortName", KeyForm::Text, "edShortAlbumName", true, "myalbum", 0, One, false},
    SettingKey{"Generate Options", "Resample", KeyForm::Check, "cbResample", false, "", 0, One, false},
    SettingKey{"Generate Options", "SneakPeek", KeyForm::ItemIndex, "cbSneakPeek", true, "", 0, One, false},
    SettingKey{"Generate Options", "CDROM", KeyForm::Check, "cbCDROM", true, "", 0, One, false},
    SettingKey{"Generate Options", "DeleteFolder", KeyForm::Check, "cbDeleteFolder", true, "", 0, One, false},
    SettingKey{"Generate Options", "Substitutions", KeyForm::Check, "cbUnderscore", true, "", 1, One, false},
    SettingKey{"Generate Options", "LowercaseFiles", KeyForm::Check, "cbLowercase", true, "", 0, One, false},
    SettingKey{"Appearance", "HomeButtonEnable", KeyForm::Check, "cbHomeButton", false, "", 0, NotZero, false},
    SettingKey{"Appearance", "HomeButtonFrame", KeyForm::Text, "cbFrameName", false, "_parent", 0, One, false},
    SettingKey{"Appearance", "HTMLLink", KeyForm::Text, "edLink", false, "", 0, One, false},
    SettingKey{"Appearance", "HTMLLinkDesc", KeyForm::Text, "edDescLink", false, "", 0, One, false},
    SettingKey{"Appearance", "HTMLLink2", KeyForm::Text, "edLink2", false, "", 0, One, false},
    SettingKey{"Appearance", "HTMLLinkDesc2", KeyForm::Text, "edDescLink2", false, "", 0, One, false},
    SettingKey{"Appearance", "NewWindow1", KeyForm::Check, "cbNewWindow1", false, "", 1, NotZero, false},
    SettingKey{"Appearance", "NewWindow2", KeyForm::Check, "cbNewWindow2", false, "", 1, NotZero, false},
    SettingKey{"Appearance", "DisplaySlideShow", KeyForm::Check, "cbSlideShow", false, "", 0, NotZero, false},
    SettingKey{"Appearance", "FadeIn", KeyForm::Check, "cbFadeIn", false, "", 0, NotZero, false},
    SettingKey{"FTP Appearance", "Watermark Type", KeyForm::ItemIndex, "rgWatermark", false, "", 0, One, false,
               nullptr, nullptr, nullptr, AfterRead::WatermarkEnable},
    SettingKey{"FTP Appearance", "Watermark Orientation", KeyForm::ItemIndex, "rgWatermarkOrientation", false, "", 3, One, false},
    SettingKey{"FTP Appearance", "Watermark Text", KeyForm::Text, "edWatermarkText", false, "", 0, One, false},
    SettingKey{"FTP Appearance", "Watermark Image", KeyForm::Text, "edWatermarkImage", false, "", 0, One, false},
    SettingKey{"Appearance", "EnableBgColor", KeyForm::MirrorFlag, nullptr, false, "", 1, One, false, nullptr, &PV::EnableBgColor},
    SettingKey{"Position", "BackTop", KeyForm::Ignored, nullptr, false, "", 0, One, false},
    SettingKey{"Position", "BackLeft", KeyForm::Ignored, nullptr, false, "", 0, One, false},
    SettingKey{"Position", "FwdTop", KeyForm::Ignored, nullptr, false, "", 0, One, false},
    SettingKey{"Position", "FwdLeft", KeyForm::Ignored, nullptr, false, "", 0, One, false},
};

// Short names for the step kinds, as for the tick rules above. A marks ReadKind::All and F marks
// ReadKind::FullOnly; the reader decides which kinds a given read takes.
constexpr auto A = ReadKind::All;
constexpr auto F = ReadKind::FullOnly;

// This order differs from the table's on purpose. Setting a control runs its reaction just as user
// input does, so each value lands on controls that already hold the values stepped before it. For
// example, Resize Image Type, with its ResizeEnable after-step, comes before the photo width,
// height and percentage, and Watermark Type comes before the other watermark keys. Style Sheet
// Type appears once as A and once as F, so a read taking both kinds sets it twice. Version alone
// has no step, so it is written but never read.
const std::array order = {
    ReadStep{"Left", A}, ReadStep{"Right", A}, ReadStep{"Top", A}, ReadStep{"Bottom", A},
    ReadStep{"ThumbWidth", A}, ReadStep{"ThumbHeight", A}, ReadStep{"SpacingRows", A},
    ReadStep{"SpacingCols", A}, ReadStep{"Thumbnails Per Row", A}, ReadStep{"Rows Per Page", A},
    ReadStep{"PageNumbers", A}, ReadStep{"Style Sheet Type", A},
    ReadStep{"Generate Meta Data", F}, ReadStep{"MetaDesc", F}, ReadStep{"MetaKeywords", F},
    ReadStep{"Style Sheet Type", F}, ReadStep{"StyleSheet", F}, ReadStep{"StyleSheetURL", F},
    ReadStep{"Refresh Rate", F},
    ReadStep{"FillBg", A}, ReadStep{"Shadow", A}, ReadStep{"Label", A}, ReadStep{"Border", A},
    ReadStep{"Buttonize", A}, ReadStep{"Backdrop", A}, ReadStep{"AspectRatio", A},
    ReadStep{"MultiWindow", A},
    ReadStep{"PassiveMode", F}, ReadStep{"UploadDirectory", F}, ReadStep{"OutputFolder", F},
    ReadStep{"AlbumShortName", F}, ReadStep{"Resample", F}, ReadStep{"SneakPeek", F},
    ReadStep{"CDROM", F}, ReadStep{"DeleteFolder", F}, ReadStep{"Substitutions", F},
    ReadStep{"LowercaseFiles", F}, ReadStep{"StyleTheme", F}, ReadStep{"HomeURL", F},
    ReadStep{"HomeButtonEnable", F}, ReadStep{"HomeButtonFrame", F}, ReadStep{"HTMLLink", F},
    ReadStep{"HTMLLinkDesc", F}, ReadStep{"HTMLLink2", F}, ReadStep{"HTMLLinkDesc2", F},
    ReadStep{"NewWindow1", F}, ReadStep{"NewWindow2", F},
    ReadStep{"EnableBgColor", A}, ReadStep{"TitleFontSize", A}, ReadStep{"LabelFontSize", A},
    ReadStep{"PhotoTitleFontSize", A}, ReadStep{"NavButtonsFontSize", A},
    ReadStep{"ListBoxFontSize", A}, ReadStep{"PhotoLongDescFontSize", A},
    ReadStep{"CustomLinkFontSize", A}, ReadStep{"WatermarkFontSize", A},
    ReadStep{"PageNumberFontSize", A}, ReadStep{"FontFamily", A}, ReadStep{"LabelHeight", A},
    ReadStep{"TitleFontColor", A}, ReadStep{"TitleBrushColor", A},
    ReadStep{"PrefixIndex", F}, ReadStep{"PrefixHome", F}, ReadStep{"PrefixPrev", F},
    ReadStep{"PrefixNext", F}, ReadStep{"PrefixName", F}, ReadStep{"ButtonType", F},
    ReadStep{"ProtectImages", F},
    ReadStep{"BgColor", A}, ReadStep{"LabelBgColor", A}, ReadStep{"LabelTextColor", A},
    ReadStep{"ThumbBgColor", A}, ReadStep{"WebBgColor", A}, ReadStep{"LinkColor", A},
    ReadStep{"WebPhotoBgColor", A}, ReadStep{"WebPhotoTextColor", A},
    ReadStep{"WebPhotoBorderColor", A}, ReadStep{"WebPhotoDescColor", A},
    ReadStep{"WebTextColor", A}, ReadStep{"ThumbBorderColor", A}, ReadStep{"AlbumTitleColor", A},
    ReadStep{"FadeIn", A}, ReadStep{"PhotoBorder", A}, ReadStep{"PhotoBorderWidth", A},
    ReadStep{"CenterAlbum", A}, ReadStep{"AlbumTitleAlignment", A}, ReadStep{"FrameAlignment", A},
    ReadStep{"ListboxAlignment", A}, ReadStep{"NavigationButtonsAlignment", A},
    ReadStep{"WebTitleAlignment", A},
    ReadStep{"DisplayWebTitle", F}, ReadStep{"DisplayWebDesc", F}, ReadStep{"DisplaySlideShow", F},
    ReadStep{"DisplayListbox", F}, ReadStep{"DisplayNavigationButtons", F},
    ReadStep{"DisplayNavigationIndex", F},
    ReadStep{"BackTop", A}, ReadStep{"BackLeft", A}, ReadStep{"FwdTop", A}, ReadStep{"FwdLeft", A},
    ReadStep{"Resize Image Type", F}, ReadStep{"New Photo Width", F}, ReadStep{"New Photo Height", F},
    ReadStep{"Resize Percentage", F}, ReadStep{"Compress JPEG", F}, ReadStep{"Compression Ratio", F},
    ReadStep{"Soft Edge", F}, ReadStep{"Watermark Type", F}, ReadStep{"Watermark Orientation", F},
    ReadStep{"Watermark Text", F}, ReadStep{"Watermark Image", F},
};
// clang-format on

} // namespace

// A view over the static keys array, in write order with the written rows first; it never needs
// freeing or copying.
std::span<const SettingKey> settingKeys()
{
    return keys;
}

// A view over the static order array. Its entries name keys only by text and must be resolved
// through findSettingKey.
std::span<const ReadStep> readOrder()
{
    return order;
}

// A linear scan over every row that compares keys without regard to case and ignores the section,
// so "left" and "LEFT" both find the Size/Left row. The first match wins.
const SettingKey *findSettingKey(const QString &key)
{
    for (const SettingKey &row : keys) {
        // QLatin1String views the row's char pointer in place. Every key in the table is plain
        // ASCII, so reading it as Latin-1 gives the same text.
        if (key.compare(QLatin1String(row.key), Qt::CaseInsensitive) == 0)
            return &row;
    }
    // Reached for a key that no row has, such as an unknown key found in a file or a misspelt
    // step; callers must test for nullptr before use.
    return nullptr;
}

// Builds a new QString on each call from the same constant the MetaDesc row holds as its default.
QString defaultMetaDescription()
{
    // fromLatin1 takes each byte of the constant as one Latin-1 character.
    return QString::fromLatin1(MetaDescDefault);
}

} // namespace document
