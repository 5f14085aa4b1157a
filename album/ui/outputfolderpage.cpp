#include "album/ui/outputfolderpage.h"

#include "album/document/naming.h"
#include "album/document/programvalues.h"
#include "album/generate/outputfolder/outputrecord.h"
#include "album/ui/pagewidgets.h"
#include "album/ui/treefollow.h"
#include "platform/fileio/folderidentity.h"
#include "platform/ui/guard.h"
#include "platform/ui/dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFileSystemWatcher>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QTreeView>

using namespace document;

namespace albumui {

namespace {

QString joined(const QString &base, const QString &name)
{
    return withSlash(base) + name;
}

// Counts one more for as long as it lives.
struct Counting
{
    explicit Counting(int &count) : count(count) { ++count; }
    ~Counting() { --count; }
    int &count;
};

// The output-folder tree: tells whether its current row moves by the user's own hand (a click,
// a drag or a key) or by itself, as when the folder on it vanishes and the tree moves on.
class OutputFolderTree : public QTreeView
{
public:
    using QTreeView::QTreeView;

    bool userActing() const { return m_acting > 0; }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        const Counting acting(m_acting);
        QTreeView::mousePressEvent(event);
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        const Counting acting(m_acting);
        QTreeView::mouseMoveEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        const Counting acting(m_acting);
        QTreeView::mouseReleaseEvent(event);
    }
    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        const Counting acting(m_acting);
        QTreeView::mouseDoubleClickEvent(event);
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        const Counting acting(m_acting);
        QTreeView::keyPressEvent(event);
    }

private:
    int m_acting = 0;
};

bool userActing(const QTreeView *tree)
{
    return static_cast<const OutputFolderTree *>(tree)->userActing();
}

} // namespace

QString newFolderName(const QString &base)
{
    QString name = QStringLiteral("NewFolder");
    int renamings = 0;
    for (int n = 2; QFileInfo::exists(joined(base, name)) && renamings < 100; ++n, ++renamings)
        name = QStringLiteral("NewFolder(%1)").arg(n);
    return name;
}

OutputFolderPage::OutputFolderPage(const ProgramFiles &files, SettingsMirrors &mirrors, QWidget *parent)
    : QWidget(parent), m_files(files), m_mirrors(mirrors)
{
    setObjectName(QStringLiteral("tsThree"));
    buildControls();
    connectTree();
    connect(btnMakeDirectory, &QPushButton::clicked, this, ui::guarded([this] { btnMakeDirectoryClick(); }));
    connect(SpeedButton1, &QPushButton::clicked, this, ui::guarded([this] { SpeedButton1Click(); }));
}

void OutputFolderPage::buildControls()
{
    DirectoryListBoxStep4 = folderTree(new OutputFolderTree(this), "DirectoryListBoxStep4");
    DirectoryListBoxStep4->setGeometry(16, 48, 601, 153);

    Label11 = label(this, "Label11", QStringLiteral("Index page background"), 10, 0);
    edIndexPageBgFileName = named(new QLineEdit(this), "edIndexPageBgFileName");
    edIndexPageBgFileName->setGeometry(160, 0, 330, 22);
    btnThumbBgImageBrowse = named(new QPushButton(QStringLiteral("Select.."), this), "btnThumbBgImageBrowse");
    btnThumbBgImageBrowse->setGeometry(500, 0, 70, 24);
    Label12 = label(this, "Label12", QStringLiteral("(optional) tiled picture behind the index pages"), 160, 0);
    Label5 = label(this, "Label5", QStringLiteral("Photo page background"), 10, 0);
    edPhotoTileBgFileName = named(new QLineEdit(this), "edPhotoTileBgFileName");
    edPhotoTileBgFileName->setGeometry(160, 0, 330, 22);
    btnBgImageBrowse = named(new QPushButton(QStringLiteral("Select.."), this), "btnBgImageBrowse");
    btnBgImageBrowse->setGeometry(500, 0, 70, 24);
    Label10 = label(this, "Label10", QStringLiteral("(optional) tiled picture behind the photo pages"), 160, 0);
    Label3 = named(new QLabel(QStringLiteral("Select a Folder for your Photo Album"), this), "Label3");
    QFont title(QStringLiteral("Arial"));
    title.setPixelSize(16);
    title.setBold(true);
    Label3->setFont(title);
    Label3->move(20, 4);
    Label3->adjustSize();

    lblOutputDestination = named(new QLabel(this), "lblOutputDestination");
    QFont small(QStringLiteral("Arial"));
    small.setPixelSize(13);
    lblOutputDestination->setFont(small);
    // White text needs the window colour behind it to be read on a light page.
    QPalette white = lblOutputDestination->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    white.setColor(QPalette::Window, QColor(0x81, 0xA0, 0xE0));
    lblOutputDestination->setPalette(white);
    lblOutputDestination->setAutoFillBackground(true);
    lblOutputDestination->setIndent(4);
    lblOutputDestination->setGeometry(16, 29, 601, 17);

    btnMakeDirectory = named(new QPushButton(QStringLiteral("Create Directory"), this), "btnMakeDirectory");
    btnMakeDirectory->setGeometry(432, 7, 110, 22);
    SpeedButton1 = named(new QPushButton(QStringLiteral("?"), this), "SpeedButton1");
    SpeedButton1->setToolTip(QStringLiteral("Help"));
    SpeedButton1->setGeometry(584, 8, 24, 22);

    setEditColor(edIndexPageBgFileName);
    setEditColor(edPhotoTileBgFileName);
}

