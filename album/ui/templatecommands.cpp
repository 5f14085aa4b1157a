/*
 * Connects the step 2 template list and the step 3 background controls to the album's settings.
 * Each widget signal runs one member handler through ui::guarded. Choosing a template enables or
 * disables margin and thumbnail-size edits on the preferences dialog and then reloads the settings
 * from that template's .CFG file. The background edits copy their text into the settings mirrors
 * on every change and again when they lose focus. A template's picture is located with
 * TemplateFile under the program folder and is only read for its size.
 */
#include "album/ui/templatecommands.h"

#include "album/document/templates.h"
#include "album/ui/configurepage.h"
#include "album/ui/mainmenu.h"
#include "album/ui/outputfolderpage.h"
#include "album/ui/livesettings.h"
#include "album/ui/tfrmcatalogpref.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QImageReader>
#include <QLineEdit>
#include <QPushButton>

using namespace document;

namespace albumui {

namespace {

// Used by both browse dialogs; it lists the upper- and lower-case extensions and ends with an All
// files choice.
const QString PictureFilter = QStringLiteral(
    "Pictures (*.jpg *.jpeg *.JPG *.JPEG *.gif *.GIF *.png *.PNG *.bmp *.BMP);;All files (*)");

} // namespace

TemplateCommands::TemplateCommands(ProgramFiles &files, SettingsMirrors &mirrors, ConfigurePage &configure,
                                   OutputFolderPage &outputFolder, LiveSettings &settings, MainMenu &menu,
                                   QObject *parent)
    : QObject(parent), m_files(files), m_mirrors(mirrors), m_configure(configure), m_outputFolder(outputFolder),
      m_settings(settings)
{
    setObjectName(QStringLiteral("TemplateCommands"));
    // Binds a signal to a member handler wrapped in ui::guarded. The signal's arguments, such as
    // the activated index or the new text, are dropped, so each handler reads the widgets itself.
    const auto on = [this](auto *sender, auto signal, auto handler) {
        connect(sender, signal, this, ui::guarded([this, handler] { (this->*handler)(); }));
    };
    on(configure.cbPhotoAlbum, &QComboBox::activated, &TemplateCommands::cbPhotoAlbumChange);
    on(menu.SaveCurrentAlbumSettings1, &QAction::triggered, &TemplateCommands::SaveCurrentAlbumSettings1Click);
    on(configure.btnRestore, &QPushButton::clicked, &TemplateCommands::btnRestoreClick);
    on(outputFolder.edPhotoTileBgFileName, &QLineEdit::textChanged, &TemplateCommands::edPhotoTileBgFileNameChange);
    on(outputFolder.edIndexPageBgFileName, &QLineEdit::textChanged, &TemplateCommands::edIndexPageBgFileNameChange);
    on(outputFolder.btnBgImageBrowse, &QPushButton::clicked, &TemplateCommands::btnBgImageBrowseClick);
    on(outputFolder.btnThumbBgImageBrowse, &QPushButton::clicked, &TemplateCommands::btnThumbBgImageBrowseClick);
    // Focus-out on the two background edits reaches eventFilter below.
    outputFolder.edPhotoTileBgFileName->installEventFilter(this);
    outputFolder.edIndexPageBgFileName->installEventFilter(this);
}

void TemplateCommands::AddAlbums()
{
    QComboBox *list = m_configure.cbPhotoAlbum;
    list->clear();
    // Item 0 is the basic album. The handlers read any index of 0 or below as "no template".
    list->addItem(QLatin1String(BasicAlbumItem));
    list->addItems(ListTemplates(m_files.ProgramFolder));
    list->setCurrentIndex(0);
}

TfrmCatalogPref &TemplateCommands::preferences() const
{
    return *m_settings.preferences();
}

QSize TemplateCommands::templatePicture(const QString &name, QString *path) const
{
    *path = TemplateFile(m_files.ProgramFolder, name, QStringLiteral(".bmp"));
    QImageReader reader(*path);
    // An unreadable file and a picture with zero width or height both give an empty QSize, and
    // callers test for that with isEmpty.
    const QSize size = reader.canRead() ? reader.size() : QSize();
    return size.isValid() && !size.isEmpty() ? size : QSize();
}

void TemplateCommands::cbPhotoAlbumChange()
{
    // The re-render signal comes before albumModified and before the template is applied.
    if (preferences().cbSoftEdge->isChecked())
        emit renderNeeded();
    emit albumModified();
    int item = m_configure.cbPhotoAlbum->currentIndex();
    if (item > 0) {
        const QString name = m_configure.cbPhotoAlbum->currentText();
        QString picture;
        // Only a real template (item above 0) has a picture to check.
        if (templatePicture(name, &picture).isEmpty()) {
            ui::showError(QStringLiteral("The picture of the album template \"") + name
                          + QStringLiteral("\" cannot be read:\r\n") + picture
                          + QStringLiteral("\r\n\r\nThe basic photo album is used instead."));
            // setCurrentIndex does not emit QComboBox::activated, so this fallback does not run
            // the handler again.
            m_configure.cbPhotoAlbum->setCurrentIndex(0);
            item = 0;
        }
    }
    chooseTemplate(item);
}

void TemplateCommands::chooseTemplate(int item)
{
    TfrmCatalogPref &pref = preferences();
    const bool isTemplate = item > 0;
    // SaveCurrentAlbumSettings1Click reads this flag to pick the file it writes.
    m_files.TemplateSelected = isTemplate;
    if (isTemplate)
        pref.cbShadow->setChecked(false); // the template's Shadow key sets it again
    // The border offsets are editable only while a template is chosen.
    for (QLineEdit *margin : {pref.edTop, pref.edLeft, pref.edBottom, pref.edRight})
        margin->setEnabled(isTemplate);
    // In template mode generation sizes the thumbnails from the picture.
    pref.edThumbWidth->setEnabled(!isTemplate);
    pref.edThumbHeight->setEnabled(!isTemplate);
    m_files.TemplateName = isTemplate ? m_configure.cbPhotoAlbum->currentText() : QLatin1String(BasicTemplateName);
    // Runs after the flags and enabled states are set, loading the .CFG of the chosen template, or
    // of the basic template for item 0.
    m_settings.ReadConfigFile(TemplateFile(m_files.ProgramFolder, m_files.TemplateName, QStringLiteral(".CFG")), false);
}

void TemplateCommands::selectTemplateOf(const QString &text, int index)
{
    QComboBox *list = m_configure.cbPhotoAlbum;
    // An empty text never searches. For example, with the text "Sunset" absent from a five-item
    // list and index 7, the first two tests fail and item 0 is chosen.
    const int byText = text.isEmpty() ? -1 : list->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (byText >= 0)
        list->setCurrentIndex(byText);
    else if (index >= 0 && index < list->count())
        list->setCurrentIndex(index);
    else
        list->setCurrentIndex(0);
}

void TemplateCommands::SaveCurrentAlbumSettings1Click()
{
    if (!ui::askYesNo(ui::BoxKind::Warning,
                      QStringLiteral("Overwrite the existing album template?\r\n"
                                     "You can use the 'Save Photo Album As' feature to create a Photo "
                                     "Album.\r\nOverwrite the template (Y/N)?")))
        return;
    // Uses the same name rule as chooseTemplate, so the save overwrites the .CFG file that was
    // loaded.
    const QString name = m_files.TemplateSelected ? m_configure.cbPhotoAlbum->currentText()
                                                  : QLatin1String(BasicTemplateName);
    m_settings.WriteConfigFile(TemplateFile(m_files.ProgramFolder, name, QStringLiteral(".CFG")));
}

void TemplateCommands::FixTemplateGrid()
{
    // Only a template has a grid to fit; the basic album (0) or no selection (-1) leaves the grid
    // as it is.
    if (m_configure.cbPhotoAlbum->currentIndex() <= 0)
        return;
    const QString name = m_configure.cbPhotoAlbum->currentText();
    QString picture;
    const QSize size = templatePicture(name, &picture);
    if (size.isEmpty()) {
        ui::showError(QStringLiteral("The picture of the album template \"") + name
                      + QStringLiteral("\" cannot be read:\r\n") + picture
                      + QStringLiteral("\r\n\r\nThe thumbnail grid was not computed again."));
        return;
    }
    TemplateGridInput in;
    in.pictureWidth = size.width();
    in.pictureHeight = size.height();
    in.marginLeft = m_mirrors.TemplateMarginLeft;
    in.marginRight = m_mirrors.TemplateMarginRight;
    in.marginTop = m_mirrors.TemplateMarginTop;
    in.marginBottom = m_mirrors.TemplateMarginBottom;
    in.thumbWidth = m_mirrors.ThumbWidth;
    in.thumbHeight = m_mirrors.ThumbHeight;
    in.spacingCols = m_mirrors.SpacingCols;
    in.spacingRows = m_mirrors.SpacingRows;
    // The grid is computed from the picture size, the four margins, the thumbnail size and the
    // spacing, all taken from the mirrors. A non-empty error is shown and nothing is changed.
    const TemplateGrid grid = ComputeTemplateGrid(in);
    if (!grid.error.isEmpty()) {
        ui::showError(grid.error);
        return;
    }
    // The mirrors and the dialog's edits are both set, so they agree until the next edit.
    m_mirrors.ThumbsPerRow = grid.ThumbsPerRow;
    preferences().edThumbsPerRow->setText(QString::number(grid.ThumbsPerRow));
    m_mirrors.RowsPerPage = grid.RowsPerPage;
    preferences().edRowsPerPage->setText(QString::number(grid.RowsPerPage));
}

void TemplateCommands::btnRestoreClick()
{
    // The preferences dialog's Restore Defaults, without showing the dialog.
    preferences().btnRestoreClick();
}

void TemplateCommands::backgroundChanged(QLineEdit *edit, QString &mirror)
{
    // This is emitted on every text change, including the one setText makes after a browse.
    emit backgroundChosen();
    // The mirror follows every change, so a save or a generation right after
    // typing takes what the edit shows.
    mirror = edit->text();
}

void TemplateCommands::edPhotoTileBgFileNameChange()
{
    backgroundChanged(m_outputFolder.edPhotoTileBgFileName, m_mirrors.PhotoTileBgFileName);
}

void TemplateCommands::edIndexPageBgFileNameChange()
{
    backgroundChanged(m_outputFolder.edIndexPageBgFileName, m_mirrors.IndexPageBgFileName);
}

void TemplateCommands::browseBackground(QLineEdit *edit, const QString &caption)
{
    ui::FileDialogRequest request;
    request.caption = caption;
    // The folder is joined without a separator, so ProgramFolder is expected to end with one.
    request.folder = m_files.ProgramFolder + QStringLiteral("backgrnd");
    request.filter = PictureFilter;
    const QString chosen = ui::openFileDialog(request);
    // A cancelled dialog gives an empty string and leaves the edit unchanged. setText fires
    // textChanged, so a chosen file also runs the matching Change handler.
    if (!chosen.isEmpty())
        edit->setText(chosen);
}

void TemplateCommands::btnBgImageBrowseClick()
{
    browseBackground(m_outputFolder.edPhotoTileBgFileName, QStringLiteral("Photo page background"));
}

void TemplateCommands::btnThumbBgImageBrowseClick()
{
    browseBackground(m_outputFolder.edIndexPageBgFileName, QStringLiteral("Index page background"));
}

bool TemplateCommands::eventFilter(QObject *watched, QEvent *event)
{
    // Leaving an edit copies it into its mirror (the change already did).
    if (event->type() == QEvent::FocusOut) {
        if (watched == m_outputFolder.edPhotoTileBgFileName)
            m_mirrors.PhotoTileBgFileName = m_outputFolder.edPhotoTileBgFileName->text();
        else if (watched == m_outputFolder.edIndexPageBgFileName)
            m_mirrors.IndexPageBgFileName = m_outputFolder.edIndexPageBgFileName->text();
    }
    // The base result is returned, so the focus event still reaches the edit.
    return QObject::eventFilter(watched, event);
}

} // namespace albumui
