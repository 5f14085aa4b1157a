/*
 * Builds the photo-selection page as a widget of its own. A header panel holds labels, the
 * view-style label and the options button, over three columns: the folder tree, a ShellFileList on
 * a PhotoFileModel, and the album list on the given PhotoList. Choosing a folder lists it, ticks
 * live in m_checks, and the menus add listed or ticked files after a size check, or remove, sort
 * and highlight album rows. After a name sort (m_sorted) new records go to their name position.
 * PhotosAdded follows the album through its model signals.
 */
#include "album/ui/selectphotospage.h"

#include "album/document/photolist.h"
#include "album/document/programvalues.h"
#include "album/document/thumbcache.h"
#include "album/ui/albumorder.h"
#include "album/ui/photofilemodel.h"
#include "album/ui/shellfilelist.h"
#include "album/ui/thumbnailloader.h"
#include "album/ui/treefollow.h"
#include "album/ui/pagewidgets.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFrame>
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

namespace albumui {

namespace {

const QString NothingChecked = QStringLiteral("No photo(s) are checked!");
const QString AlreadyInAlbum = QStringLiteral("The checked photo(s) are already in the photo album!");
const QString NothingSelected = QStringLiteral("No photos are selected!");
const QString RemoveAllQuestion = QStringLiteral(
    "All photos will be removed from the photo album.\n\r"
    "If you created captions and/or descriptions they will also be removed - continue? ");

// Gives each action an object name besides its caption, and returns it for connecting or keeping.
QAction *item(QMenu *menu, const char *name, const QString &caption)
{
    QAction *action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    return action;
}

// Readable means a directory the process may both read and enter. showFolder lists the folder
// anyway and only warns.
bool folderReadable(const QString &folder)
{
    const QFileInfo info(folder);
    return info.isDir() && info.isReadable() && info.isExecutable();
}

} // namespace

// The controls must exist before they are connected, and the menus come last because buildMenus
// hooks the album list's context menu.
SelectPhotosPage::SelectPhotosPage(ProgramValues &values, PhotoList &photos, QWidget *parent)
    : QWidget(parent), m_values(values), m_photos(photos), m_thumbnails(new ThumbnailLoader(this)),
      m_model(new PhotoFileModel(m_checks, *m_thumbnails, this))
{
    setObjectName(QStringLiteral("tsOne"));
    buildControls();
    connectControls();
    buildMenus();
}

SelectPhotosPage::~SelectPhotosPage() = default;

// Places the header controls at fixed positions for a page 777 pixels wide. fitColumns later moves
// them and sizes the three columns to the page.
void SelectPhotosPage::buildControls()
{
    Panel5 = named(new QFrame(this), "Panel5");
    Panel5->setGeometry(0, 0, 777, 28);
    Panel5->setFrameShape(QFrame::StyledPanel);
    lblDirectoryTree = label(Panel5, "lblDirectoryTree", QStringLiteral("Directory Tree"), 11, 6);
    lblPhotographs = label(Panel5, "lblPhotographs", QStringLiteral("Photos "), 300, 6);
    lblCatalog = label(Panel5, "lblCatalog", QStringLiteral("Photo Album"), 575, 6);
    imageViewStyle = named(new QLabel(Panel5), "imageViewStyle");
    imageViewStyle->setGeometry(430, 3, 22, 22);
    imageViewStyle->setFrameShape(QFrame::Panel);
    imageViewStyle->setPixmap(style()->standardIcon(QStyle::SP_FileDialogContentsView).pixmap(16, 16));
    imageViewStyle->setAlignment(Qt::AlignCenter);
    imageViewStyle->setToolTip(QStringLiteral("View style"));
    btnOptions = named(new QPushButton(QStringLiteral("Options.."), Panel5), "btnOptions");
    btnOptions->setGeometry(490, 2, 70, 24);

    Panel1 = named(new QFrame(this), "Panel1");
    Panel2 = named(new QFrame(this), "Panel2");
    Panel3 = named(new QFrame(this), "Panel3");
    for (QFrame *panel : {Panel1, Panel2, Panel3})
        panel->setFrameShape(QFrame::StyledPanel);

    dirTree = folderTree(Panel1, "dirTree");
    fileList = new ShellFileList(Panel2);
    fileList->setPhotoModel(m_model);

    lbImages = named(new QListView(Panel3), "lbImages");
    // The album list views the PhotoList directly; several rows can be selected at once and none
    // can be edited.
    lbImages->setModel(&m_photos);
    lbImages->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lbImages->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QFont listFont(QStringLiteral("Arial"));
    listFont.setPixelSize(12);
    listFont.setBold(true);
    lbImages->setFont(listFont);
}

// The tree's model is made writable so a folder can be renamed in place with the edit key or a
// click on the selected item. Renames then reach dirTreeEdited. The cast skips this when the tree
// has another model.
void SelectPhotosPage::connectControls()
{
    connect(fileList, &ShellFileList::fileExecuted, this,
            ui::guarded([](const QString &path) { ui::openUrl(QUrl::fromLocalFile(path)); }));
    keepCurrentFolderInView(dirTree);
    if (auto *tree = qobject_cast<QFileSystemModel *>(dirTree->model())) {
        tree->setReadOnly(false);
        dirTree->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
        connect(tree, &QFileSystemModel::fileRenamed, this,
                ui::guarded([this](const QString &parent, const QString &oldName, const QString &newName) {
                    dirTreeEdited(parent, oldName, newName);
                }));
    }
    // Each new current folder in the tree is listed; an invalid index does nothing.
    connect(dirTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            ui::guarded([this](const QModelIndex &current, const QModelIndex &) {
                const auto *tree = qobject_cast<QFileSystemModel *>(dirTree->model());
                if (tree && current.isValid())
                    showFolder(tree->filePath(current));
            }));
    connect(lbImages, &QAbstractItemView::doubleClicked, this, ui::guarded([this] { lbImagesDblClick(); }));
    connect(btnOptions, &QPushButton::clicked, this, ui::guarded([this] { btnOptionsClick(); }));
    // imageViewStyle is a label, so its clicks are caught by eventFilter.
    imageViewStyle->installEventFilter(this);
    // One handler, shared by row inserts, removals and resets, keeps PhotosAdded true exactly when
    // the album has a photo, however the list changes.
    const auto photosChanged = ui::guarded([this] { m_values.PhotosAdded = m_photos.count() > 0; });
    connect(&m_photos, &QAbstractItemModel::rowsInserted, this, photosChanged);
    connect(&m_photos, &QAbstractItemModel::rowsRemoved, this, photosChanged);
    connect(&m_photos, &QAbstractItemModel::modelReset, this, photosChanged);
}

QString SelectPhotosPage::treeFolder() const
{
    return selectedFolder(dirTree);
}

void SelectPhotosPage::browseTree(const QString &folder)
{
    browseTo(dirTree, folder);
}

// Example with width 980, height 600 and a 28-pixel header: c = 320, and the columns are 542 high
// from y 30. The tree column is 300 wide at x 1 and the album column 200 wide at x 760. The file
// column fills x 305 to 756 (451 wide). The album column is placed first because the file column's
// width is taken from its x.
void SelectPhotosPage::fitColumns(int width, int height)
{
    const int c = (width - 20) / 3;
    const int columnHeight = height - Panel5->height() - 30;
    const int top = Panel5->height() + 2;
    Panel1->setGeometry(1, top, qMin(c + 30, 300), columnHeight);
    const int w3 = qMin(c, 200);
    Panel3->setGeometry(width - 20 - w3, top, w3, columnHeight);
    const int left2 = Panel1->x() + Panel1->width() + 4;
    Panel2->setGeometry(left2, top, Panel3->x() - (Panel1->x() + Panel1->width()) - 8, columnHeight);
    Panel5->setGeometry(0, 0, width - 16, Panel5->height());
    // Each column's direct child widget fills it, inset 2 pixels on every side.
    for (QFrame *panel : {Panel1, Panel2, Panel3}) {
        if (QWidget *child = panel->findChild<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            child->setGeometry(panel->rect().adjusted(2, 2, -2, -2));
    }
    // The labels sit 10 pixels into their columns. The options button starts 75 pixels left of the
    // file column's right edge, and the view-style label sits 60 pixels left of the button.
    lblPhotographs->move(Panel2->x() + 10, lblPhotographs->y());
    lblCatalog->move(Panel3->x() + 10, lblCatalog->y());
    lblDirectoryTree->move(Panel1->x() + 10, lblDirectoryTree->y());
    btnOptions->move(Panel2->x() + Panel2->width() - 75, btnOptions->y());
    imageViewStyle->move(btnOptions->x() - 60, imageViewStyle->y());
}

// Builds the options, album and view-style menus on this page. The two remove actions of the
// options menu stay in members so btnOptionsClick can enable them.
void SelectPhotosPage::buildMenus()
{
    PopupOptions = new QMenu(this);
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

    PopupMenuAlbum = new QMenu(this);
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
    // Context-menu positions arrive in viewport coordinates, hence the mapping through the
    // viewport.
    lbImages->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lbImages, &QWidget::customContextMenuRequested, this,
            ui::guarded([this](const QPoint &at) { PopupMenuAlbum->popup(lbImages->viewport()->mapToGlobal(at)); }));

    ViewStylePopMenu = new QMenu(this);
    ViewStylePopMenu->setObjectName(QStringLiteral("ViewStylePopMenu"));
    connect(item(ViewStylePopMenu, "Thumnails1", QStringLiteral("&Thumbnails View")), &QAction::triggered, this,
            ui::guarded([this] { Thumnails1Click(); }));
    connect(item(ViewStylePopMenu, "Report1", QStringLiteral("&Details View")), &QAction::triggered, this,
            ui::guarded([this] { Report1Click(); }));
}

// A left press on imageViewStyle opens the view-style menu and is consumed; anything else goes on
// to QWidget's filter.
bool SelectPhotosPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == imageViewStyle && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        ui::guard([this] { imageViewStyleClick(); });
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void SelectPhotosPage::showFolder(const QString &folder)
{
    // cleanPath removes "." and ".." parts and any trailing slash, so m_folder compares cleanly in
    // dirTreeEdited's prefix test.
    m_folder = QDir::cleanPath(folder);
    fileList->showFolder(m_folder);
    if (!folderReadable(m_folder))
        ui::showWarning(QStringLiteral("The folder \"%1\" cannot be read.").arg(QDir::toNativeSeparators(m_folder)));
}

// Runs after an in-place folder rename. The ticks move to the new path, and the list relists when
// it shows the renamed folder or one beneath it.
void SelectPhotosPage::dirTreeEdited(const QString &parent, const QString &oldName, const QString &newName)
{
    // A root parent such as "/" already ends in '/'. Example: with parent "/home/a", renaming
    // "Trip" to "Trip2" while "/home/a/Trip/Day1" is shown gives "/home/a/Trip2/Day1". The '/' in
    // the prefix test keeps "/home/a/Trips" out.
    const QString base = parent.endsWith(QLatin1Char('/')) ? parent : parent + QLatin1Char('/');
    const QString oldPath = base + oldName;
    const QString newPath = base + newName;
    m_checks.folderRenamed(oldPath, newPath);
    // The list follows when it shows the renamed folder or one inside it.
    if (m_folder == oldPath || m_folder.startsWith(oldPath + QLatin1Char('/')))
        showFolder(newPath + m_folder.mid(oldPath.size()));
}

// Returns the folder's photo names, hidden and system files too, in the list's own listsBefore
// order.
QStringList SelectPhotosPage::listedFiles() const
{
    // Listed from the disk rather than from the model, which fills in the background.
    QStringList names = QDir(m_folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    names.erase(std::remove_if(names.begin(), names.end(), [](const QString &n) { return !isPhotoFileName(n); }),
                names.end());
    std::sort(names.begin(), names.end(), PhotoFileModel::listsBefore);
    return names;
}

// Beeps only for a size refusal and only when asked; a file that cannot be opened is refused
// silently.
PhotoFileCheck SelectPhotosPage::AcceptPhotoFile(const QString &path, bool beep)
{
    const PhotoFileCheck check = checkPhotoFile(path, m_values);
    if (check.refusedBySize && beep)
        ui::beep();
    return check;
}

// Ticks or unticks every listed file not hidden on disk, and does nothing when no folder is shown.
// ticksChanged then redraws once, since setData was bypassed.
void SelectPhotosPage::SetCheckStateAll(bool ticked)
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

// The album's text is the bare file name, so the match ignores both folder and letter case.
bool SelectPhotosPage::inAlbum(const QString &name) const
{
    const PhotoList &photos = m_photos;
    for (int i = 0; i < photos.count(); ++i)
        if (QString::compare(photos.text(i), name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Shared start of both add commands; photosAdding is emitted even when no file ends up added.
void SelectPhotosPage::prepareAdd()
{
    lbImages->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    emit photosAdding();
    m_values.RenderNeeded = true;
    if (!m_folder.isEmpty())
        QDir::setCurrent(m_folder);
}

// After a name sort the record goes to its name position. A position before the last one clears
// the temp thumbnails: with three photos, an insert at 1 clears them and one at 3 does not.
void SelectPhotosPage::addToAlbum(const QString &name, const QString &path, const PhotoFileCheck &check)
{
    m_values.AlbumModified = true;
    auto record = PhotoList::makeRecord(path);
    record->FileSize = check.size;
    record->FileDate = check.date;
    PhotoList &photos = m_photos;
    if (!m_sorted) {
        photos.append(name, std::move(record));
        return;
    }
    const int at = sortedInsertPosition(photos, name);
    photos.insert(at, name, std::move(record));
    // The editor's thumbnail cache is keyed by position: an entry placed
    // before the end shifts every later one.
    if (at < photos.count() - 1)
        DeleteTempFiles(m_values.ProgramFolder);
}

void SelectPhotosPage::albumChanged()
{
    m_values.PhotosAdded = m_photos.count() > 0;
}

// Adds the whole shown folder. The list is selected and every visible file ticked first. Then each
// listed file that is neither in the album nor refused by size is added in listing order,
// silently.
void SelectPhotosPage::CopyAllPhotostoPhotoAlbum1Click()
{
    if (m_folder.isEmpty())
        return;
    fileList->selectAll();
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

void SelectPhotosPage::CopyAllSelectedPhotostoPhotoAlbum1Click()
{
    prepareAdd();
    bool any = false;
    bool added = false;
    // Ticked paths may come from several folders. Each one already in the album by name, or
    // refused by size, beeps.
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
    // No tick at all gives NothingChecked; ticks with nothing added give AlreadyInAlbum.
    if (!added)
        ui::showWarning(any ? AlreadyInAlbum : NothingChecked);
    albumChanged();
}

// RemoveThumbnail gets each removed row together with the count from before its removal.
void SelectPhotosPage::RemoveSelectedPhotos1Click()
{
    PhotoList &photos = m_photos;
    const QModelIndexList selected = lbImages->selectionModel()->selectedRows();
    std::vector<int> rows;
    for (const QModelIndex &index : selected)
        rows.push_back(index.row());
    // Descending order keeps the remaining indices valid: rows 2, 0 and 5 are removed as 5, 2, 0.
    std::sort(rows.begin(), rows.end(), std::greater<>());
    bool removed = false;
    for (int i : rows) {
        m_values.AlbumModified = true;
        const int count = photos.count();
        photos.removeAt(i);
        RemoveThumbnail(m_values.ProgramFolder, i, count);
        removed = true;
    }
    if (!removed)
        ui::showWarning(NothingSelected);
    albumChanged();
}

void SelectPhotosPage::RemoveALLPhotos1Click()
{
    // The question is asked only when the album has photos to lose.
    if (m_photos.count() > 0 && !ui::askYesNo(ui::BoxKind::Warning, RemoveAllQuestion))
        return;
    m_values.AlbumModified = true;
    m_photos.clear();
    DeleteTempFiles(m_values.ProgramFolder);
    m_values.PhotosAdded = false;
}

// Replaces the album selection with exactly the photos whose SourcePath no longer names a file.
void SelectPhotosPage::HighlightImagesthatnolongerexist1Click()
{
    const PhotoList &photos = m_photos;
    QItemSelectionModel *selection = lbImages->selectionModel();
    for (int i = 0; i < photos.count(); ++i) {
        const bool missing = !QFileInfo(photos.record(i)->SourcePath).isFile();
        selection->select(photos.index(i), missing ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
    }
    albumChanged();
}

// Temp thumbnails are deleted first, as they are kept by position. A name sort turns on sorted
// inserts for later adds and a date sort turns them off. dateSortOrder orders the per-record
// dateSortKey values oldest or newest first.
void SelectPhotosPage::SortAlbum(bool byName, bool newestFirst)
{
    PhotoList &photos = m_photos;
    DeleteTempFiles(m_values.ProgramFolder);
    if (byName) {
        m_sorted = true;
        applyOrder(photos, nameSortOrder(photos));
    } else {
        m_sorted = false;
        std::vector<std::int32_t> keys;
        for (int i = 0; i < photos.count(); ++i)
            keys.push_back(dateSortKey(*photos.record(i)));
        applyOrder(photos, dateSortOrder(keys, newestFirst));
    }
    lbImages->viewport()->update();
}

// Opens the current row's source file; an invalid index or a row past the album's end does
// nothing.
void SelectPhotosPage::lbImagesDblClick()
{
    const QModelIndex current = lbImages->currentIndex();
    if (!current.isValid() || current.row() >= m_photos.count())
        return;
    ui::openUrl(QUrl::fromLocalFile(m_photos.record(current.row())->SourcePath));
}

// The remove entries are enabled only while the album holds photos, and the menu drops from the
// button's bottom-left corner.
void SelectPhotosPage::btnOptionsClick()
{
    const bool any = m_photos.count() > 0;
    RemoveAllPhotosfromPhotoAlbum1->setEnabled(any);
    RemoveSelectedPhotosfromPhotoAlbum1->setEnabled(any);
    PopupOptions->popup(btnOptions->mapToGlobal(btnOptions->rect().bottomLeft()));
}

void SelectPhotosPage::imageViewStyleClick()
{
    ViewStylePopMenu->popup(imageViewStyle->mapToGlobal(imageViewStyle->rect().bottomLeft()));
}

void SelectPhotosPage::Thumnails1Click()
{
    fileList->setViewStyle(ShellFileList::ViewStyle::Thumbnails);
}

void SelectPhotosPage::Report1Click()
{
    fileList->setViewStyle(ShellFileList::ViewStyle::Details);
}

} // namespace albumui
