// The preferences dialog's reactions: what runs when the user, or a settings
// reader setting a control from code, changes a setting; the navigation button
// sets; the form's showing; Save and Restore Defaults.

#include "album/document/buttonsets.h"
#include "album/document/settingranges.h"
#include "album/ui/buttonsetcombo.h"
#include "album/ui/radiogroup.h"
#include "album/ui/tfrmcatalogpref.h"
#include "platform/fileio/atomicfile.h"
#include "platform/picture/pictureloader.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "platform/core/numbers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

using namespace document;

namespace albumui {

namespace {

// True only when core::parseInt accepts the whole text. The red/black colouring and the title-size
// refill both use this same test.
bool isWholeNumber(const QString &text)
{
    return core::parseInt(text).has_value();
}

// A font size that is not a whole number shows in red while it is typed; the
// leave reaction puts a number back.
void showNumberValidity(QLineEdit *edit)
{
    // The palette is copied, changed and set back, so only this edit's Text role changes and its
    // other roles stay as they were.
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Text, isWholeNumber(edit->text()) ? QColor(Qt::black) : QColor(Qt::red));
    edit->setPalette(palette);
}

// Refills an edit that is not a whole number with fallback.
void numberOrFallback(QLineEdit *edit, const char *fallback)
{
    // This runs on every textChanged of the title size. Clearing the field therefore puts the
    // fallback back at once. The setText fires textChanged again, and that second call finds a
    // whole number and stops.
    if (!isWholeNumber(edit->text()))
        edit->setText(QLatin1String(fallback));
}

// Only an empty caption is replaced. A caption of spaces stays as typed.
void defaultWhenEmpty(QLineEdit *edit, const char *caption)
{
    if (edit->text().isEmpty())
        edit->setText(QLatin1String(caption));
}

} // namespace

