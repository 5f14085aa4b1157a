/*
 * Builds step 3's controls on the main window's page tsThree and wires the folder tree
 * DirectoryListBoxStep4 to the form's OutputFolder value. When the tree's current row moves to a
 * real folder, that folder is stored with a trailing slash and shown in lblOutputDestination. An
 * in-place rename rewrites OutputFolder when the renamed folder is that folder or one of its
 * parents. Create Directory makes a fresh folder under the current row and opens its name for
 * editing. Without a QFileSystemModel on the tree, focus changes and Create Directory do nothing
 * and renames are not heard.
 */
#include "album/ui/outputfolderstep.h"

#include "album/ui/tfrmmain.h"
#include "album/ui/treefollow.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>

using namespace document;
using namespace ui;

namespace albumui {

namespace {

// Appends '/' only when it is missing, so "/a/b" and "/a/b/" both give "/a/b/"; OutputFolder is
// always stored in this slashed form.
QString withSlash(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// Joins without doubling the separator when base already ends in one, e.g. root "/" with "x" gives
// "/x", not "//x".
QString joined(const QString &base, const QString &name)
{
    return withSlash(base) + name;
}

} // namespace

// Example: with NewFolder and NewFolder(2) present, the first test renames to NewFolder(2), the
// second to NewFolder(3), and the third test finds it free. The cap counts renamings, so the loop
// stops at NewFolder(101) whether or not that exists.
QString newFolderName(const QString &base)
{
    QString name = QStringLiteral("NewFolder");
    int renamings = 0;
    for (int n = 2; QFileInfo::exists(joined(base, name)) && renamings < 100; ++n, ++renamings)
        name = QStringLiteral("NewFolder(%1)").arg(n);
    return name;
}

OutputFolderStep::OutputFolderStep(TfrmMain &form) : QObject(&form), m_form(form)
{
    setObjectName(QStringLiteral("OutputFolderStep"));
    // A label named lblOutputFolder already on the page is only hidden, not deleted, so it does
    // not show through the new controls.
    QWidget *page = form.tsThree;
    if (auto *old = page->findChild<QLabel *>(QStringLiteral("lblOutputFolder")))
        old->hide();

    Label3 = new QLabel(QStringLiteral("Select a Folder for your Photo Album"), page);
    Label3->setObjectName(QStringLiteral("Label3"));
    QFont title(QStringLiteral("Arial"));
    title.setPixelSize(16);
    title.setBold(true);
    Label3->setFont(title);
    Label3->move(20, 4);
    Label3->adjustSize();

    lblOutputDestination = new QLabel(page);
    lblOutputDestination->setObjectName(QStringLiteral("lblOutputDestination"));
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

    btnMakeDirectory = new QPushButton(QStringLiteral("Create Directory"), page);
    btnMakeDirectory->setObjectName(QStringLiteral("btnMakeDirectory"));
    btnMakeDirectory->setGeometry(432, 7, 110, 22);
    SpeedButton1 = new QPushButton(QStringLiteral("?"), page);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setToolTip(QStringLiteral("Help"));
    SpeedButton1->setGeometry(584, 8, 24, 22);

    QTreeView *tree = form.DirectoryListBoxStep4;
    tree->setGeometry(16, 48, 601, 153);
    // Renaming starts only on the edit key or a click on the already current row, so a double
    // click does not open an editor.
    tree->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    if (QFileSystemModel *files = model()) {
        // The model must be writable for in-place renames and mkdir to reach the disk; fileRenamed
        // then reports each rename so OutputFolder can follow it.
        files->setReadOnly(false);
        connect(files, &QFileSystemModel::fileRenamed, this,
                ui::guarded([this](const QString &parent, const QString &oldName, const QString &newName) {
                    DirectoryListBoxStep4Edited(parent, oldName, newName);
                }));
    }
    keepCurrentFolderInView(tree);
    // currentChanged fires for mouse and keyboard moves and also when the program sets the current
    // index, as btnMakeDirectoryClick does.
    connect(tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            ui::guarded([this](const QModelIndex &current, const QModelIndex &) {
                DirectoryListBoxStep4FocusChanged(current);
            }));
    connect(btnMakeDirectory, &QPushButton::clicked, this, ui::guarded([this] { btnMakeDirectoryClick(); }));
    connect(SpeedButton1, &QPushButton::clicked, this, ui::guarded([this] { SpeedButton1Click(); }));
}

QFileSystemModel *OutputFolderStep::model() const
{
    return qobject_cast<QFileSystemModel *>(m_form.DirectoryListBoxStep4->model());
}

QString OutputFolderStep::selectedFolder() const
{
    const QModelIndex current = m_form.DirectoryListBoxStep4->currentIndex();
    // Empty when the tree has no file-system model or no current row.
    return model() && current.isValid() ? model()->filePath(current) : QString();
}

void OutputFolderStep::showDestination(const QString &folder)
{
    // Shown with the platform's separators, e.g. backslashes on Windows, while the stored value
    // keeps '/'.
    lblOutputDestination->setText(QDir::toNativeSeparators(folder));
}

void OutputFolderStep::DirectoryListBoxStep4FocusChanged(const QModelIndex &current)
{
    if (!model() || !current.isValid())
        return;
    const QString folder = model()->filePath(current);
    // Anything that is not a folder on disk keeps the output folder where it
    // was: emptying the output folder must never reach a root by accident.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    // The label gets the path as the model gives it; OutputFolder gets the trailing slash that
    // DirectoryListBoxStep4Edited's prefix test relies on.
    showDestination(folder);
    m_form.values().OutputFolder = withSlash(folder);
}

void OutputFolderStep::DirectoryListBoxStep4Edited(const QString &parent, const QString &oldName,
                                                   const QString &newName)
{
    // The renamed folder may be the output folder or one of its parents.
    const QString oldPath = joined(parent, oldName) + QLatin1Char('/');
    QString &output = m_form.values().OutputFolder;
    // Example: parent "/a", old "b", new "c", OutputFolder "/a/b/x/": oldPath "/a/b/" matches, the
    // rest "x/" is kept, giving "/a/c/x/". The slash on oldPath keeps a sibling such as "/a/bb/"
    // from matching.
    if (output.startsWith(oldPath))
        output = joined(parent, newName) + QLatin1Char('/') + output.mid(oldPath.size());
    // The label is refreshed from the current row's path as the model now has it, not from
    // OutputFolder.
    const QString selected = selectedFolder();
    if (!selected.isEmpty())
        showDestination(selected);
}

void OutputFolderStep::btnMakeDirectoryClick()
{
    QTreeView *tree = m_form.DirectoryListBoxStep4;
    const QModelIndex focused = tree->currentIndex();
    const QString base = selectedFolder();
    // A new folder can only be made inside a current row that is a folder on disk; otherwise the
    // click does nothing.
    if (!model() || !focused.isValid() || !QFileInfo(base).isDir())
        return;
    const QString name = newFolderName(base);
    // Creates the folder on disk and returns its row; an invalid row means it failed, and then
    // nothing else changes.
    const QModelIndex created = model()->mkdir(focused, name);
    if (!created.isValid())
        return;
    // Expanding the parent makes the new row visible; making it current runs
    // DirectoryListBoxStep4FocusChanged, which sets OutputFolder to it, and the editor's rename
    // comes back through DirectoryListBoxStep4Edited.
    tree->expand(focused);
    tree->setCurrentIndex(created);
    tree->scrollTo(created);
    tree->edit(created);
    showDestination(joined(base, name));
}

void OutputFolderStep::SpeedButton1Click()
{
    // Opens the Output_Folder topic of the form's help file.
    ui::showHelp(m_form.HelpFile, QStringLiteral("Output_Folder"));
}

} // namespace albumui
