/*
 * Runs the File menu's album commands: each menu action goes through ui::guarded to a handler that
 * asks about saving a changed album, runs a dialog, then reads or writes the album file through
 * the document layer. The AlbumState flags are shared with the rest of the program: user edits on
 * the step pages and changes made in the preferences dialog set AlbumModified, and a finished
 * save, open or close clears it. OpenCatalogFolder, SaveCatalogFolder and m_knownFile record where
 * the album lives; SaveCatalogClick compares its target with m_knownFile to decide whether it must
 * ask before replacing a file. useDialogs must be called before File > New does anything and
 * before preferences changes are tracked.
 */
#include "album/ui/albumfilecommands.h"

#include "album/document/albumfile.h"
#include "album/document/catalognames.h"
#include "album/document/naming.h"
#include "album/document/photolist.h"
#include "album/document/templates.h"
#include "album/document/thumbcache.h"
#include "album/ui/busycursor.h"
#include "album/ui/configurepage.h"
#include "album/ui/generatepage.h"
#include "album/ui/outputfolderpage.h"
#include "album/ui/uploadpage.h"
#include "album/ui/mainmenu.h"
#include "album/ui/selectphotospage.h"
#include "album/ui/livesettings.h"
#include "album/ui/templatecommands.h"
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

using namespace document;
using namespace ini;