// Every slot is wrapped by ui::guarded. Leave reactions are not connected to a signal: onLeave
// records them in m_leaveHandlers, and eventFilter runs them when the control loses focus.
void TfrmCatalogPref::connectReactions()
{
    // These helpers differ only in the signal they connect. Each handler takes no arguments and
    // reads the control's state itself.
    const auto onChange = [this](QLineEdit *edit, auto handler) {
        connect(edit, &QLineEdit::textChanged, this, ui::guarded(handler));
    };
    const auto onClick = [this](QCheckBox *box, auto handler) {
        connect(box, &QCheckBox::toggled, this, ui::guarded(handler));
    };
    const auto onItem = [this](RadioGroup *group, auto handler) {
        connect(group, &RadioGroup::itemClicked, this, ui::guarded(handler));
    };
    const auto onButton = [this](QPushButton *button, auto handler) {
        connect(button, &QPushButton::clicked, this, ui::guarded(handler));
    };
    // Shared by the controls whose change only alters the rendered picture and needs no other
    // reaction.
    const auto renderNeeded = [this] { markRenderNeeded(); };

    onLeave(edThumbWidth, &TfrmCatalogPref::edThumbWidthExit);
    onLeave(edThumbHeight, &TfrmCatalogPref::edThumbHeightExit);
    onLeave(edSpacingCols, &TfrmCatalogPref::edSpacingColsExit);
    onLeave(edSpacingRows, &TfrmCatalogPref::edSpacingRowsExit);
    onLeave(edLabelHeight, &TfrmCatalogPref::edLabelHeightExit);
    onLeave(edThumbsPerRow, &TfrmCatalogPref::edThumbsPerRowExit);
    onLeave(edRowsPerPage, &TfrmCatalogPref::edRowsPerPageExit);
    onClick(cbLabels, [this] { cbLabelsClick(); });

    // The eight font sizes share one change reaction and the same leave handler. The change
    // reaction is given the edit that changed, so it colours that one.
    for (QLineEdit *size : {edThumbFontSize, edPhotoTitleFontSize, edPhotoLongDescFontSize, edNavButtonsFontSize,
                            edListBoxFontSize, edPageNumberFontSize, edCustomLinkFontSize, edWatermarkFontSize}) {
        // The edit pointer is captured by value, so each connection knows which size changed.
        onChange(size, [this, size] { edThumbFontSizeChange(size); });
        onLeave(size, &TfrmCatalogPref::edThumbFontSizeExit);
    }
    // The title size has no leave handler. Its change reaction refills it with 14 as soon as it
    // stops being a whole number.
    onChange(edTitleFontSize, [this] { edTitleFontSizeChange(); });

    // These edits mark the render as needed on every keystroke, and also when a leave handler
    // rewrites their text.
    for (QLineEdit *edit : {edRemotePhotoWidth, edRemotePhotoHeight, edPhotoResizePercentage, edCompression,
                            edWatermarkText, edWatermarkImage})
        onChange(edit, renderNeeded);
    onLeave(edRemotePhotoWidth, &TfrmCatalogPref::edRemotePhotoWidthExit);
    onLeave(edRemotePhotoHeight, &TfrmCatalogPref::edRemotePhotoHeightExit);
    onLeave(edPhotoResizePercentage, &TfrmCatalogPref::edPhotoResizePercentageExit);
    onLeave(edCompression, &TfrmCatalogPref::edCompressionExit);
    onClick(cbCompressJPEG, [this] { cbCompressJPEGClick(); });
    // The JPEG box's state reaches m_mirrors only when focus leaves the box, not on the click. If
    // the box still has focus at Save or close, commitFocusedControl commits it.
    onLeave(cbCompressJPEG, &TfrmCatalogPref::cbCompressJPEGExit);
    for (QCheckBox *box : {cbResample, cbSoftEdge, cbPhotoBorder})
        onClick(box, renderNeeded);
    // Presses on Label50 are caught in eventFilter, where they only mark the render as needed.
    Label50->installEventFilter(this);

    onItem(rgRemoteResize, [this] { rgRemoteResizeClick(); });
    onItem(rgWatermark, [this] { rgWatermarkClick(); });
    onItem(rgWatermarkOrientation, renderNeeded);
    onItem(rgStyleSheet, [this] { rgStyleSheetClick(); });
    onButton(btnBgImage, [this] { btnBgImageClick(); });
    onButton(btnStyleSheet, [this] { btnStyleSheetClick(); });

    onLeave(edIndex, &TfrmCatalogPref::edIndexExit);
    onLeave(edPrev, &TfrmCatalogPref::edPrevExit);
    onLeave(edNext, &TfrmCatalogPref::edNextExit);
    onLeave(edHome, &TfrmCatalogPref::edHomeExit);
    // Only the user's choice: setting the item from code runs nothing.
    connect(cbButtonSelection, &QComboBox::activated, this, ui::guarded([this] { cbButtonSelectionChange(); }));
    // currentTextChanged also fires when the font is set from code, so a settings reader updates
    // the sample too.
    connect(cbFonts, &QComboBox::currentTextChanged, this, ui::guarded([this] { cbFontsChange(); }));

    onButton(btnSave, [this] { btnSaveClick(); });
    onButton(btnRestore, [this] { btnRestoreClick(); });

    // The controls start in the state their choices give them.
    applyResizeEnabling();
    applyWatermarkEnabling();
    applyStyleSheetEnabling();
    // This applies the same enabling as cbCompressJPEGClick and cbLabelsClick, without their other
    // effects: no render signal and no label-height reset.
    edCompression->setEnabled(cbCompressJPEG->isChecked());
    edLabelHeight->setEnabled(cbLabels->isChecked());
    // Captions are editable only for item 0, the text-only set drawn by cbButtonSelectionDrawItem.
    for (QLineEdit *caption : {edIndex, edPrev, edNext, edHome})
        caption->setEnabled(cbButtonSelection->currentIndex() == 0);
}

// Registers handler as the leave reaction of control. A second call for the same control replaces
// the recorded handler.
void TfrmCatalogPref::onLeave(QWidget *control, void (TfrmCatalogPref::*handler)())
{
    control->installEventFilter(this);
    m_leaveHandlers.insert(control, handler);
}

