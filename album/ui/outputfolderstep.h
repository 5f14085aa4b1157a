#pragma once

#include <QObject>
#include <QString>

class QFileSystemModel;
class QLabel;
class QModelIndex;
class QPushButton;
namespace albumui {

class TfrmMain;

// Step 3 of the main window: the output-folder tree DirectoryListBoxStep4
// sets OutputFolder to the folder it has selected, follows renames of it, and
// "Create Directory" makes a new folder in it.
class OutputFolderStep : public QObject
{
    Q_OBJECT

public:
    explicit OutputFolderStep(TfrmMain &form);

    void DirectoryListBoxStep4FocusChanged(const QModelIndex &current);
    // A folder in the tree was renamed in place (parent, old and new name).
    void DirectoryListBoxStep4Edited(const QString &parent, const QString &oldName, const QString &newName);
    void btnMakeDirectoryClick();
    void SpeedButton1Click();

    QLabel *Label3, *lblOutputDestination;
    QPushButton *btnMakeDirectory, *SpeedButton1;

private:
    QFileSystemModel *model() const;
    QString selectedFolder() const;
    void showDestination(const QString &folder);

    TfrmMain &m_form;
};

// The name Create Directory gives a new folder in base: "NewFolder", else
// "NewFolder(n)" for the first n from 2 that is free; after 100 tries the
// last name is taken untested.
QString newFolderName(const QString &base);

} // namespace albumui
