#pragma once

#include "album/document/programvalues.h"

#include <QDialog>
#include <QHash>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPainter;
class QPlainTextEdit;
class QPushButton;

namespace document {
class FileStorage;
class PhotoList;
} // namespace document

namespace albumui {

class EditorStrip;

// The size a picture of width x height takes in an editor cell: with
// s = 94 / max(width, height) held in single precision, w = width * s and
// h = height * s, each truncated. The cached picture is (w - 2) x (h - 2).
struct EditorCellFit
{
    int w = 0;
    int h = 0;
};
EditorCellFit EditorCellSize(int width, int height);

// Writes picture as a Windows bitmap of 32 bits per pixel, replacing the file
// whole; false when it could not be written.
bool SaveCacheBitmap(const QImage &picture, const QString &fileName);

// The album editor: a strip with one cell per photo and the fields of the
// photo shown (caption, web title, description, audio file, rotation). Every
// edit goes straight into the photo's record; a change of the photo shown
// first commits the fields to the photo they showed.
class TfrmEditor : public QDialog
{
    Q_OBJECT

public:
    TfrmEditor(const document::ProgramFiles &files, document::PhotoList &photos, QWidget *parent = nullptr);

    EditorStrip *Editor;
    QLabel *lblCurrentFile;
    QComboBox *cbRotation;
    QLineEdit *edCaption, *edWebTitle, *edAudio;
    QPlainTextEdit *Memo;
    QPushButton *btnMusic, *btnHLine, *btnLineBreak, *btnParaStart, *btnParaEnd, *btnBoldOn, *btnBoldOff;
    QPushButton *BitBtn1, *btnEditorHelp, *btnRemove, *btnOK, *btnCancel, *btnSaveCatalog;

    // The main window's save command, which the program connects.
    std::function<void()> SaveCatalogClick;

    void FormShow();
    // Commits the fields to the photo shown, then shows the photo of column.
    void SelectPhoto(int column);
    void CommitFields();
    void InsertTag(const QString &tag);
    void cbRotationChange(int index);
    void btnMusicClick();
    void BitBtn1Click();
    void btnEditorHelpClick();
    void btnRemoveClick();
    void btnSaveCatalogClick();
    // A column dragged from position from to position to.
    void EditorColumnMoved(int from, int to);
    void EditorDrawCell(QPainter &canvas, int column, const QRect &cell);
    // Strip height: 104 when every column fits, else 120 (room for the scroll bar).
    void ApplyStripHeight();

    void done(int result) override;

signals:
    // An edit changed the album; a turn also means its photo is rendered again.
    void albumModified();
    void renderNeeded();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildFields();
    void buildButtons();
    void showPhoto(int column);
    void markModified();
    QImage cellPicture(int column, bool &fromCache, QSize &loadedSize);

    const document::ProgramFiles &m_files;
    document::PhotoList &m_photos;
    // The record whose values the fields show; it follows its photo when the
    // photos are reordered.
    document::FileStorage *m_shown = nullptr;
    QHash<QObject *, std::function<void()>> m_leaveCommits;
};

extern TfrmEditor *frmEditor;

} // namespace albumui
