/*
 * Drives the photo-selection step on the main form. The folder tree chooses which folder the file
 * list shows through a PhotoFileModel, ticks in that list live in m_checks, and the options, album
 * and view-style menus run the commands. The add commands read the folder from disk, size-check
 * each file with checkPhotoFile and put records into the form's Photos list. Records are appended,
 * or inserted in name order once a name sort has set m_sorted. Removing, sorting or inserting
 * before the end clears or trims the position-keyed thumbnail temp files.
 */
#include "album/ui/photoselection.h"

#include "album/document/photolist.h"
#include "album/document/thumbcache.h"
#include "album/ui/albumorder.h"
#include "album/ui/photofilemodel.h"
#include "album/ui/shellfilelist.h"
#include "album/ui/thumbnailloader.h"
#include "album/ui/treefollow.h"
#include "album/ui/tfrmmain.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QTreeView>
#include <QUrl>

#include <algorithm>

using namespace document;
using namespace ui;

namespace albumui {

namespace {

const QString NothingChecked = QStringLiteral("No photo(s) are checked!");
const QString AlreadyInAlbum = QStringLiteral("The checked photo(s) are already in the photo album!");
const QString NothingSelected = QStringLiteral("No photos are selected!");
const QString RemoveAllQuestion = QStringLiteral(
    "All photos will be removed from the photo album.\n\r"
    "If you created captions and/or descriptions they will also be removed - continue? ");

QAction *item(QMenu *menu, const char *name, const QString &caption)
{
    QAction *action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    return action;
}

// A folder counts as readable only when it is a directory the process may both read and enter
// (execute permission).
bool folderReadable(const QString &folder)
{
    const QFileInfo info(folder);
    return info.isDir() && info.isReadable() && info.isExecutable();
}

} // namespace

// Wires an existing form rather than making widgets. Each hookup is skipped when the form's
// control is not of the expected class, so such a control simply gets fewer features.
PhotoSelection::PhotoSelection(TfrmMain &form)
    : QObject(&form), m_form(form), m_thumbnails(new ThumbnailLoader(this)),
      m_model(new PhotoFileModel(m_checks, *m_thumbnails, this))
{
    setObjectName(QStringLiteral("PhotoSelection"));
    // Only a ShellFileList can take the photo model. A file run there has its path opened as a
    // local-file URL through ui::openUrl.
    if (auto *list = qobject_cast<ShellFileList *>(form.fileList)) {
        list->setPhotoModel(m_model);
        connect(list, &ShellFileList::fileExecuted, this,
                ui::guarded([](const QString &path) { ui::openUrl(QUrl::fromLocalFile(path)); }));
    }
    keepCurrentFolderInView(form.dirTree);
    // The tree's file-system model is made writable so a folder can be renamed in place, with the
    // edit key or a click on the selected item. The rename is passed on so the ticks and the shown
    // folder follow it.
    if (auto *tree = qobject_cast<QFileSystemModel *>(form.dirTree->model())) {
        tree->setReadOnly(false);
        form.dirTree->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
        connect(tree, &QFileSystemModel::fileRenamed, this,
                ui::guarded([this](const QString &parent, const QString &oldName, const QString &newName) {
                    dirTreeEdited(parent, oldName, newName);
                }));
    }
    // Moving the tree's current item lists that folder; an invalid current index does nothing.
    connect(form.dirTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            ui::guarded([this](const QModelIndex &current, const QModelIndex &) {
                const auto *tree = qobject_cast<QFileSystemModel *>(m_form.dirTree->model());
                if (tree && current.isValid())
                    showFolder(tree->filePath(current));
            }));
    connect(form.lbImages, &QAbstractItemView::doubleClicked, this, ui::guarded([this] { lbImagesDblClick(); }));
    connect(form.btnOptions, &QPushButton::clicked, this, ui::guarded([this] { btnOptionsClick(); }));
    // The view-style control is a label, not a button, so its clicks arrive only through the event
    // filter installed here. m_viewStyle keeps the pointer that eventFilter compares.
    form.imageViewStyle->setPixmap(form.style()->standardIcon(QStyle::SP_FileDialogContentsView).pixmap(16, 16));
    form.imageViewStyle->setAlignment(Qt::AlignCenter);
    form.imageViewStyle->setToolTip(QStringLiteral("View style"));
    m_viewStyle = form.imageViewStyle;
    form.imageViewStyle->installEventFilter(this);
    buildMenus();
}

PhotoSelection::~PhotoSelection() = default;

// Builds the three popup menus, all parented to the form. Only the two remove actions of the
// options menu are kept in members, because btnOptionsClick enables them by album size.
void PhotoSelection::buildMenus()
{
    QWidget *owner = &m_form;
    PopupOptions = new QMenu(owner);
    PopupOptions->setObjectName(QStringLiteral("PopupOptions"));
    connect(item(PopupOptions, "CopyAllPhotostoPhotoAlbum1", QStringLiteral("Add \"ALL\" Photos to Photo Album   >>")),
            &QAction::triggered, this, ui::guarded([this] { CopyAllPhotostoPhotoAlbum1Click(); }));
    connect(item(PopupOptions, "CopyAllSelectedPhotostoPhotoAlbum1",
                 QStringLiteral("Add \"CHECKED\" Photos to Photo Album   >>")),
            &QAction::triggered, this, ui::guarded([this] { CopyAllSelectedPhotostoPhotoAlbum1Click(); }));
    PopupOptions->addSeparator();
    RemoveAllPhotosfromPhotoAlbum1 = item(PopupOptions, "RemoveAllPhotosfromPhotoAlbum1",
                                          QStringLiteral("<<   Remove \"ALL\" Photos from Photo Album"));
    connect(RemoveAllPhotosfromPhotoAlbum1, &QAction::triggered, this,
            ui::guarded([this] { RemoveALLPhotos1Click(); }));
    RemoveSelectedPhotosfromPhotoAlbum1 = item(PopupOptions, "RemoveSelectedPhotosfromPhotoAlbum1",
                                               QStringLiteral("<<   Remove \"HIGHLIGHTED\" Photos from Photo Album"));
    connect(RemoveSelectedPhotosfromPhotoAlbum1, &QAction::triggered, this,
            ui::guarded([this] { RemoveSelectedPhotos1Click(); }));
    PopupOptions->addSeparator();
    connect(item(PopupOptions, "CheckallPhotosinCurrentDirectory1", QStringLiteral("Check \"ALL\" Checkboxes")),
            &QAction::triggered, this, ui::guarded([this] { SetCheckStateAll(true); }));
    connect(item(PopupOptions, "DisableALLCheckboxes1", QStringLiteral("Uncheck \"ALL\" Checkboxes ")),
            &QAction::triggered, this, ui::guarded([this] { SetCheckStateAll(false); }));

    PopupMenuAlbum = new QMenu(owner);
    PopupMenuAlbum->setObjectName(QStringLiteral("PopupMenuAlbum"));
    PopupMenuAlbum->setLayoutDirection(Qt::RightToLeft);
    connect(item(PopupMenuAlbum, "SortbyNameAscending1", QStringLiteral("Sort by &File Name")), &QAction::triggered,
            this, ui::guarded([this] { SortAlbum(true, false); }));
    connect(item(PopupMenuAlbum, "SortbyDateD1", QStringLiteral("Sort by Date (&Oldest to Newest)")),
            &QAction::triggered, this, ui::guarded([this] { SortAlbum(false, false); }));
    connect(item(PopupMenuAlbum, "SortbyDateNewesttoOldest1", QStringLiteral("Sort by Date (&Newest to Oldest)")),
            &QAction::triggered, this, ui::guarded([this] { SortAlbum(false, true); }));
    PopupMenuAlbum->addSeparator();
    connect(item(PopupMenuAlbum, "RemoveSelectedPhotos1", QStringLiteral("<< &Remove Highlighted Photos")),
            &QAction::triggered, this, ui::guarded([this] { RemoveSelectedPhotos1Click(); }));
    connect(item(PopupMenuAlbum, "RemoveALLPhotos1", QStringLiteral("<< Remove &ALL Photos")), &QAction::triggered,
            this, ui::guarded([this] { RemoveALLPhotos1Click(); }));
    PopupMenuAlbum->addSeparator();
    connect(item(PopupMenuAlbum, "HighlightImagesthatnolongerexist1",
                 QStringLiteral("Highlight photos that no longer exist")),
            &QAction::triggered, this, ui::guarded([this] { HighlightImagesthatnolongerexist1Click(); }));
    // A custom context-menu request on a scroll view reports viewport coordinates, hence the
    // mapping through viewport().
    m_form.lbImages->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_form.lbImages, &QWidget::customContextMenuRequested, this, ui::guarded([this](const QPoint &at) {
                PopupMenuAlbum->popup(m_form.lbImages->viewport()->mapToGlobal(at));
            }));

