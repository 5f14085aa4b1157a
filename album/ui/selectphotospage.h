#pragma once

#include "album/ui/checkstore.h"
#include "album/ui/photofilter.h"

#include <QString>
#include <QWidget>

class QAction;
class QFrame;
class QLabel;
class QListView;
class QMenu;
class QPushButton;
class QTreeView;

namespace document {
class PhotoList;
struct MachineValues;
struct ProgramFiles;
} // namespace document

namespace albumui {

class PhotoFileModel;
class ShellFileList;
class ThumbnailLoader;

// Step 1 of the main window (the page tsOne): the folder tree dirTree drives
// the file list fileList (picture files with thumbnails and ticks), and the
// commands move photos between the file list and the album list lbImages,
// which shows the album's photo list.
class SelectPhotosPage : public QWidget
{
    Q_OBJECT

public:
    // machine: the size filter the add commands apply.
    SelectPhotosPage(const document::ProgramFiles &files, const document::MachineValues &machine,
                     document::PhotoList &photos, QWidget *parent = nullptr);
    ~SelectPhotosPage() override;

    QFrame *Panel1, *Panel2, *Panel3, *Panel5;
    QLabel *lblDirectoryTree, *lblPhotographs, *lblCatalog, *imageViewStyle;
    QPushButton *btnOptions;
    QTreeView *dirTree;
    ShellFileList *fileList;
    QListView *lbImages;

    QMenu *PopupOptions;
    QMenu *PopupMenuAlbum;
    QMenu *ViewStylePopMenu;
    QAction *RemoveAllPhotosfromPhotoAlbum1;
    QAction *RemoveSelectedPhotosfromPhotoAlbum1;

    CheckStore &checks() { return m_checks; }
    PhotoFileModel *fileModel() const { return m_model; }
    ThumbnailLoader *thumbnails() const { return m_thumbnails; }
    // The folder the file list shows.
    QString folder() const { return m_folder; }
    // Lists folder in the file list; says so when it cannot be read.
    void showFolder(const QString &folder);
    // The folder selected in the tree, and browsing the tree to a folder.
    QString treeFolder() const;
    void browseTree(const QString &folder);
    // A folder was renamed in the tree (parent, old and new name).
    void dirTreeEdited(const QString &parent, const QString &oldName, const QString &newName);
    // The album list places every entry by name (after a name sort) until a
    // date sort.
    bool sorted() const { return m_sorted; }
    // Lays the three columns out over the window's outer width; height is
    // the page control's.
    void fitColumns(int width, int height);

    // The size filter on one file; beeps on a refusal when asked.
    PhotoFileCheck AcceptPhotoFile(const QString &path, bool beep);
    void SortAlbum(bool byName, bool newestFirst);
    // Ticks or unticks every listed file that is not hidden.
    void SetCheckStateAll(bool ticked);

    void CopyAllPhotostoPhotoAlbum1Click();         // add all
    void CopyAllSelectedPhotostoPhotoAlbum1Click(); // add ticked
    void RemoveSelectedPhotos1Click();              // remove highlighted
    void RemoveALLPhotos1Click();                   // remove all
    void HighlightImagesthatnolongerexist1Click();
    void lbImagesDblClick();
    void btnOptionsClick();
    void imageViewStyleClick();
    void Thumnails1Click();
    void Report1Click();

signals:
    // Photos are about to be added: the next generation renders every photo.
    void photosAdding();
    // Photos are being added: every photo is rendered again.
    void renderNeeded();
    // The album's photos or their order changed.
    void albumModified();
    // The album was counted after a change: any when it holds a photo.
    void photosCounted(bool any);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void connectControls();
    void buildMenus();
    QStringList listedFiles() const;
    bool inAlbum(const QString &name) const;
    void addToAlbum(const QString &name, const QString &path, const PhotoFileCheck &check);
    void prepareAdd();
    void albumChanged();

    const document::ProgramFiles &m_files;
    const document::MachineValues &m_machine;
    document::PhotoList &m_photos;
    CheckStore m_checks;
    ThumbnailLoader *m_thumbnails;
    PhotoFileModel *m_model;
    QString m_folder;
    bool m_sorted = false;
};

} // namespace albumui
