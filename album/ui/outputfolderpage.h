#pragma once

#include "album/generate/outputfolder/outputfolderstate.h"

#include <QString>
#include <QWidget>

class QFileSystemModel;
class QFileSystemWatcher;
class QLabel;
class QLineEdit;
class QModelIndex;
class QPushButton;
class QTreeView;
namespace document {
struct ProgramFiles;
struct SettingsMirrors;
} // namespace document

namespace albumui {

// Step 3 of the main window (the page tsThree): the output-folder tree
// DirectoryListBoxStep4 sets OutputFolder to the folder the user selects in
// it, follows renames made in it, and "Create Directory" makes a new folder
// in it. Under the tree: the two background pictures of the album's pages.
//
// The output folder changes only by the user's own act: a click or a key in
// the tree, Create Directory, an album file or template read. The tree's
// current row also moves by itself (when the folder on it is deleted or
// renamed elsewhere, the tree moves on to a neighbour); such a move chooses
// nothing: the page keeps the folder's path and says that it is gone.
class OutputFolderPage : public QWidget
{
    Q_OBJECT

public:
    OutputFolderPage(const document::ProgramFiles &files, document::SettingsMirrors &mirrors,
                     QWidget *parent = nullptr);

    QLabel *Label3, *lblOutputDestination;
    QPushButton *btnMakeDirectory, *SpeedButton1;
    QTreeView *DirectoryListBoxStep4;
    QLabel *Label11, *Label12, *Label5, *Label10;
    QLineEdit *edIndexPageBgFileName, *edPhotoTileBgFileName;
    QPushButton *btnThumbBgImageBrowse, *btnBgImageBrowse;

    void DirectoryListBoxStep4FocusChanged(const QModelIndex &current);
    // A folder in the tree was renamed in place (parent, old and new name).
    void DirectoryListBoxStep4Edited(const QString &parent, const QString &oldName, const QString &newName);
    void btnMakeDirectoryClick();
    void SpeedButton1Click();

    // Browses the tree to folder (an album's output folder as read). A folder
    // that is not there stays the output folder all the same, and the page
    // says that it no longer exists.
    void outputFolderRead(const QString &folder);
    // Browses the tree to folder and makes it the output folder.
    void browseTree(const QString &folder);
    // Lets the tree follow the page control's height.
    void fitHeight(int height);

    // The output folder as the user chose it, gone since, or replaced by
    // another folder of the same name.
    using Destination = outputfolder::OutputFolderState;
    Destination destination() const;

signals:
    void helpRequested(const QString &topic);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildControls();
    void connectTree();
    QFileSystemModel *model() const;
    QString selectedFolder() const;
    // Makes folder the output folder, as it is now.
    void choose(const QString &folder);
    // lblOutputDestination: the output folder, and whether it is gone.
    void showDestination();
    // After the tree changed by itself: its current row back on the output
    // folder when that is still the folder chosen, else on no folder at all.
    void followLater();
    void followOutputFolder();
    // Hears of changes to the output folder's path while the page lives.
    void watchOutputFolder();

    const document::ProgramFiles &m_files;
    document::SettingsMirrors &m_mirrors;
    // The program browses the tree on the user's behalf (an album read, the start, Create Directory).
    int m_choosing = 0;
    // The page itself puts the tree's current row back.
    bool m_following = false;
    bool m_followQueued = false;
    QFileSystemWatcher *m_folderWatch = nullptr;
};

// The name Create Directory gives a new folder in base: "NewFolder", else
// "NewFolder(n)" for the first n from 2 that is free; after 100 tries the
// last name is taken untested.
QString newFolderName(const QString &base);

} // namespace albumui