// Runs a control's leave handler on FocusOut and marks the render as needed on a press on Label50.
// The event is always passed on to QDialog::eventFilter, so the control still gets its focus-out
// and the label its press.
bool TfrmCatalogPref::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut) {
        // Focus that goes to another window (a message box) or a popup menu
        // does not leave the control.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        const auto it = m_leaveHandlers.constFind(watched);
        if (it != m_leaveHandlers.cend() && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            const auto handler = it.value();
            ui::guard([this, handler] { (this->*handler)(); });
        }
    } else if (watched == Label50 && event->type() == QEvent::MouseButtonPress) {
        ui::guard([this] { markRenderNeeded(); });
    }
    return QDialog::eventFilter(watched, event);
}

// Runs the leave handler of the control that has focus now, because closing or saving need not
// move focus away from it. done and btnSaveClick call this so a value still being typed reaches
// m_mirrors.
void TfrmCatalogPref::commitFocusedControl()
{
    const auto it = m_leaveHandlers.constFind(focusWidget());
    if (it != m_leaveHandlers.cend())
        (this->*it.value())();
}

// Reached by every way the dialog closes. After Save this is the second run of the focused
// control's leave handler; checkedNumber then finds the value already held and shows nothing.
void TfrmCatalogPref::done(int result)
{
    ui::guard([this] { commitFocusedControl(); });
    QDialog::done(result);
}

void TfrmCatalogPref::markRenderNeeded()
{
    emit renderNeeded();
}

// Reads edit as a whole number under the NumberRule named by the edit's object name. Empty text
// quietly becomes the fallback. A number that rule.held changes is written back with a warning.
// Text that is not a number becomes the fallback, with the same warning unless notANumber is
// Quiet. For example, with Quiet, "abc" silently becomes the fallback.
int TfrmCatalogPref::checkedNumber(QLineEdit *edit, NotANumber notANumber)
{
    const NumberRule &rule = *NumberRuleOf(edit->objectName());
    const QString typed = edit->text();
    if (typed.isEmpty()) {
        edit->setText(QString::number(rule.fallback));
        return rule.fallback;
    }
    const std::optional<int> number = core::parseInt(typed);
    const int value = number ? rule.held(*number) : rule.fallback;
    // A number the rule keeps as it is leaves the text alone, so no setText runs and no
    // textChanged reaction follows.
    if (number && value == *number)
        return value;
    edit->setText(QString::number(value));
    // Quiet skips the warning only for text that is not a number. A number the rule changes always
    // warns.
    if (!number && notANumber == NotANumber::Quiet)
        return value;
    ui::showWarning(QStringLiteral("%1 must be a whole number from %2 to %3; \"%4\" was changed to %5.")
                        .arg(QLatin1String(rule.caption))
                        .arg(rule.range.low)
                        .arg(rule.range.high)
                        .arg(typed)
                        .arg(value));
    return value;
}

// Thumbnail layout

void TfrmCatalogPref::edThumbWidthExit()
{
    // Each of these leave handlers copies the checked value into m_mirrors, so the mirror matches
    // the edit once focus leaves it.
    m_mirrors.ThumbWidth = checkedNumber(edThumbWidth);
}

void TfrmCatalogPref::edThumbHeightExit()
{
    m_mirrors.ThumbHeight = checkedNumber(edThumbHeight);
}

void TfrmCatalogPref::edSpacingColsExit()
{
    m_mirrors.SpacingCols = checkedNumber(edSpacingCols);
}

void TfrmCatalogPref::edSpacingRowsExit()
{
    m_mirrors.SpacingRows = checkedNumber(edSpacingRows);
}

void TfrmCatalogPref::edLabelHeightExit()
{
    m_mirrors.LabelHeight = checkedNumber(edLabelHeight);
}

namespace {

// Counts are held within their range; anything else becomes the fallback, without a message.
int heldCount(QLineEdit *edit)
{
    // Unlike checkedNumber, this always rewrites the text, even when the value is unchanged. Empty
    // or non-numeric text gives the fallback before held is applied.
    const NumberRule &rule = *NumberRuleOf(edit->objectName());
    const int value = rule.held(core::StrToIntDef(edit->text(), rule.fallback));
    edit->setText(QString::number(value));
    return value;
}

} // namespace

