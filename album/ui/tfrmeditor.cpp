/*
 * Shows the album's photos in a strip of picture cells so the user can edit each photo's caption,
 * web title, description, audio file and rotation, reorder photos by dragging and remove them.
 * Picking a cell loads that photo's record into the fields through showPhoto, and m_shown
 * remembers which record the fields belong to. Each field is written back into that record when it
 * loses focus, when another photo is picked, and before saving, removing, moving or closing, so
 * CommitFields must run before m_shown changes. Cell pictures come from a per-column bitmap cache
 * when it can be read; otherwise they are loaded from the photo, scaled and written to the cache
 * for the next paint.
 */
#include "album/ui/tfrmeditor.h"

#include "album/document/photolist.h"
#include "album/document/thumbcache.h"
#include "album/ui/editorstrip.h"
#include "album/ui/pagewidgets.h"
#include "platform/fileio/atomicfile.h"
#include "platform/picture/pictureloader.h"
#include "platform/ui/dialoggeometry.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QScopeGuard>
#include <QUrl>
#include <QtEndian>

using namespace document;

namespace albumui {

TfrmEditor *frmEditor = nullptr;

namespace {

constexpr int CellPicture = 94;

// Names and positions a new child widget and hands it back, so it can be created, set up and
// stored in one expression.
template <typename T>
T *placed(T *w, const char *name, const QRect &rect)
{
    w->setObjectName(QLatin1String(name));
    w->setGeometry(rect);
    return w;
}

const char *const rotationLabels[4] = {" No Rotate", " Rotate Left", " Rotate Right", " Flip"};

// The two white label strips of a cell: the file name on top, the rotation below.
void drawLabelStrips(QPainter &canvas, const QRect &cell, const FileStorage &photo)
{
    // Each strip is 14 pixels high and spans the full cell width; the text is clipped to its strip
    // and its baseline sits one font ascent below the strip's top.
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(8);
    canvas.setFont(font);
    canvas.setPen(Qt::black);
    const auto strip = [&](const QRect &r, const QString &text) {
        canvas.fillRect(r, Qt::white);
        canvas.save();
        canvas.setClipRect(r, Qt::IntersectClip);
        canvas.drawText(r.x(), r.y() + canvas.fontMetrics().ascent(), text);
        canvas.restore();
    };
    // A rotation outside 0..3 has no label, so the bottom strip is left undrawn and the picture
    // shows through there.
    if (photo.Rotation >= 0 && photo.Rotation <= 3)
        strip(QRect(cell.x(), cell.y() + EditorStrip::CellSize - 14, EditorStrip::CellSize, 14),
              QString::fromLatin1(rotationLabels[photo.Rotation]));
    strip(QRect(cell.x(), cell.y(), EditorStrip::CellSize, 14),
          QStringLiteral("  ") + QFileInfo(photo.WorkingPath).fileName() + QLatin1Char(' '));
}

// The memo's lines as a list: no line for an empty memo, and a final line
// break ends the last line rather than starting another.
QStringList memoLines(const QPlainTextEdit &memo)
{
    // For "a\nb\n" this gives ["a", "b"]; a memo holding only "\n" is empty after the chop but not
    // before it, so it gives one empty line rather than none.
    QString text = memo.toPlainText();
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.isEmpty() && memo.toPlainText().isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

// Writes the four bytes of value, least significant first, starting at byte offset at; the array
// must already hold at + 4 bytes.
void putLE32(QByteArray &bytes, qsizetype at, quint32 value)
{
    qToLittleEndian(value, bytes.data() + at);
}

} // namespace

// Scales the longer side to CellPicture and the other side by the same factor; for 188 by 94 the
// factor is exactly 0.5, giving 94 by 47.
EditorCellFit EditorCellSize(int width, int height)
{
    // A zero or negative side gives the default fit rather than dividing by zero.
    if (width <= 0 || height <= 0)
        return {};
    // The scale is a single-precision value; the products are not.
    const float s = float(double(CellPicture) / double(qMax(width, height)));
    return {int(double(width) * double(s)), int(double(height) * double(s))};
}

bool SaveCacheBitmap(const QImage &picture, const QString &fileName)
{
    // Writes a 54-byte header (the 14-byte file header plus the 40-byte info header) and 32-bit
    // pixels, with compression and resolution left at zero. Rows need no padding because four
    // bytes per pixel keeps each row a multiple of four; a 94 by 47 picture gives rows of 376
    // bytes and a file of 54 + 376 * 47 = 17726 bytes.
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    const int w = rgb.width();
    const int h = rgb.height();
    const qsizetype rowBytes = qsizetype(w) * 4;
    QByteArray bytes(54 + rowBytes * h, '\0');
    bytes[0] = 'B';
    bytes[1] = 'M';
    putLE32(bytes, 2, quint32(bytes.size()));
    putLE32(bytes, 10, 54);
    putLE32(bytes, 14, 40);
    putLE32(bytes, 18, quint32(w));
    // A positive height marks the rows as stored bottom-up, which is the order the copy below
    // writes them in.
    putLE32(bytes, 22, quint32(h));
    qToLittleEndian(quint16(1), bytes.data() + 26);
    qToLittleEndian(quint16(32), bytes.data() + 28);
    putLE32(bytes, 34, quint32(rowBytes * h));
    // Rows from the bottom up, each pixel blue, green, red, 0xFF.
    for (int y = 0; y < h; ++y)
        memcpy(bytes.data() + 54 + rowBytes * (h - 1 - y), rgb.constScanLine(y), size_t(rowBytes));
    // The result is whatever replaceFile reports.
    return fileio::replaceFile(fileName, bytes, nullptr);
}

TfrmEditor::TfrmEditor(const ProgramFiles &files, PhotoList &photos, QWidget *parent)
    : QDialog(parent), m_files(files), m_photos(photos)
{
    setObjectName(QStringLiteral("frmEditor"));
    setWindowTitle(QStringLiteral("Photo Album Editor"));

    Editor = new EditorStrip(this);
    Editor->setObjectName(QStringLiteral("Editor"));
    Editor->setGeometry(0, 0, 700, 120);
    // The strip asks this dialog to paint each of its cells.
    Editor->setDrawCell(
        [this](QPainter &canvas, int column, const QRect &cell) { EditorDrawCell(canvas, column, cell); });
    // A cell press selects the photo and sends the focus to the caption so typing can start at
    // once; a requested column only selects it.
    connect(Editor, &EditorStrip::cellPressed, this, ui::guarded([this](int column) {
                SelectPhoto(column);
                edCaption->setFocus(Qt::OtherFocusReason);
            }));
    connect(Editor, &EditorStrip::columnRequested, this, ui::guarded([this](int column) { SelectPhoto(column); }));
    connect(Editor, &EditorStrip::cellDragged, this,
            ui::guarded([this](int from, int to) { EditorColumnMoved(from, to); }));
    connect(Editor, &EditorStrip::deletePressed, this, ui::guarded([this] { btnRemoveClick(); }));

    buildFields();
    buildButtons();
    ui::sizeToControls(*this, *btnSaveCatalog, *btnSaveCatalog);
    setMinimumSize(size());
}

void TfrmEditor::buildFields()
{
    label(this, nullptr, QStringLiteral("Filename:"), 10, 132);
    lblCurrentFile = placed(new QLabel(this), "lblCurrentFile", QRect(70, 132, 600, 16));

    label(this, nullptr, QStringLiteral("Photo Rotation"), 10, 156);
    cbRotation = placed(new QComboBox(this), "cbRotation", QRect(10, 174, 150, 24));
    cbRotation->addItems({QStringLiteral("No Rotation"), QStringLiteral("Rotate Left"), QStringLiteral("Rotate Right"),
                          QStringLiteral("Flip")});
    connect(cbRotation, &QComboBox::activated, this, ui::guarded([this](int i) { cbRotationChange(i); }));

    label(this, nullptr, QStringLiteral("Thumbnail Label"), 180, 156);
    edCaption = placed(new QLineEdit(this), "edCaption", QRect(180, 174, 220, 24));
    label(this, nullptr, QStringLiteral("Web Photo Title"), 420, 156);
    edWebTitle = placed(new QLineEdit(this), "edWebTitle", QRect(420, 174, 250, 24));

    label(this, nullptr, QStringLiteral("Web Page Description (Simple text or HTML)"), 10, 208);
    Memo = placed(new QPlainTextEdit(this), "Memo", QRect(10, 226, 520, 134));
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);

