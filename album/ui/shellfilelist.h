#pragma once

#include <QListView>

class QTreeView;

namespace albumui {

class PhotoFileModel;

// The file list of step 1: the picture files of one folder as 100 x 100
// thumbnails with their names under them and a check box each, or, in the
// details view, one row per file with the file columns. Both views share one
// model and one selection.
class ShellFileList : public QListView
{
    Q_OBJECT

public:
    enum class ViewStyle { Thumbnails, Details };

    explicit ShellFileList(QWidget *parent = nullptr);

    void setPhotoModel(PhotoFileModel *model);
    PhotoFileModel *photoModel() const { return m_model; }
    // Shows folder's files in both views.
    void showFolder(const QString &folder);

    void setViewStyle(ViewStyle style);
    ViewStyle viewStyle() const { return m_style; }
    QTreeView *detailsView() const { return m_details; }

signals:
    // An entry was opened with a double click or Enter.
    void fileExecuted(const QString &path);

protected:
    void resizeEvent(QResizeEvent *event) override;
    // Page Up and Page Down move by as many thumbnails as the list shows at once.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

private:
    void execute(const QModelIndex &index);

    PhotoFileModel *m_model = nullptr;
    QTreeView *m_details;
    ViewStyle m_style = ViewStyle::Thumbnails;
};

} // namespace albumui
