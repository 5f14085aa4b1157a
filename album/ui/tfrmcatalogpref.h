#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QWidget;
namespace albumui {

class RadioGroup;

// The album preferences dialog. Its controls are the live album settings:
// generation, rendering, the step gates and the upload read them directly, and
// the settings reader and writer copy them to and from album and template files.
class TfrmCatalogPref : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmCatalogPref(QWidget *parent = nullptr);

    QTabWidget *PageControl1;
    QWidget *tsThubnails, *tsAlbum, *tsHTMLPage, *tsNavigate, *tsSlideShow, *tsCatalog, *TabSheet1, *tsFTPImages,
        *tsEmbellish, *tsFonts, *TabSheet2;

    // Thumbnail Settings
    QLineEdit *edRowsPerPage, *edThumbsPerRow, *edThumbWidth, *edThumbHeight, *edSpacingCols, *edSpacingRows,
        *edLabelHeight;
    QCheckBox *cbLabels, *cbBorder, *cbAspect, *cbBackdrop, *cbShadow, *cbButtonize;
    // Index Pages
    QCheckBox *cbCenterAlbum, *cbPages, *cbDisplayNavButtons;
    RadioGroup *rgAlbumTitleAlign, *rgFrameAlignment;
    QLineEdit *edLeft, *edTop, *edRight, *edBottom;
    // Photo Album Pages
    QCheckBox *cbPhotoTitle, *cbPhotoDesc, *cbPhotoBorder, *cbSoftEdge;
    RadioGroup *rgPhoto;
    QLineEdit *edBorderWidth, *edPhotoListboxPrefix;
    QSpinBox *UpDown1;
    // Navigation Buttons
    QCheckBox *cbDisplayListbox, *cbDisplayNavigationButtons, *cbHomeButton;
    RadioGroup *rgDisplayListbox, *rgDisplayNavigationButtons;
    QComboBox *cbButtonSelection, *cbFrameName;
    QLineEdit *edIndex, *edPrev, *edNext, *edHome, *edHomeButtonURL;
    // Slide Show
    QCheckBox *cbSlideShow;
    QLineEdit *edRefresh;
    // Index Page Links
    QLineEdit *edLink, *edDescLink, *edLink2, *edDescLink2;
    QCheckBox *cbNewWindow1, *cbNewWindow2;
    // Style Sheet/Keywords
    RadioGroup *rgStyleSheet;
    QLineEdit *edStyleSheet, *edStyleSheetURL, *edMetaDesc, *edMetaKeywords;
    QPushButton *btnStyleSheet;
    QCheckBox *cbGenerateMeta;
    // Resize Photos
    RadioGroup *rgRemoteResize;
    QCheckBox *cbResample, *cbCompressJPEG;
    QLineEdit *edRemotePhotoWidth, *edRemotePhotoHeight, *edPhotoResizePercentage, *edCompression;
    QLabel *Label50;
    // Watermark
    RadioGroup *rgWatermark, *rgWatermarkOrientation;
    QLineEdit *edWatermarkText, *edWatermarkImage;
    QPushButton *btnBgImage;
    // Fonts
    QLineEdit *edTitleFontSize, *edThumbFontSize, *edPhotoTitleFontSize, *edPhotoLongDescFontSize,
        *edNavButtonsFontSize, *edListBoxFontSize, *edPageNumberFontSize, *edCustomLinkFontSize, *edWatermarkFontSize;
    QComboBox *cbFonts;
    QLabel *lblFontExample;
    // Miscellaneous
    QCheckBox *cbFadeIn, *cbProtect;

    QPushButton *btnOK, *btnSave, *btnRestore;

    // The index page links page is shown only while an album file is open.
    void setCatalogPageVisible(bool visible);

private:
    void buildThumbnailPage();
    void buildIndexPage();
    void buildPhotoPage();
    void buildNavigationPage();
    void buildSlideShowPage();
    void buildLinksPage();
    void buildStyleSheetPage();
    void buildResizePage();
    void buildWatermarkPage();
    void buildFontsPage();
    void buildMiscPage();
};

extern TfrmCatalogPref *frmCatalogPref;

} // namespace albumui