    label(this, nullptr, QStringLiteral("Audio File"), 10, 368);
    edAudio = placed(new QLineEdit(this), "edAudio", QRect(10, 386, 480, 24));
    btnMusic = button(this, "btnMusic", QStringLiteral(".."), QRect(496, 386, 34, 24));
    connect(btnMusic, &QPushButton::clicked, this, ui::guarded([this] { btnMusicClick(); }));

    // Each field goes into the record of the photo shown when it is left.
    m_leaveCommits.insert(edCaption, [this] { m_shown->Caption = edCaption->text(); });
    m_leaveCommits.insert(edWebTitle, [this] { m_shown->WebTitle = edWebTitle->text(); });
    m_leaveCommits.insert(edAudio, [this] { m_shown->AudioFile = edAudio->text(); });
    m_leaveCommits.insert(btnMusic, [this] { m_shown->AudioFile = edAudio->text(); });
    m_leaveCommits.insert(Memo, [this] { m_shown->Description = memoLines(*Memo); });
    // The event filter finds a field's commit by the object the event came to, so each key of
    // m_leaveCommits gets the filter.
    for (QObject *field : m_leaveCommits.keys())
        field->installEventFilter(this);
    // Mouse presses in a plain text edit arrive at its viewport, and eventFilter maps the viewport
    // back to Memo.
    Memo->viewport()->installEventFilter(this);
    const auto modified = ui::guarded([this] { markModified(); });
    connect(edCaption, &QLineEdit::textChanged, this, modified);
    connect(edWebTitle, &QLineEdit::textChanged, this, modified);
    connect(edAudio, &QLineEdit::textChanged, this, modified);
    connect(Memo, &QPlainTextEdit::textChanged, this, modified);
}

void TfrmEditor::buildButtons()
{
    struct Tag
    {
        QPushButton **button;
        const char *name;
        const char *caption;
        const char *tag;
    };
    const Tag tags[] = {
        {&btnHLine, "btnHLine", "&Horizontal Line", "<HR>"},
        {&btnLineBreak, "btnLineBreak", "&Line Break", "<BR>"},
        {&btnParaStart, "btnParaStart", "&Paragraph Start", "<P>"},
        {&btnParaEnd, "btnParaEnd", "P&aragraph End", "</P>"},
        {&btnBoldOn, "btnBoldOn", "&Bold On", "<B>"},
        {&btnBoldOff, "btnBoldOff", "B&old Off", "</B>"},
    };
    // The six tag buttons are stacked 23 pixels apart from y = 226, so the last one sits at y =
    // 341.
    int y = 226;
    for (const Tag &t : tags) {
        *t.button = button(this, t.name, QString::fromLatin1(t.caption), QRect(544, y, 126, 21));
        const QString text = QString::fromLatin1(t.tag);
        connect(*t.button, &QPushButton::clicked, this, ui::guarded([this, text] { InsertTag(text); }));
        y += 23;
    }

    BitBtn1 = button(this, "BitBtn1", QStringLiteral("View Photo"), QRect(10, 424, 100, 28));
    btnEditorHelp = button(this, "btnEditorHelp", QStringLiteral("&Help"), QRect(116, 424, 80, 28));
    btnRemove = button(this, "btnRemove", QStringLiteral("&Remove Photo"), QRect(202, 424, 110, 28));
    btnOK = button(this, "btnOK", QStringLiteral("OK"), QRect(318, 424, 80, 28));
    btnCancel = button(this, "btnCancel", QStringLiteral("Close"), QRect(404, 424, 80, 28));
    btnSaveCatalog = button(this, "btnSaveCatalog", QStringLiteral("&Save Photo Album"), QRect(530, 424, 140, 28));
    btnOK->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, ui::guarded([this] { BitBtn1Click(); }));
    connect(btnEditorHelp, &QPushButton::clicked, this, ui::guarded([this] { btnEditorHelpClick(); }));
    connect(btnRemove, &QPushButton::clicked, this, ui::guarded([this] { btnRemoveClick(); }));
    // OK and Close both end in done, so the fields are committed either way.
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnSaveCatalog, &QPushButton::clicked, this, ui::guarded([this] { btnSaveCatalogClick(); }));
}