void TfrmCatalogPref::edThumbsPerRowExit()
{
    m_mirrors.ThumbsPerRow = heldCount(edThumbsPerRow);
}

void TfrmCatalogPref::edRowsPerPageExit()
{
    m_mirrors.RowsPerPage = heldCount(edRowsPerPage);
}

void TfrmCatalogPref::cbLabelsClick()
{
    const bool on = cbLabels->isChecked();
    edLabelHeight->setEnabled(on);
    // Ticking sets the height to 15 and unticking sets it to 0. The typed height is not kept, so
    // unticking and ticking again gives 15, not the earlier height.
    m_mirrors.LabelHeight = on ? 15 : 0;
    edLabelHeight->setText(QString::number(m_mirrors.LabelHeight));
}

// Fonts

void TfrmCatalogPref::edThumbFontSizeChange(QLineEdit *changed)
{
    // A size change marks the render as needed only when rgWatermark is past item 0.
    if (rgWatermark->itemIndex() > 0)
        emit renderNeeded();
    showNumberValidity(changed);
    // The configure step is open while none of these numbers is negative. A
    // number still being typed leaves the flag as it was.
    for (QLineEdit *edit :
         {edSpacingRows, edSpacingCols, edThumbFontSize, edThumbsPerRow, edThumbWidth, edThumbHeight}) {
        // Example: if edSpacingRows is empty and edThumbWidth is "-5", the loop returns at the
        // empty edit and nothing is sent. With all six parsing and none negative, true is sent.
        const std::optional<int> number = core::parseInt(edit->text());
        if (!number)
            return;
        if (*number < 0) {
            emit configureChecked(false);
            return;
        }
    }
    emit configureChecked(true);
}

void TfrmCatalogPref::edThumbFontSizeExit()
{
    // An empty or broken size would stop every later save of the settings,
    // so the edit gets the default back.
    const std::optional<int> size = core::parseInt(edThumbFontSize->text());
    if (!size)
        edThumbFontSize->setText(QStringLiteral("8"));
    // The mirror gets the parsed size, or 8 when the text was refilled. It reads edThumbFontSize,
    // so the same value is stored whichever of the eight size edits was left.
    m_mirrors.LabelFontSize = size.value_or(8);
}

void TfrmCatalogPref::edTitleFontSizeChange()
{
    numberOrFallback(edTitleFontSize, "14");
}

void TfrmCatalogPref::cbFontsChange()
{
    QFont font = lblFontExample->font();
    font.setFamily(cbFonts->currentText());
    lblFontExample->setFont(font);
    // adjustSize refits the sample label to its text in the new family. FormShow also calls this,
    // so the sample matches each time the dialog opens.
    lblFontExample->adjustSize();
}

// Resize Photos and Watermark

void TfrmCatalogPref::edRemotePhotoWidthExit()
{
    // These three exits store nothing in m_mirrors; they only correct the edit's text. A
    // correction fires textChanged and so marks the render as needed.
    checkedNumber(edRemotePhotoWidth, NotANumber::Quiet);
}

void TfrmCatalogPref::edRemotePhotoHeightExit()
{
    checkedNumber(edRemotePhotoHeight, NotANumber::Quiet);
}

void TfrmCatalogPref::edPhotoResizePercentageExit()
{
    checkedNumber(edPhotoResizePercentage, NotANumber::Quiet);
}

void TfrmCatalogPref::edCompressionExit()
{
    m_mirrors.CompressionRatio = checkedNumber(edCompression, NotANumber::Quiet);
}

void TfrmCatalogPref::cbCompressJPEGClick()
{
    emit renderNeeded();
    edCompression->setEnabled(cbCompressJPEG->isChecked());
}

void TfrmCatalogPref::cbCompressJPEGExit()
{
    // Only this leave reaction stores the box's state; the click reaction does not.
    m_mirrors.CompressJPEG = cbCompressJPEG->isChecked();
}

