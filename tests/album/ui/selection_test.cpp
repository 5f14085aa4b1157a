/*
 * Tests the photo selection page, the album list it fills and the pure helpers behind both. Free
 * tests check the helpers directly: photo extension matching, size limits, DOS date packing and
 * date sort order. SelectionTest drives the page's folder listing, tick boxes, album buttons and
 * formats dialog through frmMain and frmFileTypes. Its helpers write photos under the fixture's
 * folder, list a subfolder and wait for the background listing, then tick or read ticks by display
 * name. Message boxes, beeps and opened URLs are recorded by the fixture's dialogs, so each test
 * checks what the user would have seen.
 */
#include "formfixture.h"

#include "album/document/thumbcache.h"
#include "album/ui/albumorder.h"
#include "album/ui/photofilemodel.h"
#include "album/ui/photofilter.h"
#include "album/ui/selectphotospage.h"
#include "album/ui/shellfilelist.h"
#include "album/ui/tfrmfiletypes.h"
#include "tests/support/testfiles.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QKeyEvent>
#include <QListView>
#include <QScrollBar>
#include <QApplication>

using namespace albumui;
using namespace document;
using testsupport::readBytes;
using testsupport::writeBytes;

namespace {

// Returns the album's display texts in list order, so one comparison checks both which photos are
// in the album and their order.
QStringList albumTexts()
{
    QStringList texts;
    for (int i = 0; i < frmMain->Photos->count(); ++i)
        texts << frmMain->Photos->text(i);
    return texts;
}

} // namespace

// The table shows matching by final extension only, in any letter case: "x.jpg.txt" and
// "archive.jpgx" are refused, "c.tiff" and "d.jfif" are not in the set, and ".jpg" with an empty
// base name still counts.
TEST(PhotoFilter, ExtensionsInAnyCaseAndNoOthers)
{
    const struct
    {
        const char *name;
        bool listed;
    } cases[] = {
        {"a.JPG", true},         {"b.Tif", true},   {"c.jpeg", true},  {"d.JpE", true},  {"e.gif", true},
        {"f.BMP", true},         {"g.png", true},   {"h.PSP", true},   {"i.pcx", true},  {"j.PSD", true},
        {"k.tga", true},         {"c.tiff", false}, {"d.jfif", false}, {"noext", false}, {"x.jpg.txt", false},
        {"archive.jpgx", false}, {".jpg", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isPhotoFileName(QString::fromLatin1(c.name)), c.listed) << c.name;
}

// The limits are in units of 1024 bytes: a SmallFileSize of 10 makes 10240 the smallest size
// accepted, and a LargeFileSize of 200 makes 204800 the largest.
TEST(PhotoFilter, SizesAtTheLimitsPassAndOneBytePastIsRefused)
{
    QTemporaryDir dir;
    ProgramValues values;
    values.SkipSmallFiles = true;
    values.SmallFileSize = 10;
    values.SkipLargeFiles = true;
    values.LargeFileSize = 200;
    const struct
    {
        qint64 size;
        bool accepted;
    } cases[] = {{10239, false}, {10240, true}, {204800, true}, {204801, false}};
    for (const auto &c : cases) {
        const QString path = dir.filePath(QStringLiteral("p%1.jpg").arg(c.size));
        ASSERT_TRUE(writeBytes(path, QByteArray(c.size, 'x')));
        const PhotoFileCheck check = checkPhotoFile(path, values);
        EXPECT_EQ(check.accepted, c.accepted) << c.size;
        EXPECT_EQ(check.refusedBySize, !c.accepted) << c.size;
        EXPECT_EQ(check.size, c.size);
    }
    // With both size switches off, the same 10239-byte file is accepted, so refusal by size
    // depends only on the switches. A missing path and a folder are refused whatever the switches
    // say.
    values.SkipSmallFiles = values.SkipLargeFiles = false;
    EXPECT_TRUE(checkPhotoFile(dir.filePath(QStringLiteral("p10239.jpg")), values).accepted);
    EXPECT_FALSE(checkPhotoFile(dir.filePath(QStringLiteral("missing.jpg")), values).accepted);
    EXPECT_FALSE(checkPhotoFile(dir.path(), values).accepted) << "a folder is never a photo";
}

TEST(PhotoFilter, PacksLocalTimeAsDosDateTime)
{
    EXPECT_EQ(packDosDateTime(QDateTime(QDate(2026, 12, 12), QTime(13, 45, 31))), 1569484207);
    EXPECT_EQ(packDosDateTime(QDateTime(QDate(1979, 12, 31), QTime(23, 0))), 0);
    // A file that cannot be read gives -1, not 0, so callers can tell "no date" from a packed
    // value.
    EXPECT_EQ(fileDosDateTime(QStringLiteral("/no/such/file.jpg")), -1);
}

// dateSortOrder returns source indices in sorted order. Ascending {5,5,3} gives {2,0,1}: index 2
// (date 3) comes first and the two 5s keep their order 0,1. Descending {3,5,5} gives {1,2,0}: the
// equal 5s keep their order here too.
TEST(AlbumOrder, DateSortIsStableAndMeasuresZeroDatesAgain)
{
    EXPECT_EQ(dateSortOrder({5, 5, 3}, false), (std::vector<int>{2, 0, 1}));
    EXPECT_EQ(dateSortOrder({3, 5, 5}, true), (std::vector<int>{1, 2, 0}));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.jpg"));
    ASSERT_TRUE(writeBytes(path, QByteArray(10, 'x')));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)), QFileDevice::FileModificationTime));
    file.close();
    // With FileDate left at its default, the key is taken from the file's modification time. A
    // missing file gives -1, and a nonzero FileDate such as 77 is used as it is, without touching
    // the disk.
    FileStorage record;
    record.WorkingPath = path;
    EXPECT_EQ(dateSortKey(record), packDosDateTime(QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6))));
    record.WorkingPath = dir.filePath(QStringLiteral("gone.jpg"));
    EXPECT_EQ(dateSortKey(record), -1);
    record.FileDate = 77;
    EXPECT_EQ(dateSortKey(record), 77);
}