void TfrmEditor::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ui::guard([this] { FormShow(); });
}

void TfrmEditor::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    ui::guard([this] { ApplyStripHeight(); });
}

void TfrmEditor::ApplyStripHeight()
{
    // The width is applied first so allColumnsFit is judged at the new width; the strip is then
    // 104 high when every column fits and 120 when not.
    Editor->resize(width(), Editor->height());
    Editor->resize(width(), Editor->allColumnsFit() ? 104 : 120);
}

void TfrmEditor::FormShow()
{
    // Cleared first so no commit can write into a record from an earlier showing. With no photos
    // it stays null, every commit is skipped and the fields keep their old text.
    m_shown = nullptr;
    Editor->setColumnCount(m_photos.count());
    Editor->setCurrentColumn(0);
    ApplyStripHeight();
    if (m_photos.count() > 0)
        showPhoto(0);
}

void TfrmEditor::showPhoto(int column)
{
    FileStorage *photo = m_photos.record(column);
    // Set before the fields are filled, so anything their setters set off already refers to this
    // photo.
    m_shown = photo;
    edCaption->setText(photo->Caption);
    edWebTitle->setText(photo->WebTitle);
    edAudio->setText(photo->AudioFile);
    // A rotation outside 0..3 leaves the combo box with no item selected.
    cbRotation->setCurrentIndex(photo->Rotation >= 0 && photo->Rotation <= 3 ? photo->Rotation : -1);
    // Joined with line breaks, which memoLines splits again on commit.
    Memo->setPlainText(photo->Description.join(QLatin1Char('\n')));
    lblCurrentFile->setText(photo->WorkingPath);
    Editor->viewport()->update();
}