// Item 0 disables all four controls. Item 1 enables width, height and resample. Item 2 or later
// enables the percentage and resample.
void TfrmCatalogPref::applyResizeEnabling()
{
    const int item = rgRemoteResize->itemIndex();
    edRemotePhotoWidth->setEnabled(item == 1);
    edRemotePhotoHeight->setEnabled(item == 1);
    edPhotoResizePercentage->setEnabled(item >= 2);
    cbResample->setEnabled(item >= 1);
}

void TfrmCatalogPref::rgRemoteResizeClick()
{
    emit renderNeeded();
    applyResizeEnabling();
}

// Item 0 disables all three controls. Item 1 enables the text. Item 2 or later enables the image
// edit and its browse button.
void TfrmCatalogPref::applyWatermarkEnabling()
{
    const int item = rgWatermark->itemIndex();
    edWatermarkText->setEnabled(item == 1);
    edWatermarkImage->setEnabled(item >= 2);
    btnBgImage->setEnabled(item >= 2);
}

void TfrmCatalogPref::rgWatermarkClick()
{
    emit renderNeeded();
    applyWatermarkEnabling();
}

void TfrmCatalogPref::btnBgImageClick()
{
    ui::FileDialogRequest request;
    request.caption = QStringLiteral("Watermark image");
    request.folder = m_files.ProgramFolder;
    request.filter = QStringLiteral("Pictures (*.jpg *.jpeg *.bmp *.gif *.png *.tif *.tiff *.pcx *.psd *.psp *.tga);;"
                                    "All files (*)");
    const QString chosen = ui::openFileDialog(request);
    // An empty result leaves the edit as it was. A chosen file goes into edWatermarkImage, whose
    // textChanged then marks the render as needed.
    if (!chosen.isEmpty())
        edWatermarkImage->setText(chosen);
}

// Style sheet

void TfrmCatalogPref::applyStyleSheetEnabling()
{
    // Item 0 disables the file edit and its browse button. edStyleSheetURL is enabled for every
    // item.
    const bool fromFile = rgStyleSheet->itemIndex() > 0;
    edStyleSheet->setEnabled(fromFile);
    btnStyleSheet->setEnabled(fromFile);
    edStyleSheetURL->setEnabled(true);
}

void TfrmCatalogPref::rgStyleSheetClick()
{
    applyStyleSheetEnabling();
}

void TfrmCatalogPref::btnStyleSheetClick()
{
    ui::FileDialogRequest request;
    request.caption = QStringLiteral("Style Sheet");
    // QFileInfo resolves a relative or empty path against the process's current folder, which
    // ConfigurePage sets to the output folder.
    request.folder = QFileInfo(edStyleSheet->text()).absolutePath();
    request.filter = QStringLiteral("Style Sheet (.CSS) (*.CSS *.css)");
    request.defaultSuffix = QStringLiteral("CSS");
    const QString chosen = ui::openFileDialog(request);
    if (chosen.isEmpty())
        return;
    edStyleSheet->setText(chosen);
    // Unlike a typed path, a chosen file goes into m_mirrors at once.
    m_mirrors.StyleSheetFile = chosen;
}

// Navigation buttons

void TfrmCatalogPref::edIndexExit()
{
    defaultWhenEmpty(edIndex, "Index");
}

void TfrmCatalogPref::edPrevExit()
{
    defaultWhenEmpty(edPrev, "Prev");
}

void TfrmCatalogPref::edNextExit()
{
    defaultWhenEmpty(edNext, "Next");
}

void TfrmCatalogPref::edHomeExit()
{
    defaultWhenEmpty(edHome, "Home");
}

void TfrmCatalogPref::cbButtonSelectionChange()
{
    const int item = cbButtonSelection->currentIndex();
    for (QLineEdit *caption : {edIndex, edPrev, edNext, edHome})
        caption->setEnabled(item == 0);
    // This runs only on the user's activation, so a settings reader setting the index from code
    // does not reload the pictures.
    SetButtonPictures(m_files, m_mirrors, item);
}

