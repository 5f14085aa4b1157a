#pragma once

#include <QString>
#include <QWidget>

class QFileSystemModel;
class QLabel;
class QLineEdit;
class QModelIndex;
class QPushButton;
class QTreeView;
namespace document {
struct ProgramFiles;
struct SettingsMirrors;
}

namespace albumui {

// Step 3 of the main window (the page tsThree): the output-folder tree
// DirectoryListBoxStep4 sets OutputFolder to the folder it has selected,
// follows renames of it, and "Create Directory" makes a new folder in it.
// Under the tree: the two background pictures of the album's pages.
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

    // Browses the tree to folder (an album's output folder as read); a folder
    // that is not there opens the program's Projects folder instead.
    void outputFolderRead(const QString &folder);
    void browseTree(const QString &folder);
    // Lets the tree follow the page control's height.
    void fitHeight(int height);

signals:
    void helpRequested(const QString &topic);

private:
    void buildControls();
    void connectTree();
    QFileSystemModel *model() const;
    QString selectedFolder() const;
    void showDestination(const QString &folder);

    const document::ProgramFiles &m_files;
    document::SettingsMirrors &m_mirrors;
};

// The name Create Directory gives a new folder in base: "NewFolder", else
// "NewFolder(n)" for the first n from 2 that is free; after 100 tries the
// last name is taken untested.
QString newFolderName(const QString &base);

} // namespace albumui