void TfrmEditor::CommitFields()
{
    if (!m_shown)
        return;
    for (const auto &commit : std::as_const(m_leaveCommits))
        commit();
}

void TfrmEditor::SelectPhoto(int column)
{
    // An out-of-range column is ignored. Otherwise the fields are committed into the old photo
    // before the new one replaces them.
    if (column < 0 || column >= m_photos.count())
        return;
    CommitFields();
    Editor->setCurrentColumn(column);
    showPhoto(column);
}

bool TfrmEditor::eventFilter(QObject *watched, QEvent *event)
{
    // Viewport events count as events of the memo itself.
    QObject *field = watched == Memo->viewport() ? Memo : watched;
    switch (event->type()) {
    case QEvent::FocusOut: {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        const auto it = m_leaveCommits.constFind(field);
        // A focus loss caused by the window losing activation or by a popup opening is skipped,
        // since the focus comes back to the same field; any other leave commits into the shown
        // photo.
        if (it != m_leaveCommits.cend() && m_shown && reason != Qt::ActiveWindowFocusReason
            && reason != Qt::PopupFocusReason)
            ui::guard(it.value());
        break;
    }
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
        // A key or mouse press on a field marks the album modified; the Music button is left out
        // here because its file dialog, not the press, changes edAudio.
        if (field != btnMusic && m_leaveCommits.contains(field))
            markModified();
        break;
    default: break;
    }
    // The event is always passed on, never consumed.
    return QDialog::eventFilter(watched, event);
}

