/*
 * Tests the photo album editor form. Each test builds the forms over a temporary program folder
 * and fills the photo list with generated pictures. It then drives the editor through keys, mouse
 * presses, field setters and its click handlers. Finally it checks the photo records, the
 * thumbnail cache files and the program's state flags. Cache files are named by position, so the
 * drag and remove test checks that records and files move together. The Editor fixture's helpers
 * make photos, paint every cell so cache files get written, and click a strip column.
 */
#include "formfixture.h"

#include "album/document/thumbcache.h"
#include "album/ui/editorstrip.h"
#include "album/ui/tfrmeditor.h"
#include "platform/picture/jpegcodec.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QAction>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>

using namespace albumui;
using namespace document;

namespace {

class Editor : public FormFixture
{
protected:
    // start must follow FormFixture::SetUp, which sets folder, because CreateForms is given that
    // folder.
    void SetUp() override
    {
        FormFixture::SetUp();
        start();
    }

    // A photo of the given size in the program's temporary folder.
    QString photo(const QString &name, int width, int height, QColor color = Qt::darkGreen)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(color);
        const QString path = folder + name;
        // The name may hold a subfolder, as "jpg photos/p.png" does, so its folder is made first.
        QDir().mkpath(QFileInfo(path).absolutePath());
        // Names ending in .jpg go through the program's own JPEG writer at quality 90. Any other
        // name goes to QImage::save, which picks the format from the suffix.
        if (name.endsWith(QLatin1String(".jpg")))
            picture::writeJpeg(image, path, 90);
        else
            EXPECT_TRUE(image.save(path));
        return path;
    }
    void addPhotos()
    {
        // A landscape, a portrait and a square picture give each position a different cache size,
        // so the cache checks reveal the order.
        for (const auto &[name, w, h] : {std::tuple{"a.jpg", 200, 100}, {"b.jpg", 100, 200}, {"c.jpg", 150, 150}})
            frmMain->Photos->append(QString::fromLatin1(name), PhotoList::makeRecord(photo(QLatin1String(name), w, h)));
    }
    FileStorage &record(int i) { return *frmMain->Photos->record(i); }
    // The format is forced to BMP. A missing or unreadable file gives a null image of invalid
    // size, so the comparison fails instead of crashing.
    QSize cacheSize(int position) { return QImage(ThumbCacheFileName(folder, position), "BMP").size(); }
    void drawCells()
    {
        // Painting each cell is what the cache checks rely on. The canvas only has to exist, and
        // the three 100-pixel cells sit 101 pixels apart.
        QImage canvas(400, 100, QImage::Format_RGB32);
        QPainter painter(&canvas);
        for (int c = 0; c < frmMain->Photos->count(); ++c)
            frmEditor->EditorDrawCell(painter, c, QRect(c * 101, 0, 100, 100));
    }
    void pressCell(int column)
    {
        // The point lies 50 pixels into the given column, at mid-height.
        const QPointF at(column * EditorStrip::ColumnStep + 50, 50);
        QMouseEvent press(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        // Mouse events go to the scroll area's viewport, where the strip takes its clicks.
        QApplication::sendEvent(frmEditor->Editor->viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(frmEditor->Editor->viewport(), &release);
    }
    void key(QWidget *w, Qt::Key k)
    {
        // Only a press is sent; the editor is expected to act on it.
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
    }
};

TEST(EditorCell, SizeFollowsTheSinglePrecisionScale)
{
    struct Case
    {
        int W, H, w, h;
    };
    // 1600x1200 gives 93 on the long side while 1024x768 gives 94, from the single-precision scale
    // noted in the drag test. 1x1 shows that small pictures are enlarged to 94.
    for (const Case c :
         {Case{1600, 1200, 93, 70}, {1200, 1600, 70, 93}, {1024, 768, 94, 70}, {94, 94, 94, 94}, {1, 1, 94, 94}}) {
        const EditorCellFit fit = EditorCellSize(c.W, c.H);
        EXPECT_EQ(fit.w, c.w) << c.W << "x" << c.H;
        EXPECT_EQ(fit.h, c.h) << c.W << "x" << c.H;
    }
}

TEST_F(Editor, ArrowsMouseAndFieldsCommitEachValueToItsOwnPhoto)
{
    addPhotos();
    frmEditor->show(); // shows photo 0
    // Cleared so that the final check proves the edits set it.
    values->state.AlbumModified = false;

    // Photo 0: a caption typed, then the arrow key moves on without leaving the field first.
    frmEditor->edCaption->setText(QStringLiteral("first caption"));
    // The caption has not lost focus, so moving on must still commit it to photo 0 and then clear
    // the field for photo 1.
    key(frmEditor->Editor, Qt::Key_Right);
    EXPECT_EQ(frmEditor->Editor->currentColumn(), 1);
    EXPECT_EQ(frmEditor->lblCurrentFile->text(), record(1).WorkingPath);
    EXPECT_TRUE(frmEditor->edCaption->text().isEmpty());

    // Photo 1: title, description and rotation, then the mouse picks photo 2.
    frmEditor->edWebTitle->setText(QStringLiteral("second title"));
    // The memo is stored as one list entry per line, with the markup kept as typed.
    frmEditor->Memo->setPlainText(QStringLiteral("line one\n<B>line two</B>"));
    frmEditor->cbRotation->setCurrentIndex(2);
    // setCurrentIndex does not emit activated, so the signal a user's choice would send is emitted
    // by hand.
    emit frmEditor->cbRotation->activated(2);
    pressCell(2);
    EXPECT_EQ(frmEditor->Editor->currentColumn(), 2);

    // Photo 2: a caption, then OK.
    frmEditor->edCaption->setText(QStringLiteral("third caption"));
    // OK commits the caption of the photo shown last.
    frmEditor->accept();

    EXPECT_EQ(record(0).Caption, QStringLiteral("first caption"));
    EXPECT_TRUE(record(0).WebTitle.isEmpty());
    EXPECT_TRUE(record(0).Description.isEmpty());
    EXPECT_EQ(record(0).Rotation, 0);
    EXPECT_TRUE(record(1).Caption.isEmpty());
    EXPECT_EQ(record(1).WebTitle, QStringLiteral("second title"));
    EXPECT_EQ(record(1).Description, (QStringList{QStringLiteral("line one"), QStringLiteral("<B>line two</B>")}));
    EXPECT_EQ(record(1).Rotation, 2);
    EXPECT_EQ(record(2).Caption, QStringLiteral("third caption"));
    EXPECT_TRUE(record(2).Description.isEmpty());
    EXPECT_TRUE(values->state.RenderNeeded);
    EXPECT_TRUE(values->state.AlbumModified);

    // Showing photo 1 again shows what it was given.
    frmEditor->FormShow();
    key(frmEditor->Editor, Qt::Key_End);
    key(frmEditor->Editor, Qt::Key_Left);
    EXPECT_EQ(frmEditor->edWebTitle->text(), QStringLiteral("second title"));
    EXPECT_EQ(frmEditor->cbRotation->currentIndex(), 2);
}

TEST_F(Editor, TagGoesInAtTheCaretInsideItsLine)
{
    addPhotos();
    frmEditor->FormShow();
    frmEditor->Memo->setPlainText(QStringLiteral("first\nabc\nlast"));
    QTextCursor cursor = frmEditor->Memo->textCursor();
    // "first\n" is 6 characters, so 6 + 2 puts the caret after "ab" on the second line.
    cursor.setPosition(6 + 2); // after "ab"
    frmEditor->Memo->setTextCursor(cursor);
    frmEditor->btnBoldOn->click();
    EXPECT_EQ(frmEditor->Memo->toPlainText(), QStringLiteral("first\nab<B>c\nlast"));
}

TEST_F(Editor, DragAndRemoveKeepRecordsAndCacheFilesInStep)
{
    addPhotos();
    frmEditor->FormShow();
    drawCells();
    // Addresses are kept so that the checks compare record identity, not just content.
    FileStorage *a = &record(0), *b = &record(1), *c = &record(2);
    // 94 / 200 in single precision is a hair below 0.47: 93 x 46, cached as 91 x 44.
    EXPECT_EQ(cacheSize(0), QSize(91, 44));
    // The portrait gives the same numbers turned, and the square 91 x 91.
    EXPECT_EQ(cacheSize(1), QSize(44, 91));
    EXPECT_EQ(cacheSize(2), QSize(91, 91));

    // Moving column 0 to 2 gives the order b, c, a. Each cache file follows its photo, and the
    // current column follows the moved photo.
    frmEditor->EditorColumnMoved(0, 2); // the first photo to the third place
    EXPECT_EQ(&record(0), b);
    EXPECT_EQ(&record(1), c);
    EXPECT_EQ(&record(2), a);
    EXPECT_EQ(frmMain->Photos->text(2), QStringLiteral("a.jpg"));
    EXPECT_EQ(cacheSize(0), QSize(44, 91));
    EXPECT_EQ(cacheSize(1), QSize(91, 91));
    EXPECT_EQ(cacheSize(2), QSize(91, 44));
    EXPECT_EQ(frmEditor->Editor->currentColumn(), 2);

    frmEditor->SelectPhoto(0);
    // Removing b leaves c and a. The file at the old last position is deleted so no stale cache
    // outlives the list.
    frmEditor->btnRemoveClick();
    ASSERT_EQ(frmMain->Photos->count(), 2);
    EXPECT_EQ(&record(0), c);
    EXPECT_EQ(&record(1), a);
    EXPECT_EQ(cacheSize(0), QSize(91, 91));
    EXPECT_EQ(cacheSize(1), QSize(91, 44));
    EXPECT_FALSE(QFile::exists(ThumbCacheFileName(folder, 2)));
    EXPECT_EQ(frmEditor->lblCurrentFile->text(), c->WorkingPath);

    // Down to one photo; the next removal must leave the count at one.
    frmEditor->btnRemoveClick();
    values->state.AlbumModified = false;
    frmEditor->btnRemoveClick(); // the last photo stays
    EXPECT_EQ(frmMain->Photos->count(), 1);
    EXPECT_TRUE(values->state.AlbumModified);
}

TEST_F(Editor, CellPictureIsChosenByExtensionAndABrokenCacheIsRebuilt)
{
    // "jpg" in a folder name does not make a PNG a JPEG.
    frmMain->Photos->append(QStringLiteral("p.png"),
                            PhotoList::makeRecord(photo(QStringLiteral("jpg photos/p.png"), 1600, 1200)));
    frmEditor->FormShow();
    // The cache file is overwritten with junk before painting. drawCells must then detect it and
    // rebuild it from the PNG: 1600x1200 fits as 93 x 70 and is cached as 91 x 68.
    QFile broken(ThumbCacheFileName(folder, 0));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a bitmap");
    broken.close();
    drawCells();
    EXPECT_EQ(cacheSize(0), QSize(91, 68));
}

TEST_F(Editor, ViewPhotoOpensThePathAsOneDocument)
{
    frmMain->Photos->append(QStringLiteral("x.jpg"),
                            PhotoList::makeRecord(photo(QStringLiteral("a b; echo x.jpg"), 10, 10)));
    frmEditor->FormShow();
    frmEditor->BitBtn1Click();
    ASSERT_EQ(dialogs.openedUrls().size(), 1);
    EXPECT_EQ(dialogs.openedUrls()[0].toLocalFile(), folder + QLatin1String("a b; echo x.jpg"));
}

TEST_F(Editor, EditorCommandRefusesAnEmptyAlbum)
{
    // The menu action is found by its object name. With no photos the command shows one box and
    // opens no dialog.
    frmMain->findChild<QAction *>(QStringLiteral("CatalogEditor1"))->trigger();
    ASSERT_EQ(dialogs.boxes().size(), 1);
    EXPECT_EQ(dialogs.boxes()[0].text, QStringLiteral("You must first select photos for the photo album from Step 1."));
    EXPECT_TRUE(dialogs.modalDialogs().isEmpty());
    addPhotos();
    frmMain->findChild<QAction *>(QStringLiteral("CatalogEditor1"))->trigger();
    // ScriptedDialogs records the modal editor under its object name.
    EXPECT_EQ(dialogs.modalDialogs(), QStringList{QStringLiteral("frmEditor")});
}

} // namespace