void OutputFolderPage::connectTree()
{
    QTreeView *tree = DirectoryListBoxStep4;
    tree->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    if (QFileSystemModel *files = model()) {
        files->setReadOnly(false);
        connect(files, &QFileSystemModel::fileRenamed, this,
                ui::guarded([this](const QString &parent, const QString &oldName, const QString &newName) {
                    DirectoryListBoxStep4Edited(parent, oldName, newName);
                }));
    }
    keepCurrentFolderInView(tree);
    connect(tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            ui::guarded([this](const QModelIndex &current, const QModelIndex &) {
                DirectoryListBoxStep4FocusChanged(current);
                // Create Directory makes its folder in the current one.
                btnMakeDirectory->setEnabled(DirectoryListBoxStep4->currentIndex().isValid());
            }));
    // A folder deleted or renamed elsewhere: the page says so, whether or not the tree showed it.
    if (QFileSystemModel *files = model()) {
        connect(files, &QAbstractItemModel::rowsRemoved, this, [this] { followLater(); });
        connect(files, &QAbstractItemModel::rowsInserted, this, [this] { followLater(); });
    }
    m_folderWatch = new QFileSystemWatcher(this);
    connect(m_folderWatch, &QFileSystemWatcher::directoryChanged, this, [this] { followLater(); });
}

void OutputFolderPage::fitHeight(int height)
{
    QTreeView *tree = DirectoryListBoxStep4;
    tree->resize(tree->width(), qMax(40, height - 157));
    const int b = tree->y() + tree->height();
    Label11->move(Label11->x(), b + 10);
    edIndexPageBgFileName->move(edIndexPageBgFileName->x(), b + 6);
    btnThumbBgImageBrowse->move(btnThumbBgImageBrowse->x(), b + 5);
    Label12->move(Label12->x(), b + 29);
    Label5->move(Label5->x(), b + 58);
    edPhotoTileBgFileName->move(edPhotoTileBgFileName->x(), b + 54);
    btnBgImageBrowse->move(btnBgImageBrowse->x(), b + 53);
    Label10->move(Label10->x(), b + 79);
}

void OutputFolderPage::browseTree(const QString &folder)
{
    const Counting choosing(m_choosing);
    browseTo(DirectoryListBoxStep4, folder);
    // Also when the tree already stood on it: the folder is chosen as it is now.
    if (QFileInfo(folder).isDir())
        choose(QDir::cleanPath(folder));
}

void OutputFolderPage::outputFolderRead(const QString &folder)
{
    if (QFileInfo(folder).isDir()) {
        browseTree(folder);
        return;
    }
    // The album keeps the folder it names: another folder taken in its place would take its
    // files, and GENERATE over another album's pages. The page says that it is gone, and no row
    // of the tree stands for it.
    const Counting choosing(m_choosing);
    m_mirrors.OutputFolder = withSlash(QDir::cleanPath(folder));
    m_mirrors.ChosenOutputFolder = m_mirrors.OutputFolder;
    m_mirrors.ChosenOutputIdentity = {};
    followOutputFolder();
}

QFileSystemModel *OutputFolderPage::model() const
{
    return qobject_cast<QFileSystemModel *>(DirectoryListBoxStep4->model());
}

QString OutputFolderPage::selectedFolder() const
{
    return albumui::selectedFolder(DirectoryListBoxStep4);
}

void OutputFolderPage::choose(const QString &folder)
{
    SettingsMirrors &v = m_mirrors;
    v.OutputFolder = withSlash(folder);
    v.ChosenOutputFolder = v.OutputFolder;
    v.ChosenOutputIdentity = fileio::folderIdentity(folder);
    showDestination();
    watchOutputFolder();
}

OutputFolderPage::Destination OutputFolderPage::destination() const
{
    return outputfolder::outputFolderState(m_mirrors);
}

void OutputFolderPage::showDestination()
{
    const QString path = QDir::toNativeSeparators(QDir::cleanPath(m_mirrors.OutputFolder));
    switch (destination()) {
    case Destination::Chosen: lblOutputDestination->setText(path); break;
    case Destination::Gone:
        lblOutputDestination->setText(path + QStringLiteral("  -  this folder no longer exists"));
        break;
    case Destination::Replaced:
        lblOutputDestination->setText(path + QStringLiteral("  -  no longer the folder you chose"));
        break;
    }
}

void OutputFolderPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    ui::guard([this] { followOutputFolder(); });
}

void OutputFolderPage::followLater()
{
    if (m_followQueued)
        return;
    m_followQueued = true;
    QTimer::singleShot(0, this, ui::guarded([this] {
                           m_followQueued = false;
                           followOutputFolder();
                       }));
}

void OutputFolderPage::followOutputFolder()
{
    showDestination();
    watchOutputFolder();
    QTreeView *tree = DirectoryListBoxStep4;
    const QString folder = QDir::cleanPath(m_mirrors.OutputFolder);
    const bool chosen = destination() == Destination::Chosen;
    if (!model() || (chosen && QDir::cleanPath(selectedFolder()) == folder)
        || (!chosen && !tree->currentIndex().isValid()))
        return;
    // A row of the same path that is now another folder (a link pointed elsewhere, a folder put in
    // the place of the chosen one) does not stand for the chosen folder either.
    const QModelIndex index = chosen ? model()->index(folder) : QModelIndex();
    m_following = true;
    const auto done = qScopeGuard([this] { m_following = false; });
    if (index.isValid()) {
        tree->setCurrentIndex(index);
        tree->scrollTo(index);
    } else {
        // No row stands for a folder that is gone: the neighbour the tree moved to was not chosen.
        tree->selectionModel()->clear();
    }
}

void OutputFolderPage::watchOutputFolder()
{
    // The folders on the way to the output folder: a rename, a deletion or a link pointed
    // elsewhere in any of them changes what the path names, though the tree may show none of them.
    QStringList wanted;
    QString path = QDir::cleanPath(m_mirrors.OutputFolder);
    for (int depth = 0; depth < 64 && !path.isEmpty(); ++depth) {
        if (QFileInfo(path).isDir())
            wanted << path;
        const QString parent = QFileInfo(path).path();
        if (parent == path)
            break;
        path = parent;
    }
    const QStringList watched = m_folderWatch->directories();
    if (watched == wanted)
        return;
    if (!watched.isEmpty())
        m_folderWatch->removePaths(watched);
    if (!wanted.isEmpty())
        m_folderWatch->addPaths(wanted);
}

void OutputFolderPage::DirectoryListBoxStep4FocusChanged(const QModelIndex &current)
{
    if (m_following || !model() || !current.isValid())
        return;
    if (!m_choosing && !userActing(DirectoryListBoxStep4)) {
        followLater();
        return;
    }
    const QString folder = model()->filePath(current);
    // Anything that is not a folder on disk keeps the output folder where it
    // was: emptying the output folder must never reach a root by accident.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    choose(folder);
}

void OutputFolderPage::DirectoryListBoxStep4Edited(const QString &parent, const QString &oldName,
                                                   const QString &newName)
{
    // The renamed folder may be the output folder or one of its parents.
    const QString oldPath = joined(parent, oldName) + QLatin1Char('/');
    const QString newPath = joined(parent, newName) + QLatin1Char('/');
    if (m_mirrors.OutputFolder.startsWith(oldPath)) {
        // What the program keeps about the output folder (the files generations wrote there, what
        // its photos were made from) goes with it, by the names its records are kept under.
        const QString rest = m_mirrors.OutputFolder.mid(oldPath.size());
        const QString base = withSlash(QFileInfo(parent).canonicalFilePath());
        QString error;
        const QString before = QDir::cleanPath(base + oldName + QLatin1Char('/') + rest);
        if (!outputfolder::outputrecord::followRename(m_files.ProgramFolder, before,
                                                      base + newName + QLatin1Char('/') + rest, &error))
            ui::showWarning(QStringLiteral("The output folder was renamed, but %1: emptying it will leave the files "
                                           "earlier generations wrote there in place.")
                                .arg(error));
    }
    for (QString *path : {&m_mirrors.OutputFolder, &m_mirrors.ChosenOutputFolder}) {
        if (path->startsWith(oldPath))
            *path = newPath + path->mid(oldPath.size());
    }
    showDestination();
    watchOutputFolder();
}

void OutputFolderPage::btnMakeDirectoryClick()
{
    QTreeView *tree = DirectoryListBoxStep4;
    const QModelIndex focused = tree->currentIndex();
    const QString base = selectedFolder();
    if (!model() || !focused.isValid() || !QFileInfo(base).isDir())
        return;
    const QString name = newFolderName(base);
    const QModelIndex created = model()->mkdir(focused, name);
    if (!created.isValid())
        return;
    tree->expand(focused);
    {
        const Counting choosing(m_choosing);
        tree->setCurrentIndex(created);
    }
    tree->scrollTo(created);
    tree->edit(created);
    choose(joined(base, name));
}

void OutputFolderPage::SpeedButton1Click()
{
    emit helpRequested(QStringLiteral("Output_Folder"));
}

} // namespace albumui
