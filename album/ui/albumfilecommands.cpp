#include "album/ui/albumfilecommands.h"

#include "album/document/albumfile.h"
#include "album/document/catalognames.h"
#include "album/document/naming.h"
#include "album/document/photolist.h"
#include "album/document/templates.h"
#include "album/document/thumbcache.h"
#include "album/ui/busycursor.h"
#include "album/ui/formsettingscontrols.h"
#include "album/ui/configurepage.h"
#include "album/ui/generatepage.h"
#include "album/ui/outputfolderpage.h"
#include "album/ui/uploadpage.h"
#include "album/ui/mainmenu.h"
#include "album/ui/selectphotospage.h"
#include "album/ui/tcolorspeedbutton.h"
#include "album/ui/templatecommands.h"
#include "album/ui/tfrmcatalogpref.h"
#include "album/ui/tfrmmain.h"
#include "album/ui/tfrmnewcatalog.h"
#include "platform/ini/inifile.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>

using namespace document;
using namespace ini;
using namespace ui;

namespace albumui {

namespace {

const QString CatalogFilter = QStringLiteral("Catalog File (*.CAT *.cat)");

QString folderOf(const QString &path)
{
    return QFileInfo(path).absolutePath();
}

} // namespace

AlbumFileCommands::AlbumFileCommands(TfrmMain &form) : QObject(&form), m_form(form)
{
    setObjectName(QStringLiteral("AlbumFileCommands"));
    MainMenu &menu = *form.Menu;
    const auto on = [this](auto *sender, auto signal, auto handler) {
        connect(sender, signal, this, ui::guarded([this, handler] { (this->*handler)(); }));
    };
    on(menu.NewCatalog1, &QAction::triggered, &AlbumFileCommands::NewCatalog1Click);
    on(menu.OpenCatalog1, &QAction::triggered, &AlbumFileCommands::OpenCatalog1Click);
    on(menu.SaveCatalog, &QAction::triggered, &AlbumFileCommands::SaveCatalogClick);
    on(menu.SaveCatalogAs1, &QAction::triggered, &AlbumFileCommands::SaveCatalogAs1Click);
    on(menu.CloseCatalog1, &QAction::triggered, &AlbumFileCommands::CloseCatalog1Click);
    on(form.ToolButtons[0], &QAbstractButton::clicked, &AlbumFileCommands::NewCatalog1Click);
    on(form.ToolButtons[1], &QAbstractButton::clicked, &AlbumFileCommands::OpenCatalog1Click);
    on(form.ToolButtons[2], &QAbstractButton::clicked, &AlbumFileCommands::btnSaveCatClick);
    if (form.LastCatalogMenuItem)
        on(form.LastCatalogMenuItem, &QAction::triggered, &AlbumFileCommands::LastCatalogMenu1Click);
    watchAlbumSettings();
}

void AlbumFileCommands::watchAlbumSettings()
{
    TfrmMain &f = m_form;
    // Only what the user does: code that sets these fields runs none of these signals.
    const auto changed = [this] { m_form.values().AlbumModified = true; };
    for (QLineEdit *edit : {f.tsTwo->edAlbumTitle, f.tsTwo->edShortAlbumName, f.tsFive->edUploadDirectory})
        connect(edit, &QLineEdit::textEdited, this, changed);
    for (QComboBox *list : {f.tsTwo->cbStyleTheme, f.tsFour->cbMultipleFrames, f.tsFour->cbSneakPeek})
        connect(list, &QComboBox::activated, this, changed);
    for (QCheckBox *box : {f.tsFour->cbDeleteFolder, f.tsFour->cbCDROM, f.tsFour->cbUnderscore, f.tsFour->cbLowercase,
                           f.tsFive->cbPassiveMode})
        connect(box, &QCheckBox::clicked, this, changed);
}

void AlbumFileCommands::watchPreferences(QDialog &preferences)
{
    preferences.installEventFilter(this);
}

QString AlbumFileCommands::settingsSnapshot() const
{
    return AlbumSettingsSnapshot(FormSettingsControls(frmCatalogPref, &m_form), m_form.values());
}

bool AlbumFileCommands::eventFilter(QObject *watched, QEvent *event)
{
    // The preferences dialog is the album's settings: a change made in it is
    // an unsaved change of the album.
    if (frmCatalogPref && watched == frmCatalogPref) {
        if (event->type() == QEvent::Show) {
            ui::guard([this] { m_settingsShown = settingsSnapshot(); });
        } else if (event->type() == QEvent::Hide) {
            ui::guard([this] {
                if (settingsSnapshot() != m_settingsShown)
                    m_form.values().AlbumModified = true;
            });
        }
    }
    return QObject::eventFilter(watched, event);
}

QString AlbumFileCommands::saveFolder() const
{
    return m_form.SaveCatalogFolder;
}

QString AlbumFileCommands::albumNameForQuestion() const
{
    const QString &name = m_form.values().CatalogName;
    return name.isEmpty() ? QStringLiteral("Unnamed Photo Album") : name;
}

bool AlbumFileCommands::askToSave(const QString &question)
{
    switch (ui::askYesNoCancel(ui::BoxKind::Warning, question)) {
    case ui::BoxAnswer::Yes: return SaveCatalogClick();
    case ui::BoxAnswer::No: return true;
    default: return false;
    }
}

void AlbumFileCommands::NewCatalog1Click()
{
    ProgramValues &v = m_form.values();
    if (v.AlbumModified
        && !askToSave(QStringLiteral("Photo Album [") + albumNameForQuestion()
                      + QStringLiteral("] has changed - Save photo album? ")))
        return;
    frmNewCatalog->CatalogFolder = saveFolder();
    frmNewCatalog->edCatalogName->clear();
    frmNewCatalog->CatalogPath.clear();
    frmNewCatalog->setResult(QDialog::Rejected);
    // A cancelled dialog keeps the album as it is, still marked as changed
    // when the user chose not to save it.
    if (ui::showModal(*frmNewCatalog) != QDialog::Accepted)
        return;
    const QString path = frmNewCatalog->CatalogPath;
    v.RenderNeeded = true;
    clearAlbum();
    v.CatalogName = FileNamePart(path);
    // The first save writes where the dialog found the name free.
    m_form.SaveCatalogFolder = folderOf(path);
    m_form.setWindowTitle(v.ProgramTitle + QStringLiteral(" [") + v.CatalogName + QStringLiteral("]"));
    m_form.tsFour->cbRenderPhotos->setChecked(true);
    v.RenderNeeded = true;
}

void AlbumFileCommands::OpenCatalog1Click()
{
    ui::FileDialogRequest request;
    request.caption = QStringLiteral("Open Photo Album");
    request.folder = m_form.OpenCatalogFolder;
    request.filter = CatalogFilter;
    request.defaultSuffix = QStringLiteral("CAT");
    const QString chosen = ui::openFileDialog(request);
    if (chosen.isEmpty())
        return;
    ProgramValues &v = m_form.values();
    v.RenderNeeded = true;
    if (!chosen.toUpper().contains(QLatin1String(".CAT")))
        return;
    if (const QString reason = AlbumFileUnreadable(chosen); !reason.isEmpty()) {
        OpenTheCatalog(chosen); // says why and keeps the album
        return;
    }
    if (v.AlbumModified
        && !askToSave(QStringLiteral("Photo Album [") + albumNameForQuestion()
                      + QStringLiteral("] has changed - Save photo album now? ")))
        return;
    if (!OpenTheCatalog(chosen))
        return;
    m_form.SaveCatalogFolder = folderOf(chosen);
    setLastCatalog(chosen);
}

void AlbumFileCommands::LastCatalogMenu1Click()
{
    ProgramValues &v = m_form.values();
    const QString path = v.LastCatalogPath;
    if (AlbumFileUnreadable(path).isEmpty() && v.AlbumModified
        && !askToSave(QStringLiteral("Photo Album [") + albumNameForQuestion()
                      + QStringLiteral("] has changed - Save photo album now? ")))
        return;
    OpenTheCatalog(path);
}

bool AlbumFileCommands::OpenTheCatalog(const QString &path)
{
    TfrmMain &f = m_form;
    ProgramValues &v = f.values();
    if (const QString reason = AlbumFileUnreadable(path); !reason.isEmpty()) {
        ui::showError(QStringLiteral("The photo album ") + path + QStringLiteral(" cannot be read: ") + reason
                      + QStringLiteral(".\r\nThe current photo album stays open."));
        if (path == v.LastCatalogPath && !QFileInfo::exists(path))
            dropLastCatalog();
        return false;
    }
    // Everything is read before the current album is touched.
    OpenedAlbum opened;
    {
        const IniFile ini(path);
        opened = ReadAlbumPart(ini, v.PhotosFolder, v.OutputFolder);
    }

    f.tsFour->cbRenderPhotos->setChecked(true);
    f.tsFour->imgBrowser->setToolTip(QString());
    DeleteTempFiles(v.ProgramFolder);
    f.OpenCatalogFolder = folderOf(path);
    f.SaveCatalogFolder = folderOf(path);
    v.CatalogName = FileNamePart(path);
    m_knownFile = path;
    f.setWindowTitle(v.ProgramTitle + QStringLiteral(" - Photo Album Name - [") + v.CatalogName + QStringLiteral("]"));
    {
        BusyCursor wait;
        if (PriorCatalogVersion(opened.Version))
            ui::showInformation(PriorVersionMessage(opened.Version));
        v.PhotosFolder = opened.album.SourceDirectory;
        if (QFileInfo(v.PhotosFolder).isDir()) {
            f.tsOne->browseTree(v.PhotosFolder);
            QDir::setCurrent(v.PhotosFolder);
        }
        v.OutputFolder = opened.OutputFolder;
        f.Photos->clear();
        // Appended in the file's order, also while the list is kept sorted.
        for (auto &photo : opened.photos) {
            const QString text = FileNamePart(photo->SourcePath);
            f.Photos->append(text, std::move(photo));
        }
        if (opened.missingPhotos > 0)
            ui::showError(MissingPhotosMessage(opened.missingPhotos));
        f.tsTwo->edAlbumTitle->setText(opened.album.AlbumTitle);
        f.Templates->selectTemplateOf(opened.album.AlbumFilename, opened.album.AlbumIndex);
        f.tsThree->edPhotoTileBgFileName->setText(opened.album.PhotoTileBgFileName);
        f.tsThree->edIndexPageBgFileName->setText(opened.album.IndexPageBgFileName);
        v.PhotoTileBgFileName = opened.album.PhotoTileBgFileName;
        v.IndexPageBgFileName = opened.album.IndexPageBgFileName;
    }
    v.PhotosAdded = true;
    v.ConfigureOK = true;
    v.OutputFolderOK = true;
    v.AlbumGenerated = false;
    f.Templates->cbPhotoAlbumChange();
    f.ReadConfigFile(path, true);
    v.AlbumModified = false;
    f.lblStep1Click();
    if (!KnownCatalogVersion(opened.Version))
        f.Templates->FixTemplateGrid();
    if (f.Photos->count() == 0) {
        v.PhotosAdded = false;
        v.ConfigureOK = true;
        v.OutputFolderOK = false;
        v.AlbumGenerated = false;
    }
    return true;
}

bool AlbumFileCommands::SaveCatalogClick()
{
    ProgramValues &v = m_form.values();
    if (v.CatalogName.isEmpty())
        return SaveCatalogAs();
    const QString path = QDir(saveFolder()).filePath(v.CatalogName);
    // A named album that was never written here (a new album) must not
    // replace another album that has come to this name meanwhile.
    if (path != m_knownFile && QFileInfo::exists(path)
        && !ui::askYesNo(ui::BoxKind::Warning,
                         QStringLiteral("Photo Album [") + path
                             + QStringLiteral("] already exists.\r\n\r\nReplace it with this photo album?")))
        return SaveCatalogAs();
    writeCatalog(path);
    v.AlbumModified = false;
    return true;
}

bool AlbumFileCommands::SaveCatalogAs()
{
    ProgramValues &v = m_form.values();
    ui::FileDialogRequest request;
    request.caption = QStringLiteral("Save Photo Album");
    request.folder = saveFolder();
    request.fileName = v.CatalogName.isEmpty() ? DefaultCatalogFileName(QDate::currentDate()) : v.CatalogName;
    request.filter = CatalogFilter;
    request.defaultSuffix = QStringLiteral("CAT");
    const QString chosen = ui::saveFileDialog(request);
    if (chosen.isEmpty())
        return false;
    const QString path = WithCatalogExtension(chosen);
    // The dialog asked about the name the user typed; the extension we added
    // may lead to another file.
    if (path != chosen && QFileInfo::exists(path)
        && !ui::askYesNo(ui::BoxKind::Warning,
                         QStringLiteral("Photo Album [") + path
                             + QStringLiteral("] already exists.\r\n\r\nReplace it with this photo album?")))
        return false;
    writeCatalog(path);
    v.AlbumModified = false;
    return true;
}

void AlbumFileCommands::writeCatalog(const QString &path)
{
    TfrmMain &f = m_form;
    ProgramValues &v = f.values();
    BusyCursor wait;
    // What the background edits show is what is saved, typed or chosen.
    v.PhotoTileBgFileName = f.tsThree->edPhotoTileBgFileName->text();
    v.IndexPageBgFileName = f.tsThree->edIndexPageBgFileName->text();
    AlbumPart album;
    album.SourceDirectory = f.tsOne->treeFolder();
    album.AlbumTitle = f.tsTwo->edAlbumTitle->text();
    album.AlbumIndex = f.tsTwo->cbPhotoAlbum->currentIndex();
    album.AlbumFilename = f.tsTwo->cbPhotoAlbum->currentText();
    album.PhotoTileBgFileName = v.PhotoTileBgFileName;
    album.IndexPageBgFileName = v.IndexPageBgFileName;
    WriteAlbumFile(path, *f.Photos, album, FormSettingsControls(frmCatalogPref, &f), v);

    v.CatalogName = FileNamePart(path);
    f.SaveCatalogFolder = folderOf(path);
    f.OpenCatalogFolder = folderOf(path);
    m_knownFile = path;
    f.setWindowTitle(v.ProgramTitle + QStringLiteral(" - Photo Album Name :  [") + v.CatalogName + QStringLiteral("]"));
    setLastCatalog(path);
    // Saved from the preferences dialog: what it shows now is saved.
    if (frmCatalogPref && frmCatalogPref->isVisible())
        m_settingsShown = settingsSnapshot();
}

void AlbumFileCommands::setLastCatalog(const QString &path)
{
    TfrmMain &f = m_form;
    f.values().LastCatalogPath = path;
    if (!f.LastCatalogMenuItem) {
        f.LastCatalogMenuItem = f.File1->addAction(QString());
        f.LastCatalogMenuItem->setObjectName(QStringLiteral("LastCatalogMenu1"));
        connect(f.LastCatalogMenuItem, &QAction::triggered, this, ui::guarded([this] { LastCatalogMenu1Click(); }));
    }
    f.LastCatalogMenuItem->setText(f.values().CatalogName.toUpper());
}

void AlbumFileCommands::dropLastCatalog()
{
    TfrmMain &f = m_form;
    f.values().LastCatalogPath.clear();
    if (!f.LastCatalogMenuItem)
        return;
    f.File1->removeAction(f.LastCatalogMenuItem);
    f.LastCatalogMenuItem->deleteLater();
    f.LastCatalogMenuItem = nullptr;
}

bool AlbumFileCommands::CloseCatalog1Click()
{
    ProgramValues &v = m_form.values();
    v.RenderNeeded = true;
    if (v.AlbumModified
        && !askToSave(QStringLiteral("Photo Album [") + albumNameForQuestion()
                      + QStringLiteral("] has changed - Save photo album now? ")))
        return false;
    clearAlbum();
    return true;
}

void AlbumFileCommands::clearAlbum()
{
    TfrmMain &f = m_form;
    ProgramValues &v = f.values();
    f.Photos->clear();
    v.CatalogName.clear();
    m_knownFile.clear();
    f.setWindowTitle(v.ProgramTitle);
    f.ReadConfigFile(TemplateFile(v.ProgramFolder, QLatin1String(BasicTemplateName), QStringLiteral(".CFG")), true);
    f.tsTwo->edAlbumTitle->setText(QStringLiteral("Untitled Album Title"));
    // The template choice does not run: the template name and the margin and
    // size edits stay as they were.
    f.tsTwo->cbPhotoAlbum->setCurrentIndex(0);
    v.TemplateSelected = false;
    if (v.PhotosFolder.isEmpty())
        v.PhotosFolder = v.ProgramFolder + QStringLiteral("PHOTOS");
    f.tsTwo->edShortAlbumNameChange();
    f.tsThree->edIndexPageBgFileName->clear();
    f.tsThree->edPhotoTileBgFileName->clear();
    v.IndexPageBgFileName.clear();
    v.PhotoTileBgFileName.clear();
    f.lblStep1Click();
    v.PhotosAdded = false;
    v.ConfigureOK = true;
    v.OutputFolderOK = false;
    v.AlbumGenerated = false;
    v.AlbumModified = false;
    DeleteTempFiles(v.ProgramFolder);
}

bool AlbumFileCommands::FormCloseQuery()
{
    const ProgramValues &v = m_form.values();
    if (!v.AlbumModified)
        return true;
    return askToSave(QStringLiteral("Photo Album [") + albumNameForQuestion()
                     + QStringLiteral("] has changed - Save Photo Album now? "));
}

void AlbumFileCommands::btnSaveCatClick()
{
    TColorSpeedButton *button = m_form.SaveButton;
    button->SetColor(0x808080);
    button->repaint();
    // The normal face comes back 100 ms after the save, also after a failed one.
    struct Restore
    {
        TColorSpeedButton *button;
        ~Restore()
        {
            QTimer::singleShot(100, button, [b = button] {
                b->SetColor(FormColor);
                b->update();
            });
        }
    } restore{button};
    SaveCatalogClick();
}

} // namespace albumui