namespace albumui {

namespace {

// Used by both the open and the save dialog, so either case of the extension is listed.
const QString CatalogFilter = QStringLiteral("Catalog File (*.CAT *.cat)");

QString folderOf(const QString &path)
{
    // Gives the folder without a trailing slash; offerLastCatalog stores one with a slash, and
    // QDir::filePath in the save paths joins either form.
    return QFileInfo(path).absolutePath();
}

// Asked before another album at path is replaced: true when the user agrees.
bool mayReplace(const QString &path)
{
    return ui::askYesNo(ui::BoxKind::Warning,
                        QStringLiteral("Photo Album [") + path
                            + QStringLiteral("] already exists.\r\n\r\nReplace it with this photo album?"));
}

} // namespace

// m_fileMenu is set in the initialiser list before offerLastCatalog runs, because that call may
// add the last-album item to it.
AlbumFileCommands::AlbumFileCommands(ProgramFiles &files, AlbumState &state, SettingsMirrors &mirrors,
                                     PhotoList &photos, const StepPages &pages, LiveSettings &settings,
                                     TemplateCommands &templates, MainMenu &menu, QObject *parent)
    : QObject(parent), m_files(files), m_state(state), m_mirrors(mirrors), m_photos(photos), m_pages(pages),
      m_settings(settings), m_templates(templates), m_fileMenu(menu.File1)
{
    setObjectName(QStringLiteral("AlbumFileCommands"));
    connectMenu(menu);
    watchAlbumSettings();
    offerLastCatalog();
}

void AlbumFileCommands::connectMenu(MainMenu &menu)
{
    // handler is a member-function pointer; auto lets both the void handlers and the
    // bool-returning ones (SaveCatalogClick, CloseCatalog1Click) through, and their result is
    // dropped.
    const auto on = [this](QAction *action, auto handler) {
        connect(action, &QAction::triggered, this, ui::guarded([this, handler] { (this->*handler)(); }));
    };
    on(menu.NewCatalog1, &AlbumFileCommands::NewCatalog1Click);
    on(menu.OpenCatalog1, &AlbumFileCommands::OpenCatalog1Click);
    on(menu.SaveCatalog, &AlbumFileCommands::SaveCatalogClick);
    on(menu.SaveCatalogAs1, &AlbumFileCommands::SaveCatalogAs1Click);
    on(menu.CloseCatalog1, &AlbumFileCommands::CloseCatalog1Click);
}

void AlbumFileCommands::offerLastCatalog()
{
    // Both dialogs start in the program's catalog folder unless a remembered album moves the save
    // folder below.
    OpenCatalogFolder = m_files.ProgramFolder + QLatin1String("catalog");
    SaveCatalogFolder = OpenCatalogFolder;
    // The remembered album is offered only while its path still names a file; its item shows the
    // file name as stored, not upper-cased as setLastCatalog does.
    if (!m_files.LastCatalogPath.isEmpty() && QFileInfo(m_files.LastCatalogPath).isFile()) {
        SaveCatalogFolder = withSlash(QFileInfo(m_files.LastCatalogPath).absolutePath());
        lastCatalogItem()->setText(FileNamePart(m_files.LastCatalogPath));
    } else {
        // With no usable last album the name is cleared, so the first Save goes through
        // SaveCatalogAs.
        m_files.CatalogName.clear();
    }
}

void AlbumFileCommands::watchAlbumSettings()
{
    const StepPages &p = m_pages;
    // Only what the user does: code that sets these fields runs none of these signals.
    const auto changed = [this] { m_state.AlbumModified = true; };
    for (QLineEdit *edit : {p.tsTwo->edAlbumTitle, p.tsTwo->edShortAlbumName, p.tsFive->edUploadDirectory})
        connect(edit, &QLineEdit::textEdited, this, changed);
    for (QComboBox *list : {p.tsTwo->cbStyleTheme, p.tsFour->cbMultipleFrames, p.tsFour->cbSneakPeek})
        connect(list, &QComboBox::activated, this, changed);
    for (QCheckBox *box : {p.tsFour->cbDeleteFolder, p.tsFour->cbCDROM, p.tsFour->cbUnderscore, p.tsFour->cbLowercase,
                           p.tsFive->cbPassiveMode})
        connect(box, &QCheckBox::clicked, this, changed);
}

// QPointer members become null if a dialog is destroyed, which the null checks in eventFilter,
// NewCatalog1Click and writeCatalog rely on.
void AlbumFileCommands::useDialogs(QDialog &preferences, TfrmNewCatalog &newCatalog)
{
    m_preferences = &preferences;
    m_newCatalog = &newCatalog;
    preferences.installEventFilter(this);
}

// Settings are compared as one string, so any difference in the controls or mirrors counts as a
// change.
QString AlbumFileCommands::settingsSnapshot() const
{
    return AlbumSettingsSnapshot(m_settings.controls(), m_mirrors);
}

bool AlbumFileCommands::eventFilter(QObject *watched, QEvent *event)
{
    // The preferences dialog is the album's settings: a change made in it is
    // an unsaved change of the album.
    if (m_preferences && watched == m_preferences) {
        if (event->type() == QEvent::Show) {
            // The snapshot taken on Show is what Hide compares against; writeCatalog refreshes it
            // when the album is saved while the dialog is open, so saved changes do not count
            // again.
            ui::guard([this] { m_settingsShown = settingsSnapshot(); });
        } else if (event->type() == QEvent::Hide) {
            ui::guard([this] {
                if (settingsSnapshot() != m_settingsShown)
                    m_state.AlbumModified = true;
            });
        }
    }
    // The filter only watches; the event always goes on to the dialog.
    return QObject::eventFilter(watched, event);
}

bool AlbumFileCommands::askToSave(const char *question)
{
    const QString &name = m_files.CatalogName;
    const QString text = QStringLiteral("Photo Album [")
                         + (name.isEmpty() ? QStringLiteral("Unnamed Photo Album") : name)
                         + QStringLiteral("] has changed - ") + QLatin1String(question);
    switch (ui::askYesNoCancel(ui::BoxKind::Warning, text)) {
    case ui::BoxAnswer::Yes: return SaveCatalogClick();
    case ui::BoxAnswer::No: return true;
    // Cancel and any other answer keep the album and stop the caller.
    default: return false;
    }
}

void AlbumFileCommands::NewCatalog1Click()
{
    // Without useDialogs, or when the save question is cancelled, nothing happens.
    if (!m_newCatalog || (m_state.AlbumModified && !askToSave("Save photo album? ")))
        return;
    TfrmNewCatalog &dialog = *m_newCatalog;
    // The dialog is reset on each run so no name, path or Accepted result from an earlier run is
    // reused.
    dialog.CatalogFolder = SaveCatalogFolder;
    dialog.edCatalogName->clear();
    dialog.CatalogPath.clear();
    dialog.setResult(QDialog::Rejected);
    // A cancelled dialog keeps the album as it is, still marked as changed
    // when the user chose not to save it.
    if (ui::showModal(dialog) != QDialog::Accepted)
        return;
    const QString path = dialog.CatalogPath;
    m_state.RenderNeeded = true;
    // clearAlbum also empties m_knownFile, so the first save of the new name asks before replacing
    // an existing file there.
    clearAlbum();
    // Only the name is kept; no file is written until the album is saved.
    m_files.CatalogName = FileNamePart(path);
    // The first save writes where the dialog found the name free.
    SaveCatalogFolder = folderOf(path);
    emit titleChanged(m_files.ProgramTitle + QStringLiteral(" [") + m_files.CatalogName + QStringLiteral("]"));
    m_pages.tsFour->cbRenderPhotos->setChecked(true);
    m_state.RenderNeeded = true;
}

void AlbumFileCommands::OpenCatalog1Click()
{
    ui::FileDialogRequest request;
    request.caption = QStringLiteral("Open Photo Album");
    request.folder = OpenCatalogFolder;
    request.filter = CatalogFilter;
    request.defaultSuffix = QStringLiteral("CAT");
    // An empty result means the dialog was cancelled.
    const QString chosen = ui::openFileDialog(request);
    if (chosen.isEmpty())
        return;
    // Set as soon as a file is chosen, even when the steps below stop.
    m_state.RenderNeeded = true;
    // A case-insensitive substring test: "trip.cat" passes, "trip.jpg" is ignored without a
    // message.
    if (!chosen.toUpper().contains(QLatin1String(".CAT")))
        return;
    // An unreadable file is handed to OpenTheCatalog only for its error message, before any save
    // question, so the user is not asked to save for a file that will not open.
    if (const QString reason = AlbumFileUnreadable(chosen); !reason.isEmpty()) {
        OpenTheCatalog(chosen); // says why and keeps the album
        return;
    }
    if (m_state.AlbumModified && !askToSave("Save photo album now? "))
        return;
    if (!OpenTheCatalog(chosen))
        return;
    SaveCatalogFolder = folderOf(chosen);
    // OpenTheCatalog has already set CatalogName, which setLastCatalog shows as the item's text.
    setLastCatalog(chosen);
}

void AlbumFileCommands::LastCatalogMenu1Click()
{
    const QString path = m_files.LastCatalogPath;
    // Same order as above: a file that cannot be read goes straight to OpenTheCatalog, which
    // reports it and may remove this item.
    if (AlbumFileUnreadable(path).isEmpty() && m_state.AlbumModified && !askToSave("Save photo album now? "))
        return;
    OpenTheCatalog(path);
}

bool AlbumFileCommands::OpenTheCatalog(const QString &path)
{
    const StepPages &p = m_pages;
    if (const QString reason = AlbumFileUnreadable(path); !reason.isEmpty()) {
        ui::showError(QStringLiteral("The photo album ") + path + QStringLiteral(" cannot be read: ") + reason
                      + QStringLiteral(".\r\nThe current photo album stays open."));
        // The item goes only when the remembered file no longer exists; an existing but unreadable
        // file keeps it.
        if (path == m_files.LastCatalogPath && !QFileInfo::exists(path))
            dropLastCatalog();
        return false;
    }
    // Everything is read before the current album is touched.
    OpenedAlbum opened;
    {
        // The IniFile lives only for the read; ReadAlbumPart is given the current photos and
        // output folders.
        const IniFile ini(path);
        opened = ReadAlbumPart(ini, m_files.PhotosFolder, m_mirrors.OutputFolder);
    }

    // From here on the current album is replaced.
    p.tsFour->cbRenderPhotos->setChecked(true);
    p.tsFour->imgBrowser->setToolTip(QString());
    DeleteTempFiles(m_files.ProgramFolder);
    OpenCatalogFolder = folderOf(path);
    SaveCatalogFolder = folderOf(path);
    m_files.CatalogName = FileNamePart(path);
    // Recorded so a later Save to this same path writes without asking.
    m_knownFile = path;
    emit titleChanged(m_files.ProgramTitle + QStringLiteral(" - Photo Album Name - [") + m_files.CatalogName
                      + QStringLiteral("]"));
    {
        // BusyCursor restores the cursor when this block ends, also on an exception.
        BusyCursor wait;
        if (PriorCatalogVersion(opened.Version))
            ui::showInformation(PriorVersionMessage(opened.Version));
        m_files.PhotosFolder = opened.album.SourceDirectory;
        // PhotosFolder takes the stored folder even when it is missing; only browsing and the
        // working directory need it to exist.
        if (QFileInfo(m_files.PhotosFolder).isDir()) {
            p.tsOne->browseTree(m_files.PhotosFolder);
            QDir::setCurrent(m_files.PhotosFolder);
        }
        m_mirrors.OutputFolder = opened.OutputFolder;
        m_photos.clear();
        // Appended in the file's order, also while the list is kept sorted.
        for (auto &photo : opened.photos) {
            const QString text = FileNamePart(photo->SourcePath);
            // Each record is moved out of opened.photos into the list; the list text is the file
            // name part of SourcePath.
            m_photos.append(text, std::move(photo));
        }
        if (opened.missingPhotos > 0)
            ui::showError(MissingPhotosMessage(opened.missingPhotos));
        p.tsTwo->edAlbumTitle->setText(opened.album.AlbumTitle);
        m_templates.selectTemplateOf(opened.album.AlbumFilename, opened.album.AlbumIndex);
        p.tsThree->edPhotoTileBgFileName->setText(opened.album.PhotoTileBgFileName);
        p.tsThree->edIndexPageBgFileName->setText(opened.album.IndexPageBgFileName);
        m_mirrors.PhotoTileBgFileName = opened.album.PhotoTileBgFileName;
        m_mirrors.IndexPageBgFileName = opened.album.IndexPageBgFileName;
    }
    m_state.PhotosAdded = true;
    m_state.ConfigureOK = true;
    m_state.OutputFolderOK = true;
    m_state.AlbumGenerated = false;
    // Runs after the step flags are set, before the album's own settings are read from the same
    // file.
    m_templates.cbPhotoAlbumChange();
    m_settings.ReadConfigFile(path, true);
    // Cleared only after the template change and the settings read, so the album opens as
    // unchanged whatever those calls did to the flag.
    m_state.AlbumModified = false;
    emit stepOneRequested();
    if (!KnownCatalogVersion(opened.Version))
        m_templates.FixTemplateGrid();
    // An album with no photos keeps only step 2 as done; output and generation must be redone.
    if (m_photos.count() == 0) {
        m_state.PhotosAdded = false;
        m_state.ConfigureOK = true;
        m_state.OutputFolderOK = false;
        m_state.AlbumGenerated = false;
    }
    return true;
}

void AlbumFileCommands::SaveAlbumPreferences()
{
    // For a new album m_knownFile is empty, so the whole album is saved; after an open or save
    // from this folder under this name, only the settings are written into that file.
    const QString path = QDir(SaveCatalogFolder).filePath(m_files.CatalogName);
    if (!m_knownFile.isEmpty() && path == m_knownFile)
        m_settings.WriteConfigFile(path);
    else
        SaveCatalogClick();
}

bool AlbumFileCommands::SaveCatalogClick()
{
    if (m_files.CatalogName.isEmpty())
        return SaveCatalogAs();
    // For example, after File > New names Trip.CAT in folder F, m_knownFile is empty, so an
    // existing F/Trip.CAT triggers the question; No leads to Save As. After an open or save of
    // F/Trip.CAT it is written straight away.
    const QString path = QDir(SaveCatalogFolder).filePath(m_files.CatalogName);
    // A named album that was never written here (a new album) must not
    // replace another album that has come to this name meanwhile.
    if (path != m_knownFile && QFileInfo::exists(path) && !mayReplace(path))
        return SaveCatalogAs();
    writeCatalog(path);
    m_state.AlbumModified = false;
    return true;
}

bool AlbumFileCommands::SaveCatalogAs()
{
    ui::FileDialogRequest request;
    request.caption = QStringLiteral("Save Photo Album");
    request.folder = SaveCatalogFolder;
    // An unnamed album gets a file name built from today's date.
    request.fileName = m_files.CatalogName.isEmpty() ? DefaultCatalogFileName(QDate::currentDate())
                                                     : m_files.CatalogName;
    request.filter = CatalogFilter;
    request.defaultSuffix = QStringLiteral("CAT");
    const QString chosen = ui::saveFileDialog(request);
    if (chosen.isEmpty())
        return false;
    const QString path = WithCatalogExtension(chosen);
    // The dialog asked about the name the user typed; the extension we added
    // may lead to another file.
    if (path != chosen && QFileInfo::exists(path) && !mayReplace(path))
        return false;
    writeCatalog(path);
    m_state.AlbumModified = false;
    return true;
}

void AlbumFileCommands::writeCatalog(const QString &path)
{
    const StepPages &p = m_pages;
    BusyCursor wait;
    // What the background edits show is what is saved, typed or chosen.
    m_mirrors.PhotoTileBgFileName = p.tsThree->edPhotoTileBgFileName->text();
    m_mirrors.IndexPageBgFileName = p.tsThree->edIndexPageBgFileName->text();
    AlbumPart album;
    // The source folder saved is the tree's current folder, not m_files.PhotosFolder.
    album.SourceDirectory = p.tsOne->treeFolder();
    album.AlbumTitle = p.tsTwo->edAlbumTitle->text();
    album.AlbumIndex = p.tsTwo->cbPhotoAlbum->currentIndex();
    album.AlbumFilename = p.tsTwo->cbPhotoAlbum->currentText();
    album.PhotoTileBgFileName = m_mirrors.PhotoTileBgFileName;
    album.IndexPageBgFileName = m_mirrors.IndexPageBgFileName;
    // Everything is gathered before this single write; the name, folders and m_knownFile below
    // change only after it returns.
    WriteAlbumFile(path, m_photos, album, m_settings.controls(), m_mirrors);

    m_files.CatalogName = FileNamePart(path);
    SaveCatalogFolder = folderOf(path);
    OpenCatalogFolder = folderOf(path);
    // Later saves to this path no longer ask about replacing it.
    m_knownFile = path;
    emit titleChanged(m_files.ProgramTitle + QStringLiteral(" - Photo Album Name :  [") + m_files.CatalogName
                      + QStringLiteral("]"));
    setLastCatalog(path);
    // Saved from the preferences dialog: what it shows now is saved.
    if (m_preferences && m_preferences->isVisible())
        m_settingsShown = settingsSnapshot();
}

QAction *AlbumFileCommands::lastCatalogItem()
{
    // Created once, at the end of the File menu, and kept while it names an album.
    if (!LastCatalogMenuItem) {
        LastCatalogMenuItem = m_fileMenu->addAction(QString());
        LastCatalogMenuItem->setObjectName(QStringLiteral("LastCatalogMenu1"));
        connect(LastCatalogMenuItem, &QAction::triggered, this, ui::guarded([this] { LastCatalogMenu1Click(); }));
    }
    return LastCatalogMenuItem;
}

void AlbumFileCommands::setLastCatalog(const QString &path)
{
    m_files.LastCatalogPath = path;
    // The text is the upper-cased CatalogName, so callers set CatalogName first (writeCatalog,
    // OpenTheCatalog).
    lastCatalogItem()->setText(m_files.CatalogName.toUpper());
}

void AlbumFileCommands::dropLastCatalog()
{
    // The remembered path is cleared even when no item exists.
    m_files.LastCatalogPath.clear();
    if (!LastCatalogMenuItem)
        return;
    m_fileMenu->removeAction(LastCatalogMenuItem);
    // deleteLater defers deletion to the event loop, since this can run inside the item's own
    // triggered handler through LastCatalogMenu1Click.
    LastCatalogMenuItem->deleteLater();
    // Nulled so lastCatalogItem creates a fresh item next time an album is recorded.
    LastCatalogMenuItem = nullptr;
}

bool AlbumFileCommands::CloseCatalog1Click()
{
    // Set even when the user then keeps the album.
    m_state.RenderNeeded = true;
    if (m_state.AlbumModified && !askToSave("Save photo album now? "))
        return false;
    clearAlbum();
    return true;
}

void AlbumFileCommands::clearAlbum()
{
    const StepPages &p = m_pages;
    m_photos.clear();
    m_files.CatalogName.clear();
    m_knownFile.clear();
    emit titleChanged(m_files.ProgramTitle);
    // Settings return to the basic template's .CFG file beside the program.
    m_settings.ReadConfigFile(
        TemplateFile(m_files.ProgramFolder, QLatin1String(BasicTemplateName), QStringLiteral(".CFG")), true);
    p.tsTwo->edAlbumTitle->setText(QStringLiteral("Untitled Album Title"));
    // The template choice does not run: the template name and the margin and
    // size edits stay as they were.
    p.tsTwo->cbPhotoAlbum->setCurrentIndex(0);
    m_files.TemplateSelected = false;
    // A photos folder already in use is kept; the program's PHOTOS folder is only a default.
    if (m_files.PhotosFolder.isEmpty())
        m_files.PhotosFolder = m_files.ProgramFolder + QStringLiteral("PHOTOS");
    // Called directly, as setting the title text above does not emit the textEdited signal watched
    // for user changes.
    p.tsTwo->edShortAlbumNameChange();
    p.tsThree->edIndexPageBgFileName->clear();
    p.tsThree->edPhotoTileBgFileName->clear();
    m_mirrors.IndexPageBgFileName.clear();
    m_mirrors.PhotoTileBgFileName.clear();
    emit stepOneRequested();
    m_state.PhotosAdded = false;
    m_state.ConfigureOK = true;
    m_state.OutputFolderOK = false;
    m_state.AlbumGenerated = false;
    // Cleared after the reset above so an emptied album does not count as changed.
    m_state.AlbumModified = false;
    DeleteTempFiles(m_files.ProgramFolder);
}

bool AlbumFileCommands::FormCloseQuery()
{
    // An unchanged album closes without a question.
    if (!m_state.AlbumModified)
        return true;
    return askToSave("Save Photo Album now? ");
}

} // namespace albumui