// Runs with the forms started and subfolders "a" and "b" made under the fixture's folder. Paths
// are built by plain concatenation, so folder must end in a separator.
class SelectionTest : public FormFixture
{
protected:
    void SetUp() override
    {
        FormFixture::SetUp();
        start();
        // Every test works through tsOne; the helpers below read its file model and list through
        // this pointer.
        selection = frmMain->tsOne;
        ASSERT_TRUE(QDir(folder).mkpath(QStringLiteral("a")));
        ASSERT_TRUE(QDir(folder).mkpath(QStringLiteral("b")));
    }

    // Writes size bytes of 'x' at folder + relative. The 20000-byte default is above the
    // 10240-byte small limit used in these tests. The check is EXPECT, so a failed write does not
    // stop the test.
    QString photo(const QString &relative, qint64 size = 20000)
    {
        const QString path = folder + relative;
        EXPECT_TRUE(writeBytes(path, QByteArray(size, 'x')));
        return path;
    }

    // Lists the folder and waits until the background listing has filled the model.
    QModelIndex show(const QString &relative, int expected)
    {
        // showFolder starts the listing but does not finish it; the loop polls for up to 5 seconds
        // and handles events in 20 ms slices so the listing can deliver rows.
        selection->showFolder(folder + relative);
        PhotoFileModel *model = selection->fileModel();
        QElapsedTimer timer;
        timer.start();
        QModelIndex root;
        while (timer.elapsed() < 5000) {
            // The root index is read again on every pass because the view's root can change while
            // the listing fills, and a stale index would count the wrong rows.
            root = selection->fileList->rootIndex();
            if (model->rowCount(root) >= expected)
                break;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        EXPECT_EQ(model->rowCount(root), expected);
        return root;
    }

    // Finds the row by display name and ticks it through setData with CheckStateRole, the same
    // path a click on the check box takes. Its ASSERT and FAIL end only this helper, not the
    // calling test.
    void tick(const QModelIndex &root, const QString &name)
    {
        PhotoFileModel *model = selection->fileModel();
        for (int r = 0; r < model->rowCount(root); ++r) {
            const QModelIndex index = model->index(r, 0, root);
            if (index.data().toString() == name) {
                ASSERT_TRUE(model->setData(index, Qt::Checked, Qt::CheckStateRole));
                return;
            }
        }
        FAIL() << "not listed: " << name.toStdString();
    }

    // Returns false both for an unticked row and for a name that is not listed, so callers must
    // already know the name is shown.
    bool ticked(const QModelIndex &root, const QString &name)
    {
        PhotoFileModel *model = selection->fileModel();
        for (int r = 0; r < model->rowCount(root); ++r) {
            const QModelIndex index = model->index(r, 0, root);
            if (index.data().toString() == name)
                return index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        }
        return false;
    }

    SelectPhotosPage *selection = nullptr;
};

// Of five files, "c.tiff" and "d.jfif" are refused by extension and the folder "sub.jpg" is
// refused as a folder, which leaves 3 rows. Their order follows the extension without regard to
// case (JPG, png, Tif), not the base name, since "z" comes before "a".
TEST_F(SelectionTest, ListsOnlyPictureFilesSortedByType)
{
    for (const char *name : {"a/z.JPG", "a/b.Tif", "a/c.tiff", "a/d.jfif", "a/a.png"})
        photo(QString::fromLatin1(name));
    QDir(folder).mkpath(QStringLiteral("a/sub.jpg"));
    const QModelIndex root = show(QStringLiteral("a"), 3);
    QStringList names;
    for (int r = 0; r < selection->fileModel()->rowCount(root); ++r)
        names << selection->fileModel()->index(r, 0, root).data().toString();
    EXPECT_EQ(names, (QStringList{QStringLiteral("z.JPG"), QStringLiteral("a.png"), QStringLiteral("b.Tif")}));
}

// Page Down and Page Up move the thumbnails by what the list shows at once,
// also when it shows fewer rows than a whole page of the icon view.
TEST_F(SelectionTest, PageDownAndPageUpMoveTheFileList)
{
    for (int i = 0; i < 40; ++i)
        photo(QStringLiteral("a/p%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
    show(QStringLiteral("a"), 40);
    ShellFileList *list = selection->fileList;
    // The panel is kept so the list can be put back at the end; until then the list is a top-level
    // window that can take any size.
    QWidget *const panel = list->parentWidget();
    // The 150-pixel height shows fewer rows than a full page of the icon view, the case the
    // comment above the test names.
    for (const QSize size : {QSize(300, 260), QSize(300, 150), QSize(700, 500)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        // setParent(nullptr) hides the widget, so show() and a new layout are needed before the
        // keys can move anything.
        list->setParent(nullptr);
        list->resize(size);
        list->show();
        list->doItemsLayout();
        QCoreApplication::processEvents();
        // The view's own root: an index kept from before the events may point into a mapping the
        // sorting model has rebuilt meanwhile, as the listing's details come in.
        list->setCurrentIndex(selection->fileModel()->index(0, 0, list->rootIndex()));
        // Starting from row 0 with the scroll bar at the top means any movement seen below comes
        // from the key itself.
        list->verticalScrollBar()->setValue(0);
        QKeyEvent pageDown(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
        QApplication::sendEvent(list, &pageDown);
        const int row = list->currentIndex().row();
        EXPECT_GT(row, 0);
        EXPECT_GT(list->verticalScrollBar()->value(), 0);
        // The new current item must at least overlap the viewport, so paging keeps it on screen
        // and does not just move the selection.
        EXPECT_TRUE(list->viewport()->rect().intersects(list->visualRect(list->currentIndex())));
        QKeyEvent pageUp(QEvent::KeyPress, Qt::Key_PageUp, Qt::NoModifier);
        QApplication::sendEvent(list, &pageUp);
        // Page Up must undo Page Down exactly and come back to row 0 at every size.
        EXPECT_EQ(list->currentIndex().row(), 0);
        list->hide();
    }
    list->setParent(panel);
}

// Ticks are kept by path across folder changes: "two.jpg" stays ticked after visiting "b". The
// ticked add follows tick order (two, three, one), not folder order or name order.
TEST_F(SelectionTest, TicksSurviveFolderChangesAndAreAddedInTickOrder)
{
    photo(QStringLiteral("a/one.jpg"));
    photo(QStringLiteral("a/two.jpg"));
    photo(QStringLiteral("b/three.jpg"));
    QModelIndex root = show(QStringLiteral("a"), 2);
    tick(root, QStringLiteral("two.jpg"));
    root = show(QStringLiteral("b"), 1);
    tick(root, QStringLiteral("three.jpg"));
    root = show(QStringLiteral("a"), 2);
    tick(root, QStringLiteral("one.jpg"));
    EXPECT_TRUE(ticked(root, QStringLiteral("two.jpg")));

    selection->CopyAllSelectedPhotostoPhotoAlbum1Click();
    EXPECT_EQ(albumTexts(),
              (QStringList{QStringLiteral("two.jpg"), QStringLiteral("three.jpg"), QStringLiteral("one.jpg")}));
    // Record 1 is "three.jpg" from folder "b". Its size and a nonzero date are filled in when it
    // is added, so a later date sort need not measure it again.
    EXPECT_EQ(frmMain->Photos->record(1)->SourcePath, folder + QStringLiteral("b/three.jpg"));
    EXPECT_EQ(frmMain->Photos->record(1)->FileSize, 20000);
    EXPECT_NE(frmMain->Photos->record(1)->FileDate, 0);
    EXPECT_TRUE(values->PhotosAdded);
    EXPECT_TRUE(values->AlbumModified);
    EXPECT_TRUE(dialogs.boxes().isEmpty());
}

// "IMG_1.jpg" and "img_1.JPG" live in different folders but differ only in case, so the second one
// counts as already in the album.
TEST_F(SelectionTest, AddTickedRefusesANameAlreadyInTheAlbumIgnoringCase)
{
    photo(QStringLiteral("a/IMG_1.jpg"));
    photo(QStringLiteral("b/img_1.JPG"));
    QModelIndex root = show(QStringLiteral("a"), 1);
    tick(root, QStringLiteral("IMG_1.jpg"));
    selection->CopyAllSelectedPhotostoPhotoAlbum1Click();
    ASSERT_EQ(frmMain->Photos->count(), 1);
    // Dropping the ticks leaves only the "b" photo ticked, so the refusal below comes from the
    // duplicate name alone.
    selection->checks().clear();

    root = show(QStringLiteral("b"), 1);
    tick(root, QStringLiteral("img_1.JPG"));
    const int beeps = dialogs.beeps();
    selection->CopyAllSelectedPhotostoPhotoAlbum1Click();
    EXPECT_EQ(frmMain->Photos->count(), 1);
    ASSERT_EQ(dialogs.boxes().size(), 1);
    EXPECT_EQ(dialogs.boxes()[0].kind, ui::BoxKind::Warning);
    EXPECT_EQ(dialogs.boxes()[0].text, QStringLiteral("The checked photo(s) are already in the photo album!"));
    // A ticked add that adds nothing warns with one message box and one beep.
    EXPECT_EQ(dialogs.beeps(), beeps + 1);

    // Add all passes over it silently.
    dialogs.clear();
    selection->CopyAllPhotostoPhotoAlbum1Click();
    EXPECT_EQ(frmMain->Photos->count(), 1);
    EXPECT_TRUE(dialogs.boxes().isEmpty());
}

// With nothing ticked, the ticked add reports that first. Later it shows that a photo refused by
// size gets the same "already in the photo album" warning and a beep.
TEST_F(SelectionTest, AddTickedWithNothingTickedAndSizeFilterMessages)
{
    selection->CopyAllSelectedPhotostoPhotoAlbum1Click();
    ASSERT_EQ(dialogs.boxes().size(), 1);
    EXPECT_EQ(dialogs.boxes()[0].text, QStringLiteral("No photo(s) are checked!"));

    values->SkipSmallFiles = true;
    values->SmallFileSize = 10;
    // 10239 bytes is one byte under the 10240 limit set by SmallFileSize 10, and 10240 is exactly
    // at it and is accepted.
    photo(QStringLiteral("a/small.jpg"), 10239);
    photo(QStringLiteral("a/exact.jpg"), 10240);
    const QModelIndex root = show(QStringLiteral("a"), 2);
    tick(root, QStringLiteral("small.jpg"));
    dialogs.clear();
    selection->CopyAllSelectedPhotostoPhotoAlbum1Click();
    EXPECT_EQ(dialogs.beeps(), 1);
    ASSERT_EQ(dialogs.boxes().size(), 1);
    EXPECT_EQ(dialogs.boxes()[0].text, QStringLiteral("The checked photo(s) are already in the photo album!"));

    dialogs.clear();
    // Add all skips the refused file without a message or beep, adds only "exact.jpg", and leaves
    // that file ticked.
    selection->CopyAllPhotostoPhotoAlbum1Click();
    EXPECT_EQ(albumTexts(), QStringList{QStringLiteral("exact.jpg")});
    EXPECT_EQ(dialogs.beeps(), 0) << "add all refuses silently";
    EXPECT_TRUE(ticked(root, QStringLiteral("exact.jpg"))) << "add all ticks what it lists";
}

// Each cache file holds its own index as text, so after removing album entries 1 and 3 the
// contents show which old entry each remaining file came from.
TEST_F(SelectionTest, RemovingEntriesOneAndThreeOfFiveRenumbersTheCache)
{
    QDir(folder).mkpath(QStringLiteral("temp"));
    for (int i = 0; i < 5; ++i) {
        addPhoto(QStringLiteral("p%1.jpg").arg(i));
        QFile cache(ThumbCacheFileName(folder, i));
        ASSERT_TRUE(cache.open(QIODevice::WriteOnly));
        cache.write(QByteArray::number(i));
    }
    QItemSelectionModel *sel = selection->lbImages->selectionModel();
    sel->select(frmMain->Photos->index(1), QItemSelectionModel::Select);
    sel->select(frmMain->Photos->index(3), QItemSelectionModel::Select);
    selection->RemoveSelectedPhotos1Click();

    EXPECT_EQ(albumTexts(),
              (QStringList{QStringLiteral("p0.jpg"), QStringLiteral("p2.jpg"), QStringLiteral("p4.jpg")}));
    EXPECT_EQ(frmMain->Photos->record(1)->SourcePath, folder + QStringLiteral("p2.jpg"));
    // Caches move down with their photos: slot 1 now holds old entry 2 and slot 2 holds old 4.
    // Slots 3 and 4 are deleted, not left over from before.
    EXPECT_EQ(readBytes(ThumbCacheFileName(folder, 0)), "0");
    EXPECT_EQ(readBytes(ThumbCacheFileName(folder, 1)), "2");
    EXPECT_EQ(readBytes(ThumbCacheFileName(folder, 2)), "4");
    EXPECT_FALSE(QFile::exists(ThumbCacheFileName(folder, 3)));
    EXPECT_FALSE(QFile::exists(ThumbCacheFileName(folder, 4)));
    EXPECT_TRUE(values->AlbumModified);

    // With nothing selected, the removal shows a message and leaves the album as it is.
    sel->clearSelection();
    selection->RemoveSelectedPhotos1Click();
    ASSERT_EQ(dialogs.boxes().size(), 1);
    EXPECT_EQ(dialogs.boxes()[0].text, QStringLiteral("No photos are selected!"));
}

TEST_F(SelectionTest, RemoveAllAsksFirstAndAnEmptyAlbumIsStillMarkedChanged)
{
    addPhoto(QStringLiteral("x.jpg"));
    // The queued answer is used by the next question box: No leaves the one photo in place.
    dialogs.queueAnswer(ui::BoxAnswer::No);
    selection->RemoveALLPhotos1Click();
    EXPECT_EQ(frmMain->Photos->count(), 1);
    ASSERT_EQ(dialogs.boxes().size(), 1);
    EXPECT_EQ(dialogs.boxes()[0].text,
              QStringLiteral("All photos will be removed from the photo album.\n\rIf you created captions and/or "
                             "descriptions they will also be removed - continue? "));
    dialogs.queueAnswer(ui::BoxAnswer::Yes);
    selection->RemoveALLPhotos1Click();
    EXPECT_EQ(frmMain->Photos->count(), 0);
    EXPECT_FALSE(values->PhotosAdded);

    // On an album that is already empty, no question is asked, yet AlbumModified is still set.
    dialogs.clear();
    values->AlbumModified = false;
    selection->RemoveALLPhotos1Click();
    EXPECT_TRUE(dialogs.boxes().isEmpty());
    EXPECT_TRUE(values->AlbumModified);
}

TEST_F(SelectionTest, SortByDateKeepsEqualDatesInOrder)
{
    // Dates 5, 5 and 3 are set by hand after each add, so the sort uses these values and does not
    // measure the files.
    for (const auto &[name, date] : {std::pair{"five-a.jpg", 5}, {"five-b.jpg", 5}, {"three.jpg", 3}}) {
        addPhoto(QString::fromLatin1(name));
        frmMain->Photos->record(frmMain->Photos->count() - 1)->FileDate = date;
    }
    // The first argument false sorts by date and the second true reverses the order. In both
    // directions the two 5s stay in the order five-a, five-b.
    selection->SortAlbum(false, false);
    EXPECT_EQ(albumTexts(),
              (QStringList{QStringLiteral("three.jpg"), QStringLiteral("five-a.jpg"), QStringLiteral("five-b.jpg")}));
    selection->SortAlbum(false, true);
    EXPECT_EQ(albumTexts(),
              (QStringList{QStringLiteral("five-a.jpg"), QStringLiteral("five-b.jpg"), QStringLiteral("three.jpg")}));

    // A record read from an album file has date 0: its file is measured now, a missing one is -1.
    const QString old = photo(QStringLiteral("a/from-album.jpg"));
    QFile file(old);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime(QDate(1999, 1, 1), QTime(12, 0)), QFileDevice::FileModificationTime));
    file.close();
    // makeRecord leaves FileDate at 0, so the sort measures "from-album.jpg" on disk.
    // "missing.jpg" points at a path that does not exist and gets key -1.
    frmMain->Photos->append(QStringLiteral("from-album.jpg"), PhotoList::makeRecord(old));
    frmMain->Photos->append(QStringLiteral("missing.jpg"), PhotoList::makeRecord(folder + QStringLiteral("gone.jpg")));
    selection->SortAlbum(false, false);
    EXPECT_EQ(albumTexts(),
              (QStringList{QStringLiteral("missing.jpg"), QStringLiteral("three.jpg"), QStringLiteral("five-a.jpg"),
                           QStringLiteral("five-b.jpg"), QStringLiteral("from-album.jpg")}))
        << "1999 packs above the small test dates; the missing file sorts first";
}

// A name sort ignores case: "B.jpg" comes before "c.jpg", and after the add "a.jpg" comes before
// "B.jpg", although 'a' is above 'B' in character codes.
TEST_F(SelectionTest, AfterANameSortAnAddedPhotoTakesItsPlaceAndTheCacheIsCleared)
{
    addPhoto(QStringLiteral("c.jpg"));
    addPhoto(QStringLiteral("B.jpg"));
    selection->SortAlbum(true, false);
    EXPECT_EQ(albumTexts(), (QStringList{QStringLiteral("B.jpg"), QStringLiteral("c.jpg")}));

    // An empty cache file at slot 0 is enough to show whether adding into a sorted album throws
    // the cache away.
    QDir(folder).mkpath(QStringLiteral("temp"));
    QFile cache(ThumbCacheFileName(folder, 0));
    ASSERT_TRUE(cache.open(QIODevice::WriteOnly));
    cache.close();
    photo(QStringLiteral("a/a.jpg"));
    show(QStringLiteral("a"), 1);
    selection->CopyAllPhotostoPhotoAlbum1Click();
    // The new photo goes into its sorted place at position 0, not at the end, which moves every
    // existing photo up by one.
    EXPECT_EQ(albumTexts(), (QStringList{QStringLiteral("a.jpg"), QStringLiteral("B.jpg"), QStringLiteral("c.jpg")}));
    EXPECT_FALSE(QFile::exists(ThumbCacheFileName(folder, 0))) << "positions moved, so the cache must go";
}

// Showing a missing folder gives one warning that names the folder. The page then still lists
// another folder and adds from it.
TEST_F(SelectionTest, AFolderThatCannotBeReadIsReportedAndTheListStaysUsable)
{
    selection->showFolder(folder + QStringLiteral("vanished"));
    ASSERT_EQ(dialogs.boxes().size(), 1);
    EXPECT_EQ(dialogs.boxes()[0].kind, ui::BoxKind::Warning);
    EXPECT_TRUE(dialogs.boxes()[0].text.contains(QStringLiteral("vanished")));
    photo(QStringLiteral("b/ok.jpg"));
    show(QStringLiteral("b"), 1);
    selection->CopyAllPhotostoPhotoAlbum1Click();
    EXPECT_EQ(albumTexts(), QStringList{QStringLiteral("ok.jpg")});
}

TEST_F(SelectionTest, RenamingAFolderKeepsItsTicksAndTheListFollows)
{
    photo(QStringLiteral("a/one.jpg"));
    const QModelIndex root = show(QStringLiteral("a"), 1);
    tick(root, QStringLiteral("one.jpg"));
    // The folder is renamed on disk first, then the page is told through dirTreeEdited with the
    // parent folder, old name and new name. The tick made under the old name must still be found
    // under the new path.
    ASSERT_TRUE(QDir(folder).rename(QStringLiteral("a"), QStringLiteral("renamed")));
    selection->dirTreeEdited(folder, QStringLiteral("a"), QStringLiteral("renamed"));
    EXPECT_EQ(selection->folder(), folder + QStringLiteral("renamed"));
    selection->CopyAllSelectedPhotostoPhotoAlbum1Click();
    ASSERT_EQ(frmMain->Photos->count(), 1);
    EXPECT_EQ(frmMain->Photos->record(0)->SourcePath, folder + QStringLiteral("renamed/one.jpg"));
}

TEST_F(SelectionTest, OpeningAPhotoOpensItsSourceAndAnEmptyListDoesNothing)
{
    // A double-click on the empty album opens nothing. With a current item, the item's source file
    // is opened as a local URL.
    selection->lbImagesDblClick();
    EXPECT_TRUE(dialogs.openedUrls().isEmpty());
    addPhoto(QStringLiteral("x.jpg"));
    selection->lbImages->setCurrentIndex(frmMain->Photos->index(0));
    selection->lbImagesDblClick();
    ASSERT_EQ(dialogs.openedUrls().size(), 1);
    EXPECT_EQ(dialogs.openedUrls()[0].toLocalFile(), folder + QStringLiteral("x.jpg"));
}

TEST_F(SelectionTest, FormatsDialogShowsTheFilterInForceAndMendsBadSizes)
{
    // A machine without settings: the size filter is off, and the dialog says so.
    EXPECT_FALSE(values->SkipSmallFiles);
    // FormShow loads the controls from the values in force. With no stored settings the size
    // filter is off, while the size edit still shows 10.
    frmFileTypes->FormShow();
    EXPECT_FALSE(frmFileTypes->cbIgnoreSmallFiles->isChecked());
    EXPECT_EQ(frmFileTypes->edSmallFileSize->text(), QStringLiteral("10"));
    // Saving writes each switch to the machine settings as "0" or "1".
    frmFileTypes->btnSaveClick();
    EXPECT_FALSE(values->SkipSmallFiles);
    EXPECT_EQ(machine.values.value(QStringLiteral("SkipSmallFiles")), QStringLiteral("0"));

    frmFileTypes->cbIgnoreSmallFiles->setChecked(true);
    // The text "abc" is not a number, so saving puts 10 back in both the edit and the stored
    // setting.
    frmFileTypes->edSmallFileSize->setText(QStringLiteral("abc"));
    frmFileTypes->cbPSD->setChecked(true);
    frmFileTypes->btnSaveClick();
    EXPECT_TRUE(values->SkipSmallFiles);
    EXPECT_EQ(machine.values.value(QStringLiteral("SkipSmallFiles")), QStringLiteral("1"));
    EXPECT_EQ(frmFileTypes->edSmallFileSize->text(), QStringLiteral("10"));
    EXPECT_EQ(machine.values.value(QStringLiteral("SmallFileSize")), QStringLiteral("10"));
    EXPECT_EQ(values->SmallFileSize, 10);
    EXPECT_EQ(machine.values.value(QStringLiteral("PSD")), QStringLiteral("1"));
    EXPECT_EQ(machine.values.value(QStringLiteral("BMP")), QStringLiteral("0"));

    // Edits left by Cancel give way to what is in force at the next showing;
    // the format switches come from the stored settings.
    machine.values.insert(QStringLiteral("PSD"), QStringLiteral("0"));
    frmFileTypes->edLargeFileSize->setText(QStringLiteral("999"));
    frmFileTypes->cbIgnoreLargeFiles->setChecked(true);
    frmFileTypes->FormShow();
    EXPECT_EQ(frmFileTypes->edLargeFileSize->text(), QStringLiteral("200"));
    EXPECT_FALSE(frmFileTypes->cbIgnoreLargeFiles->isChecked());
    EXPECT_TRUE(frmFileTypes->cbIgnoreSmallFiles->isChecked());
    EXPECT_FALSE(frmFileTypes->cbPSD->isChecked());
}