void TfrmEditor::markModified()
{
    emit albumModified();
}

void TfrmEditor::done(int result)
{
    // The shown photo's fields are committed whether the dialog is accepted or rejected.
    ui::guard([this] { CommitFields(); });
    QDialog::done(result);
}

void TfrmEditor::InsertTag(const QString &tag)
{
    // The tag goes in at the caret, inside the caret's line.
    QTextCursor cursor = Memo->textCursor();
    // Clearing the selection makes the tag go in at the caret instead of replacing the selected
    // text.
    cursor.clearSelection();
    cursor.insertText(tag);
    Memo->setTextCursor(cursor);
    // The focus goes back to the memo, so its leave commit will later save the inserted tag.
    Memo->setFocus(Qt::OtherFocusReason);
    markModified();
}

void TfrmEditor::cbRotationChange(int index)
{
    // An index below zero means no item, and nothing is changed.
    if (!m_shown || index < 0)
        return;
    m_shown->Rotation = index;
    // The rotated photo is rendered again, and the strip is repainted so the rotation label in the
    // cell follows.
    emit renderNeeded();
    markModified();
    Editor->viewport()->update();
}

void TfrmEditor::btnMusicClick()
{
    ui::FileDialogRequest request;
    request.caption = QStringLiteral("Audio File");
    // The dialog opens in the folder of the file already in the edit; a cancelled dialog returns
    // an empty path and leaves the edit unchanged.
    request.folder = QFileInfo(edAudio->text()).absolutePath();
    request.filter = QStringLiteral("All Audio Files (*.MID *.mid *MP3 *mp3 *.MP2 *.mp2 *.WAV *.wav);;"
                                    "MP3 (*.MP3, *.MP2) (*.MP3 *.mp3 *.MP2 *.mp2);;WAV (*.WAV) (*.WAV *.wav);;"
                                    "MIDI (*.MID) (*.MID *.mid)");
    const QString chosen = ui::openFileDialog(request);
    if (!chosen.isEmpty())
        edAudio->setText(QFileInfo(chosen).absoluteFilePath());
}

void TfrmEditor::BitBtn1Click()
{
    // The desktop opens the file with its own program; the path is one
    // argument, never part of a command line.
    if (m_shown)
        ui::openUrl(QUrl::fromLocalFile(m_shown->WorkingPath));
}

void TfrmEditor::btnEditorHelpClick()
{
    // The help topic is shown and the editor closes as accepted, which commits the fields.
    ui::showHelp(m_files.ProgramFolder + QLatin1String("album.htm"), QStringLiteral("Catalog_Editor"));
    accept();
}

void TfrmEditor::btnRemoveClick()
{
    // The album is marked modified even when nothing is removed. The last remaining photo is never
    // removed.
    markModified();
    const int count = m_photos.count();
    if (count <= 1)
        return;
    const int x = Editor->currentColumn();
    CommitFields();
    // Cleared before the record goes, so showPhoto below is the next thing to set it.
    m_shown = nullptr;
    m_photos.removeAt(x);
    // The thumbnail cache is given the removed column and the count before removal.
    RemoveThumbnail(m_files.ProgramFolder, x, count);
    Editor->setColumnCount(count - 1);
    // The photo that takes the removed one's place becomes current; removing the last of five
    // (column 4) selects column 3, and removing column 1 keeps column 1.
    const int current = qMin(x, count - 2);
    Editor->setCurrentColumn(current);
    ApplyStripHeight();
    showPhoto(current);
}

