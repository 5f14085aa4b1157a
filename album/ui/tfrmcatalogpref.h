#pragma once

#include "album/document/programvalues.h"

#include <QDialog>
#include <QHash>

#include <functional>

class QCheckBox;
class QComboBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QPainter;
class QRect;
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
    TfrmCatalogPref(const document::ProgramFiles &files, document::SettingsMirrors &mirrors, QWidget *parent = nullptr);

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

    // Commands of the main window that Save and Restore Defaults run; the
    // program connects them when it creates its forms.
    std::function<void()> SaveCatalogClick;
    std::function<void()> SaveCurrentAlbumSettings1Click;
    std::function<void(const QString &path, bool full)> ReadConfigFile;

    // Reactions to the user's input and to the settings readers (edits:
    // change and leave; check boxes and radio groups: click).
    void edThumbWidthExit();
    void edThumbHeightExit();
    void edSpacingColsExit();
    void edSpacingRowsExit();
    void edLabelHeightExit();
    void edThumbsPerRowExit();
    void edRowsPerPageExit();
    void cbLabelsClick();
    void edThumbFontSizeChange(QLineEdit *changed);
    void edThumbFontSizeExit();
    void edTitleFontSizeChange();
    void edRemotePhotoWidthExit();
    void edRemotePhotoHeightExit();
    void edPhotoResizePercentageExit();
    void edCompressionExit();
    void cbCompressJPEGClick();
    void cbCompressJPEGExit();
    void rgRemoteResizeClick();
    void rgWatermarkClick();
    void rgStyleSheetClick();
    void btnBgImageClick();
    void btnStyleSheetClick();
    void edIndexExit();
    void edPrevExit();
    void edNextExit();
    void edHomeExit();
    void cbButtonSelectionChange();
    void cbButtonSelectionDrawItem(QPainter &canvas, int index, const QRect &rect);
    void cbFontsChange();
    void FormShow();
    void btnSaveClick();
    void btnRestoreClick();
    // Runs the leave reaction of the control that has the focus, as when the
    // user leaves it (the dialog closes, or a command reads the settings).
    void commitFocusedControl();

    void done(int result) override;

signals:
    // A setting the rendered photos depend on changed: they are rendered again.
    void renderNeeded();
    // The template's factory settings were restored into the album.
    void albumModified();
    // The layout numbers of the configure step were all typed: ok when none
    // of them is negative.
    void configureChecked(bool ok);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void connectReactions();
    void onLeave(QWidget *control, void (TfrmCatalogPref::*handler)());
    void markRenderNeeded();
    // Held to the edit's rule (settingranges.h): empty, the fallback; not a
    // whole number, the fallback with a message (none when quiet); outside
    // the range, the nearest limit with a message. Returns the value the edit
    // then shows.
    enum class NotANumber { Say, Quiet };
    int checkedNumber(QLineEdit *edit, NotANumber notANumber = NotANumber::Say);
    void applyResizeEnabling();
    void applyWatermarkEnabling();
    void applyStyleSheetEnabling();

    const document::ProgramFiles &m_files;
    document::SettingsMirrors &m_mirrors;
    QHash<QObject *, void (TfrmCatalogPref::*)()> m_leaveHandlers;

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