    ViewStylePopMenu = new QMenu(owner);
    ViewStylePopMenu->setObjectName(QStringLiteral("ViewStylePopMenu"));
    connect(item(ViewStylePopMenu, "Thumnails1", QStringLiteral("&Thumbnails View")), &QAction::triggered, this,
            ui::guarded([this] { Thumnails1Click(); }));
    connect(item(ViewStylePopMenu, "Report1", QStringLiteral("&Details View")), &QAction::triggered, this,
            ui::guarded([this] { Report1Click(); }));
}

// Turns a left press on the view-style label into a click. The press is consumed by returning
// true; every other event goes to the base filter.
bool PhotoSelection::eventFilter(QObject *watched, QEvent *event)
{
    // Compares the pointer only: while the main window is torn down its widgets still send events here.
    if (watched == m_viewStyle && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        ui::guard([this] { imageViewStyleClick(); });
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void PhotoSelection::showFolder(const QString &folder)
{
    // cleanPath drops "." and ".." parts and a trailing slash, so "/pics/2019/../2020/" becomes
    // "/pics/2020" and the prefix tests in dirTreeEdited compare like with like.
    m_folder = QDir::cleanPath(folder);
    if (auto *list = qobject_cast<ShellFileList *>(m_form.fileList))
        list->showFolder(m_folder);
    // The folder is listed and kept as m_folder before the check, so an unreadable folder still
    // becomes the shown one; only a warning follows.
    if (!folderReadable(m_folder))
        ui::showWarning(QStringLiteral("The folder \"%1\" cannot be read.").arg(QDir::toNativeSeparators(m_folder)));
}

// Runs after the tree renamed a folder. It moves the ticks under the old path to the new one and,
// when the list shows that folder or one below it, relists the same place under its new name.
void PhotoSelection::dirTreeEdited(const QString &parent, const QString &oldName, const QString &newName)
{
    const QString base = parent.endsWith(QLatin1Char('/')) ? parent : parent + QLatin1Char('/');
    const QString oldPath = base + oldName;
    const QString newPath = base + newName;
    // Ticks are keyed by full path, as SetCheckStateAll shows, so they move first. Example:
    // renaming "/home/a/Trip" to "Trip2" while "/home/a/Trip/Day1" is shown relists
    // "/home/a/Trip2/Day1". The '/' added to the prefix keeps "/home/a/Trips" from matching.
    m_checks.folderRenamed(oldPath, newPath);
    // The list follows when it shows the renamed folder or one inside it.
    if (m_folder == oldPath || m_folder.startsWith(oldPath + QLatin1Char('/')))
        showFolder(newPath + m_folder.mid(oldPath.size()));
}

// Returns the photo file names of m_folder, hidden and system files included, in the order the
// list shows them. The add-all command walks this order, so an unsorted album gets files in
// listing order.
QStringList PhotoSelection::listedFiles() const
{
    // Listed from the disk rather than from the model, which fills in the background.
    QStringList names = QDir(m_folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    names.erase(std::remove_if(names.begin(), names.end(), [](const QString &n) { return !isPhotoFileName(n); }),
                names.end());
    std::sort(names.begin(), names.end(), PhotoFileModel::listsBefore);
    return names;
}

// Beeps only when a size limit refused the file and the caller asked for it. A file that could not
// be opened is refused silently.
PhotoFileCheck PhotoSelection::AcceptPhotoFile(const QString &path, bool beep)
{
    const PhotoFileCheck check = checkPhotoFile(path, m_form.values());
    if (check.refusedBySize && beep)
        ui::beep();
    return check;
}

// Ticks or unticks every listed file that is not hidden on disk, then tells the model once, since
// these ticks bypass its setData. With no folder shown it does nothing.
void PhotoSelection::SetCheckStateAll(bool ticked)
{
    if (m_folder.isEmpty())
        return;
    const QDir dir(m_folder);
    for (const QString &name : listedFiles()) {
        const QFileInfo info(dir.filePath(name));
        if (!info.isHidden())
            m_checks.setTicked(info.filePath(), ticked);
    }
    m_model->ticksChanged();
}

// A linear, case-insensitive match on the album's text, which addToAlbum sets to the bare file
// name. So "IMG_1.JPG" from one folder counts as present when "img_1.jpg" from another folder is
// already in the album.
bool PhotoSelection::inAlbum(const QString &name) const
{
    const PhotoList &photos = *m_form.Photos;
    for (int i = 0; i < photos.count(); ++i)
        if (QString::compare(photos.text(i), name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Runs at the start of both add commands, even when no file ends up added. The current-directory
// change is skipped when no folder is shown.
void PhotoSelection::prepareAdd()
{
    m_form.lbImages->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_form.cbRenderPhotos->setChecked(true);
    m_form.values().RenderNeeded = true;
    if (!m_folder.isEmpty())
        QDir::setCurrent(m_folder);
}

// The record carries the size and packed date measured by the check. Before any name sort the
// record is appended; after one it goes to its name position. Example: with three photos, an
// insert at 1 makes four and, as 1 < 3, clears the cache, while an insert at 3 keeps it.
void PhotoSelection::addToAlbum(const QString &name, const QString &path, const PhotoFileCheck &check)
{
    m_form.values().AlbumModified = true;
    auto record = PhotoList::makeRecord(path);
    record->FileSize = check.size;
    record->FileDate = check.date;
    PhotoList &photos = *m_form.Photos;
    if (!m_sorted) {
        photos.append(name, std::move(record));
        return;
    }
    const int at = sortedInsertPosition(photos, name);
    photos.insert(at, name, std::move(record));
    // The editor's thumbnail cache is keyed by position: an entry placed
    // before the end shifts every later one.
    if (at < photos.count() - 1)
        DeleteTempFiles(m_form.values().ProgramFolder);
}

void PhotoSelection::albumChanged()
{
    m_form.values().PhotosAdded = m_form.Photos->count() > 0;
}

// Selects the whole list and ticks every visible file first. It then adds each listed file that is
// neither in the album nor refused by size, with no beeps and no message when nothing is added.
void PhotoSelection::CopyAllPhotostoPhotoAlbum1Click()
{
    if (m_folder.isEmpty())
        return;
    m_form.fileList->selectAll();
    SetCheckStateAll(true);
    prepareAdd();
    const QDir dir(m_folder);
    for (const QString &name : listedFiles()) {
        if (inAlbum(name))
            continue;
        const QString path = dir.filePath(name);
        const PhotoFileCheck check = AcceptPhotoFile(path, false);
        if (check.accepted)
            addToAlbum(name, path, check);
    }
    albumChanged();
}

void PhotoSelection::CopyAllSelectedPhotostoPhotoAlbum1Click()
{
    prepareAdd();
    bool any = false;
    bool added = false;
    // Loops over its own QStringList of the ticked paths, which may span several folders. Each
    // name already in the album beeps, and so does each file a size limit refuses.
    for (const QString &path : QStringList(m_checks.ticked())) {
        any = true;
        const QString name = QFileInfo(path).fileName();
        if (inAlbum(name)) {
            ui::beep();
            continue;
        }
        const PhotoFileCheck check = AcceptPhotoFile(path, true);
        if (!check.accepted)
            continue;
        addToAlbum(name, path, check);
        added = true;
    }
    // With no tick at all the message is NothingChecked; with ticks but nothing added it is
    // AlreadyInAlbum.
    if (!added)
        ui::showWarning(any ? AlreadyInAlbum : NothingChecked);
    albumChanged();
}

// RemoveThumbnail gets each removed position together with the album count from before that
// removal.
void PhotoSelection::RemoveSelectedPhotos1Click()
{
    PhotoList &photos = *m_form.Photos;
    const QModelIndexList selected = m_form.lbImages->selectionModel()->selectedRows();
    std::vector<int> rows;
    for (const QModelIndex &index : selected)
        rows.push_back(index.row());
    // Rows go highest first, so each removal leaves the rows still to remove in place: selecting 1
    // and 4 removes 4, then 1.
    std::sort(rows.begin(), rows.end(), std::greater<>());
    bool removed = false;
    for (int i : rows) {
        m_form.values().AlbumModified = true;
        const int count = photos.count();
        photos.removeAt(i);
        RemoveThumbnail(m_form.values().ProgramFolder, i, count);
        removed = true;
    }
    if (!removed)
        ui::showWarning(NothingSelected);
    albumChanged();
}

void PhotoSelection::RemoveALLPhotos1Click()
{
    // Only a non-empty album asks, and answering no changes nothing. An empty album goes straight
    // to clearing its temp files.
    if (m_form.Photos->count() > 0 && !ui::askYesNo(ui::BoxKind::Warning, RemoveAllQuestion))
        return;
    m_form.values().AlbumModified = true;
    m_form.Photos->clear();
    DeleteTempFiles(m_form.values().ProgramFolder);
    m_form.values().PhotosAdded = false;
}

// Replaces the album selection row by row: a row is selected when its SourcePath is no longer a
// file and deselected otherwise.
void PhotoSelection::HighlightImagesthatnolongerexist1Click()
{
    const PhotoList &photos = *m_form.Photos;
    QItemSelectionModel *selection = m_form.lbImages->selectionModel();
    for (int i = 0; i < photos.count(); ++i) {
        const bool missing = !QFileInfo(photos.record(i)->SourcePath).isFile();
        selection->select(photos.index(i), missing ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
    }
    albumChanged();
}

// Temp thumbnails are deleted before reordering, since they follow positions. A name sort makes
// later adds insert by name; a date sort makes them append again.
void PhotoSelection::SortAlbum(bool byName, bool newestFirst)
{
    PhotoList &photos = *m_form.Photos;
    DeleteTempFiles(m_form.values().ProgramFolder);
    if (byName) {
        m_sorted = true;
        applyOrder(photos, nameSortOrder(photos));
    } else {
        m_sorted = false;
        // One key per record, in list order. dateSortOrder turns the keys into the new order,
        // oldest or newest first.
        std::vector<std::int32_t> keys;
        for (int i = 0; i < photos.count(); ++i)
            keys.push_back(dateSortKey(*photos.record(i)));
        applyOrder(photos, dateSortOrder(keys, newestFirst));
    }
    m_form.lbImages->viewport()->update();
}

// Does nothing with no current row, or with a row past the end of the album.
void PhotoSelection::lbImagesDblClick()
{
    const QModelIndex current = m_form.lbImages->currentIndex();
    if (!current.isValid() || current.row() >= m_form.Photos->count())
        return;
    ui::openUrl(QUrl::fromLocalFile(m_form.Photos->record(current.row())->SourcePath));
}

// The two remove entries are enabled only while the album holds a photo. The menu opens below the
// button's bottom-left corner.
void PhotoSelection::btnOptionsClick()
{
    const bool any = m_form.Photos->count() > 0;
    RemoveAllPhotosfromPhotoAlbum1->setEnabled(any);
    RemoveSelectedPhotosfromPhotoAlbum1->setEnabled(any);
    PopupOptions->popup(m_form.btnOptions->mapToGlobal(m_form.btnOptions->rect().bottomLeft()));
}

void PhotoSelection::imageViewStyleClick()
{
    ViewStylePopMenu->popup(m_form.imageViewStyle->mapToGlobal(m_form.imageViewStyle->rect().bottomLeft()));
}

void PhotoSelection::Thumnails1Click()
{
    if (auto *list = qobject_cast<ShellFileList *>(m_form.fileList))
        list->setViewStyle(ShellFileList::ViewStyle::Thumbnails);
}

void PhotoSelection::Report1Click()
{
    if (auto *list = qobject_cast<ShellFileList *>(m_form.fileList))
        list->setViewStyle(ShellFileList::ViewStyle::Details);
}

} // namespace albumui