void TfrmEditor::btnSaveCatalogClick()
{
    // Committed first so the saved album holds what is in the fields; the save command may not be
    // connected, and then nothing is saved.
    CommitFields();
    if (SaveCatalogClick)
        SaveCatalogClick();
    // A save the user cancelled leaves the album without a name and the caption as it was.
    if (!m_files.CatalogName.isEmpty())
        setWindowTitle(m_files.CatalogName);
}

void TfrmEditor::EditorColumnMoved(int from, int to)
{
    // A move out of range, or onto its own column, does nothing.
    if (from < 0 || to < 0 || from >= m_photos.count() || to >= m_photos.count() || from == to)
        return;
    markModified();
    CommitFields();
    // One position at a time, so the cache files follow their photos.
    const int step = from < to ? 1 : -1;
    // Moving from 1 to 3 swaps 1 with 2 and then 2 with 3: the dragged photo lands at 3 and the
    // two it passed shift down one place.
    for (int i = from; i != to; i += step) {
        ExchangeThumbnails(m_files.ProgramFolder, i, i + step);
        m_photos.exchange(i, i + step);
    }
    Editor->setCurrentColumn(to);
    showPhoto(to);
}

QImage TfrmEditor::cellPicture(int column, bool &fromCache, QSize &loadedSize)
{
    // The cache file is found by column, so it has to move with its photo whenever columns are
    // swapped or removed.
    const QString cache = ThumbCacheFileName(m_files.ProgramFolder, column);
    fromCache = false;
    if (QFileInfo::exists(cache)) {
        // A cache hit is returned as it was saved, already at drawing size.
        QImage cached(cache, "BMP");
        if (!cached.isNull()) {
            fromCache = true;
            loadedSize = cached.size();
            return cached;
        }
        // An unreadable cache file is made again from the photo.
        QFile::remove(cache);
    }
    // The scope guard restores the cursor on every return below, including the error picture and
    // the empty one.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    try {
        // Any std::exception from loading the photo falls through to the program's error picture,
        // and if that cannot be loaded either, a null picture is returned.
        return picture::LoadPictureForSize(m_photos.record(column)->WorkingPath, QSize(CellPicture, CellPicture),
                                           &loadedSize);
    } catch (const std::exception &) {
    }
    try {
        QImage error = picture::LoadPicture(m_files.ProgramFolder + QLatin1String("buttons/error.bmp"));
        loadedSize = error.size();
        return error;
    } catch (const std::exception &) {
        return {};
    }
}

void TfrmEditor::EditorDrawCell(QPainter &canvas, int column, const QRect &cell)
{
    // Columns without a photo are left unpainted.
    if (column >= m_photos.count())
        return;
    // The current cell is filled red first, so the red shows around its picture and strips.
    if (column == Editor->currentColumn())
        canvas.fillRect(cell, Qt::red);
    bool fromCache = false;
    QSize loaded;
    const QImage picture = cellPicture(column, fromCache, loaded);
    if (!picture.isNull()) {
        const EditorCellFit fit = EditorCellSize(loaded.width(), loaded.height());
        // The picture is centred on the point 50 pixels right of and below the cell's corner.
        const QPoint at(cell.x() + 50 - fit.w / 2, cell.y() + 50 - fit.h / 2);
        if (fromCache) {
            canvas.drawImage(at, picture);
        } else {
            // A fresh photo is scaled to its fit less two pixels each way, at least one, and
            // converted to RGB32 as the cache format expects; 188 by 94 gives 92 by 45.
            const QImage small = picture
                                     .scaled(qMax(1, fit.w - 2), qMax(1, fit.h - 2), Qt::IgnoreAspectRatio,
                                             Qt::SmoothTransformation)
                                     .convertToFormat(QImage::Format_RGB32);
            canvas.drawImage(at, small);
            // A cache that cannot be written is drawn from the photo next time.
            SaveCacheBitmap(small, ThumbCacheFileName(m_files.ProgramFolder, column));
        }
    }
    // The label strips are painted last, over the picture.
    drawLabelStrips(canvas, cell, *m_photos.record(column));
}

} // namespace albumui