// Item 0 is drawn as text. Every other index shows its set's list picture centred in rect and cut
// off at rect's right and bottom edges. Example: rect 0,0,200,40 and a picture 300×20 give left
// -50 and top 10, with a source width of 250, so the drawing ends exactly at x 200.
void TfrmCatalogPref::cbButtonSelectionDrawItem(QPainter &canvas, int index, const QRect &rect)
{
    const int right = rect.x() + rect.width();
    const int bottom = rect.y() + rect.height();
    if (index == 0) {
        QFont font = canvas.font();
        font.setPointSize(16);
        canvas.setFont(font);
        // The baseline sits 15 pixels plus the ascent below the top, so the tops of the letters
        // start about 15 pixels down.
        canvas.drawText(rect.x() + 10, rect.y() + 15 + canvas.fontMetrics().ascent(), QStringLiteral("TEXT ONLY"));
    } else {
        // A set whose picture is missing or unreadable shows an empty cell.
        const QString file = ButtonSetListPicture(m_files.ProgramFolder, index);
        QImage picture;
        if (!file.isEmpty()) {
            try {
                picture = picture::LoadPicture(file);
            } catch (const picture::PictureError &) {
                picture = QImage();
            }
        }
        if (!picture.isNull()) {
            const int left = rect.x() + (rect.width() - picture.width()) / 2;
            const int top = rect.y() + (rect.height() - picture.height()) / 2;
            canvas.drawImage(QPoint(left, top), picture, QRect(0, 0, right - left, bottom - top));
        }
    }
    canvas.setPen(QColor(192, 192, 192));
    canvas.setBrush(Qt::NoBrush);
    // width-1 and height-1 keep the frame's right and bottom lines inside rect.
    canvas.drawRect(rect.x(), rect.y(), rect.width() - 1, rect.height() - 1);
}

// Showing, Save and Restore Defaults

void TfrmCatalogPref::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The base showEvent runs first. FormShow then refreshes the font sample and the Save caption
    // on every show, because the catalog name can differ between shows.
    ui::guard([this] { FormShow(); });
}

void TfrmCatalogPref::FormShow()
{
    cbFontsChange();
    // Without a catalog name the settings go to the template, otherwise to the album. btnSaveClick
    // makes the same choice.
    btnSave->setText(m_files.CatalogName.isEmpty() ? QStringLiteral("&Save To Album Template")
                                                   : QStringLiteral("&Save Photo Album"));
}

void TfrmCatalogPref::btnSaveClick()
{
    // Commits the focused edit so its value is in m_mirrors before the save callback runs. A
    // missing callback is skipped, and the dialog still closes with accept.
    commitFocusedControl();
    if (!m_files.CatalogName.isEmpty()) {
        if (SaveCatalogClick)
            SaveCatalogClick();
    } else if (SaveCurrentAlbumSettings1Click) {
        SaveCurrentAlbumSettings1Click();
    }
    accept();
}

// Copies the template's .DEF over its .CFG in ALBUMS/, both found without regard to case, then
// rereads the .CFG. Without a .DEF nothing happens and no message is shown. A .CFG that is not
// found is created under the template name with an upper-case extension.
void TfrmCatalogPref::btnRestoreClick()
{
    const QString albums = m_files.ProgramFolder + QLatin1String("ALBUMS/");
    const QString factory = FindFileIgnoringCase(albums, m_files.TemplateName + QLatin1String(".DEF"));
    if (factory.isEmpty())
        return;
    QString cfg = FindFileIgnoringCase(albums, m_files.TemplateName + QLatin1String(".CFG"));
    if (cfg.isEmpty())
        cfg = albums + m_files.TemplateName + QLatin1String(".CFG");
    QString error;
    if (!fileio::copyFileOver(factory, cfg, &error)) {
        ui::showError(QStringLiteral("The template's factory settings could not be restored, "
                                     "so the settings are unchanged.\n%1")
                          .arg(error));
        return;
    }
    // Sent only after the copy succeeded. A failed copy returns above with the settings unchanged.
    emit albumModified();
    if (ReadConfigFile)
        ReadConfigFile(cfg, false);
}

} // namespace albumui
