/*
 * Tests the main window's album-file commands from end to end. The areas covered are saving,
 * closing and reopening albums, new albums, the question about unsaved changes, unreadable files,
 * faulty templates, limits on numbers, background fields, and template preferences. Each test
 * starts the forms through FormFixture and clicks real buttons and menu items. File names, answers
 * and modal callbacks are queued on the fixture's dialogs object before the step that asks for
 * them, and a question with nothing queued is taken as Cancel. Results are read back from the
 * shared values state, the INI files written to disk, and the boxes and file dialogs that dialogs
 * recorded.
 */
#include "formfixture.h"

#include "album/ui/albumfilecommands.h"
#include "album/ui/configurepage.h"
#include "album/ui/mainmenu.h"
#include "album/ui/outputfolderpage.h"
#include "album/ui/selectphotospage.h"
#include "album/ui/tcolorspeedbutton.h"
#include "album/ui/templatecommands.h"
#include "album/ui/tfrmnewcatalog.h"
#include "album/ui/tfrmeditor.h"
#include "album/ui/tfrmpreview.h"
#include "platform/ini/inifile.h"
#include "platform/ini/profile.h"
#include "tests/support/testfiles.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QEventLoop>
#include <QTimer>

#include <functional>

using namespace albumui;
using namespace document;
using namespace ini;
using namespace ui;

namespace {

using testsupport::readBytes;
using ui::BoxAnswer;
using ui::BoxButtons;

class AlbumFiles : public FormFixture
{
protected:
    // The base setup runs first, because folder comes from it. The two folders and the Beach
    // template must exist before any test starts the forms, so the template list already holds
    // Beach at start. The first test counts two entries: the basic album and Beach.
    void SetUp() override
    {
        FormFixture::SetUp();
        QDir().mkpath(folder + QStringLiteral("ALBUMS"));
        QDir().mkpath(folder + QStringLiteral("pictures"));
        writeTemplate(QStringLiteral("Beach"), 640, 480);
    }

    // Writes a white BMP and its CFG side by side under ALBUMS. ASSERT_TRUE inside this void
    // helper ends only the helper, not the calling test.
    void writeTemplate(const QString &name, int width, int height, const QByteArray &cfg = {})
    {
        QImage picture(width, height, QImage::Format_RGB32);
        picture.fill(Qt::white);
        ASSERT_TRUE(picture.save(folder + QStringLiteral("ALBUMS/") + name + QStringLiteral(".bmp"), "BMP"));
        QFile file(folder + QStringLiteral("ALBUMS/") + name + QStringLiteral(".CFG"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // An empty cfg selects the default of 3 thumbnails per row and 2 rows per page, so this
        // helper can never write an empty CFG.
        file.write(cfg.isEmpty() ? QByteArray("[Size]\r\nThumbnails Per Row=3\r\nRows Per Page=2\r\n") : cfg);
    }

    // Writes a 40x30 JPG under pictures and returns its full path. The result of save is not
    // checked here; later reads of the file show any failure.
    QString photo(const QString &name)
    {
        const QString path = folder + QStringLiteral("pictures/") + name;
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        image.save(path, "JPG");
        return path;
    }

    // Gives the two records a caption and a description, so that a save and reopen must carry
    // non-default fields. It then marks the album modified, as a user edit would.
    void addPhotos()
    {
        for (const char *name : {"one.jpg", "two.jpg"})
            frmMain->Photos->append(QLatin1String(name), PhotoList::makeRecord(photo(QLatin1String(name))));
        frmMain->Photos->record(0)->Caption = QStringLiteral("First");
        frmMain->Photos->record(1)->Description = {QStringLiteral("a"), QStringLiteral("b")};
        values->state.AlbumModified = true;
    }

    // Calls the change handler directly after setting the index. A name that is not in the list
    // gives index -1.
    void chooseTemplate(const QString &name)
    {
        frmMain->tsTwo->cbPhotoAlbum->setCurrentIndex(frmMain->tsTwo->cbPhotoAlbum->findText(name));
        frmMain->Templates->cbPhotoAlbumChange();
    }

    AlbumFileCommands &files() { return *frmMain->AlbumFiles; }
    // constLast needs at least one recorded box, so call this only after a box is known to have
    // been shown.
    const ui::ShownBox &lastBox() const { return dialogs.boxes().constLast(); }

    // Saves the current album as folder + name through the save dialog.
    void saveAs(const QString &name)
    {
        // The file name is queued before the call because the save dialog takes the next queued
        // file.
        dialogs.queueFile(folder + name);
        ASSERT_TRUE(files().SaveCatalogAs());
    }
};

TEST_F(AlbumFiles, SaveCloseRestartAndReopenFromTheLastAlbumItem)
{
    startAndShow();
    // Two entries: the built-in basic album plus the Beach template written in SetUp.
    ASSERT_EQ(frmMain->tsTwo->cbPhotoAlbum->count(), 2);
    EXPECT_EQ(frmMain->tsTwo->cbPhotoAlbum->itemText(0), QStringLiteral("<Basic Photo Album>"));
    addPhotos();
    chooseTemplate(QStringLiteral("Beach"));
    EXPECT_TRUE(values->files.TemplateSelected);
    EXPECT_EQ(frmCatalogPref->edThumbsPerRow->text(), QStringLiteral("3"));
    frmMain->tsTwo->edAlbumTitle->setText(QStringLiteral("Sommer på Fanø"));
    frmMain->tsThree->edIndexPageBgFileName->setText(folder + QStringLiteral("index.gif"));
    frmMain->tsThree->edPhotoTileBgFileName->setText(folder + QStringLiteral("tile.gif"));

    // The save button: the first save asks for a name; one without the
    // extension gets ".CAT". The button is grey until 100 ms after the save.
    dialogs.queueFile(folder + QStringLiteral("trip"));
    // The first save has no file name yet, so it opens the save dialog, which takes the queued
    // name "trip".
    frmMain->ToolButtons[2]->click();
    EXPECT_EQ(frmMain->SaveButton->Color(), 0x808080);
    // A nested event loop runs for 200 ms, twice the grey period, so the timer that restores the
    // button colour can fire before the check.
    QEventLoop wait;
    QTimer::singleShot(200, &wait, &QEventLoop::quit);
    wait.exec();
    EXPECT_EQ(frmMain->SaveButton->Color(), FormColor);
    const QString path = folder + QStringLiteral("trip.CAT");
    ASSERT_TRUE(QFile::exists(path));
    // The first save dialog opens in the catalog folder and suggests a name that begins with
    // "Album_".
    EXPECT_EQ(dialogs.fileDialogs().constLast().folder, folder + QStringLiteral("catalog"));
    EXPECT_TRUE(dialogs.fileDialogs().constLast().fileName.startsWith(QStringLiteral("Album_")));
    EXPECT_FALSE(values->state.AlbumModified);
    EXPECT_EQ(frmMain->windowTitle(), QStringLiteral("Pixoria 3.10 - Photo Album Name :  [trip.CAT]"));
    ASSERT_TRUE(frmMain->AlbumFiles->LastCatalogMenuItem);
    EXPECT_EQ(frmMain->AlbumFiles->LastCatalogMenuItem->text(), QStringLiteral("TRIP.CAT"));

    // A second save writes without a dialog.
    const int fileDialogs = dialogs.fileDialogs().size();
    values->state.AlbumModified = true;
    frmMain->Menu->SaveCatalog->trigger();
    EXPECT_EQ(dialogs.fileDialogs().size(), fileDialogs);
    EXPECT_FALSE(values->state.AlbumModified);

    // Closing a saved album asks nothing and resets the photos, the title, the template choice and
    // the background edit.
    frmMain->Menu->CloseCatalog1->trigger();
    EXPECT_EQ(frmMain->Photos->count(), 0);
    EXPECT_EQ(frmMain->windowTitle(), QStringLiteral("Pixoria 3.10"));
    EXPECT_EQ(frmMain->tsTwo->cbPhotoAlbum->currentIndex(), 0);
    EXPECT_TRUE(frmMain->tsThree->edPhotoTileBgFileName->text().isEmpty());
    EXPECT_TRUE(dialogs.boxes().isEmpty());

    // Restart: the last album is offered, not opened.
    frmMain->close();
    DestroyForms();
    startAndShow();
    ASSERT_TRUE(frmMain->AlbumFiles->LastCatalogMenuItem);
    EXPECT_EQ(frmMain->Photos->count(), 0);
    // The reopened album is unmodified, so opening it asks no question.
    frmMain->AlbumFiles->LastCatalogMenuItem->trigger();
    EXPECT_TRUE(dialogs.boxes().isEmpty());
    ASSERT_EQ(frmMain->Photos->count(), 2);
    EXPECT_EQ(frmMain->Photos->record(0)->Caption, QStringLiteral("First"));
    EXPECT_EQ(frmMain->Photos->record(1)->Description, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(frmMain->tsTwo->cbPhotoAlbum->currentText(), QStringLiteral("Beach"));
    EXPECT_TRUE(values->files.TemplateSelected);
    EXPECT_EQ(frmMain->tsTwo->edAlbumTitle->text(), QStringLiteral("Sommer på Fanø"));
    // The index background is checked through its mirror and the tile background through its edit,
    // so both paths of the reopen are covered.
    EXPECT_EQ(values->mirrors.IndexPageBgFileName, folder + QStringLiteral("index.gif"));
    EXPECT_EQ(frmMain->tsThree->edPhotoTileBgFileName->text(), folder + QStringLiteral("tile.gif"));
    EXPECT_EQ(frmMain->windowTitle(), QStringLiteral("Pixoria 3.10 - Photo Album Name - [trip.CAT]"));
    EXPECT_FALSE(values->state.AlbumModified);
    EXPECT_TRUE(values->state.PhotosAdded && values->state.OutputFolderOK);
}

// File > New names an album that has no file until it is saved: quitting
// without saving it keeps the last saved album for the next start.
TEST_F(AlbumFiles, NewAlbumLeftUnsavedKeepsTheLastSavedAlbum)
{
    startAndShow();
    addPhotos();
    saveAs(QStringLiteral("trip.CAT"));
    // typeAndPressOK queues a callback that fills the new-album dialog with "later" and accepts
    // it. The test then finds the album named later.CAT, with the extension added.
    dialogs.queueModal(typeAndPressOK(QStringLiteral("later")));
    frmMain->Menu->NewCatalog1->trigger();
    ASSERT_EQ(values->files.CatalogName, QStringLiteral("later.CAT"));
    // No answer is queued for this exit, and the next start still offers trip.CAT. A named album
    // that was never written does not replace the last saved one.
    frmMain->close();
    DestroyForms();

    startAndShow();
    ASSERT_TRUE(frmMain->AlbumFiles->LastCatalogMenuItem);
    EXPECT_EQ(frmMain->AlbumFiles->LastCatalogMenuItem->text(), QStringLiteral("trip.CAT"));
    EXPECT_EQ(values->files.LastCatalogPath, folder + QStringLiteral("trip.CAT"));

    // Saved at the question on the way out, the new album is the last one.
    dialogs.queueModal(typeAndPressOK(QStringLiteral("later")));
    frmMain->Menu->NewCatalog1->trigger();
    // Marking the album modified makes the exit ask. The queued Yes saves later.CAT, which the
    // next start then reports as the last path.
    values->state.AlbumModified = true;
    dialogs.queueAnswer(BoxAnswer::Yes);
    frmMain->close();
    DestroyForms();
    startAndShow();
    EXPECT_EQ(values->files.LastCatalogPath, folder + QStringLiteral("later.CAT"));
}

// Every road that puts the album away asks first while it has unsaved
// changes; Cancel keeps it as it is.
TEST_F(AlbumFiles, UnsavedChangesAreNeverLostWithoutAQuestion)
{
    startAndShow();
    addPhotos();
    saveAs(QStringLiteral("kept.CAT"));
    // The copy gives a second album file that holds both photos, for the open road and the Yes
    // case below.
    const QString other = folder + QStringLiteral("other.CAT");
    QFile::copy(folder + QStringLiteral("kept.CAT"), other);
    // Each road is a way of putting the current album away, and each one is run against the same
    // unsaved change.
    const struct
    {
        const char *road;
        std::function<void()> run;
    } roads[] = {
        {"open",
         [&] {
             dialogs.queueFile(other);
             frmMain->Menu->OpenCatalog1->trigger();
         }},
        {"last album", [&] { frmMain->AlbumFiles->LastCatalogMenuItem->trigger(); }},
        {"new", [&] { frmMain->ToolButtons[0]->click(); }},
        {"close", [&] { frmMain->Menu->CloseCatalog1->trigger(); }},
        {"exit", [&] { EXPECT_FALSE(frmMain->close()); }},
    };
    // Each pass removes the second photo, marks the album modified and clears the record. With
    // nothing queued, the question is answered Cancel. The checks require exactly one
    // Yes/No/Cancel box and an album left untouched with one photo, still modified, and no further
    // dialog such as the new-album dialog. Adding two.jpg back at the end lets the next road start
    // from two photos.
    for (const auto &road : roads) {
        frmMain->Photos->removeAt(1);
        values->state.AlbumModified = true;
        dialogs.clear();
        road.run(); // nothing queued: the question is answered Cancel
        ASSERT_EQ(dialogs.boxes().size(), 1) << road.road;
        EXPECT_EQ(lastBox().buttons, BoxButtons::YesNoCancel) << road.road;
        EXPECT_TRUE(lastBox().text.startsWith(QStringLiteral("Photo Album [kept.CAT] has changed - Save ")))
            << road.road;
        EXPECT_EQ(frmMain->Photos->count(), 1) << road.road;
        EXPECT_TRUE(values->state.AlbumModified) << road.road;
        EXPECT_TRUE(dialogs.modalDialogs().isEmpty()) << road.road;
        frmMain->Photos->append(QStringLiteral("two.jpg"), PhotoList::makeRecord(photo(QStringLiteral("two.jpg"))));
    }

    // Yes saves first; No goes on without saving.
    frmMain->Photos->removeAt(1);
    dialogs.queueAnswer(BoxAnswer::Yes);
    dialogs.queueFile(other);
    frmMain->Menu->OpenCatalog1->trigger();
    // kept.CAT was saved with one photo, so it has no second source file. The open then loads
    // other.CAT with both photos.
    EXPECT_EQ(IniFile(folder + QStringLiteral("kept.CAT"))
                  .ReadString(QStringLiteral("Files"), QStringLiteral("Source_File_2"), {}),
              QString());
    EXPECT_EQ(frmMain->Photos->count(), 2); // other.CAT has both photos
    values->state.AlbumModified = true;
    // No discards the change, and close returns true.
    dialogs.queueAnswer(BoxAnswer::No);
    EXPECT_TRUE(frmMain->close());
}

TEST_F(AlbumFiles, NewAlbumDialogChecksTheFolderTheFirstSaveWritesInto)
{
    startAndShow();
    const QString catalog = folder + QStringLiteral("catalog/");
    QFile taken(catalog + QStringLiteral("taken.CAT"));
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.close();

    // A name in use, and one that cannot be created, keep the dialog open with the reason.
    dialogs.queueModal(typeAndPressOK(QStringLiteral("taken")));
    frmMain->ToolButtons[0]->click();
    ASSERT_EQ(dialogs.boxes().size(), 1);
    EXPECT_EQ(lastBox().text, QStringLiteral("Photo Album [") + catalog
                                  + QStringLiteral("taken.CAT] already exists.\r\n\r\nPlease use a different name! "));
    EXPECT_TRUE(values->files.CatalogName.isEmpty());
    // A name with a subfolder that does not exist gives an error box that says the file cannot be
    // created, and the album still stays unnamed.
    dialogs.queueModal(typeAndPressOK(QStringLiteral("no folder/trip")));
    frmMain->ToolButtons[0]->click();
    ASSERT_EQ(dialogs.boxes().size(), 2);
    EXPECT_EQ(lastBox().kind, ui::BoxKind::Error);
    EXPECT_TRUE(lastBox().text.contains(QStringLiteral("cannot be created")));
    EXPECT_TRUE(values->files.CatalogName.isEmpty());

    // A free name: the album is named, and its first save writes there
    // without a dialog; a file that has come to that name meanwhile is not
    // replaced without a question.
    dialogs.queueModal(typeAndPressOK(QStringLiteral("trip")));
    frmMain->ToolButtons[0]->click();
    EXPECT_EQ(values->files.CatalogName, QStringLiteral("trip.CAT"));
    EXPECT_EQ(frmMain->windowTitle(), QStringLiteral("Pixoria 3.10 [trip.CAT]"));
    EXPECT_FALSE(QFile::exists(catalog + QStringLiteral("trip.CAT")));
    // A file appears at the album's name before its first save. The save then asks, takes No from
    // the empty queue, offers the save dialog and has it cancelled, so the other file's bytes
    // survive.
    QFile meanwhile(catalog + QStringLiteral("trip.CAT"));
    ASSERT_TRUE(meanwhile.open(QIODevice::WriteOnly));
    meanwhile.write("someone else's");
    meanwhile.close();
    dialogs.clear();
    frmMain->ToolButtons[2]->click(); // No, then the save dialog is cancelled
    ASSERT_EQ(dialogs.boxes().size(), 1);
    EXPECT_TRUE(lastBox().text.contains(QStringLiteral("already exists")));
    EXPECT_EQ(dialogs.fileDialogs().size(), 1);
    QFile check(catalog + QStringLiteral("trip.CAT"));
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), QByteArray("someone else's"));
    // Once the other file is gone, the first save writes straight to the name given at File > New,
    // with no box or dialog.
    check.remove();
    dialogs.clear();
    frmMain->ToolButtons[2]->click();
    EXPECT_TRUE(dialogs.boxes().isEmpty());
    EXPECT_TRUE(dialogs.fileDialogs().isEmpty());
    EXPECT_TRUE(QFile::exists(catalog + QStringLiteral("trip.CAT")));
}

TEST_F(AlbumFiles, AnAlbumFileThatCannotBeReadKeepsTheCurrentAlbum)
{
    startAndShow();
    addPhotos();
    saveAs(QStringLiteral("gone.CAT"));
    // The file is deleted behind the program. Reopening it from the last-album item shows the
    // error text exactly, keeps both photos and the album's name, and removes the item.
    QFile::remove(folder + QStringLiteral("gone.CAT"));
    frmMain->AlbumFiles->LastCatalogMenuItem->trigger();
    ASSERT_EQ(dialogs.boxes().size(), 1);
    EXPECT_EQ(lastBox().kind, ui::BoxKind::Error);
    EXPECT_EQ(lastBox().text, QStringLiteral("The photo album ") + folder
                                  + QStringLiteral("gone.CAT cannot be read: the file does not exist.\r\n"
                                                   "The current photo album stays open."));
    EXPECT_EQ(frmMain->Photos->count(), 2);
    EXPECT_EQ(values->files.CatalogName, QStringLiteral("gone.CAT"));
    EXPECT_EQ(frmMain->AlbumFiles->LastCatalogMenuItem, nullptr); // the file is gone: so is its item

    // A file that is there but is no album: reported, the item stays.
    saveAs(QStringLiteral("broken.CAT"));
    QFile broken(folder + QStringLiteral("broken.CAT"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.write("GIF89a\0\0\0", 9);
    broken.close();
    frmMain->AlbumFiles->LastCatalogMenuItem->trigger();
    EXPECT_TRUE(lastBox().text.contains(QStringLiteral("it is not a photo album file")))
        << lastBox().text.toStdString();
    EXPECT_EQ(frmMain->Photos->count(), 2);
    // The file still exists, so its menu item stays, unlike the case above.
    EXPECT_NE(frmMain->AlbumFiles->LastCatalogMenuItem, nullptr);
}

// Album files and template files that used to break the program.
TEST_F(AlbumFiles, TemplateFaults)
{
    // Lost is written before the start so it is listed, and its picture is removed later, at the
    // loop.
    writeTemplate(QStringLiteral("Lost"), 320, 200);
    startAndShow();
    addPhotos();
    // The grid template takes the thumb width as %1 and the column spacing as %2. The margins and
    // row settings stay fixed.
    const QString grid = QStringLiteral("[Size]\r\nLeft=40\r\nRight=40\r\nTop=40\r\nBottom=40\r\nThumbWidth=%1\r\n"
                                        "ThumbHeight=80\r\nSpacingRows=15\r\nSpacingCols=%2\r\n");
    const struct
    {
        const char *name;
        QString albumPart;  // [Preferences] of the album file
        QString extra;      // more lines
        const char *item;   // template chosen after the open
        const char *error;  // part of the one error box, or none
        // A null perRow skips the check of thumbnails per row.
        const char *perRow; // edThumbsPerRow after the open, or null
    } cases[] = {
        {"index beyond the list", QStringLiteral("Album Index=9\r\n"), QString(), "<Basic Photo Album>", nullptr,
         nullptr},
        {"picture gone", QStringLiteral("Album Filename=Lost\r\n"), QString(), "<Basic Photo Album>", "cannot be read",
         nullptr},
        {"grid of an unknown version", QStringLiteral("Album Filename=Beach\r\n"), grid.arg(80).arg(15), "Beach",
         nullptr, "5"},
        // A width of 0 is held to the preferences' lowest, so the grid no longer divides by 0.
        {"grid that would divide by 0", QStringLiteral("Album Filename=Beach\r\n"), grid.arg(0).arg(0), "Beach",
         "ThumbWidth=0 (now 1)", "560"},
    };
    QFile::remove(folder + QStringLiteral("ALBUMS/Lost.bmp")); // listed at start, gone now
    for (const auto &c : cases) {
        const QString path = folder + QStringLiteral("case.CAT");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The album file is rewritten for each case, with one photo and that case's Preferences
        // lines.
        file.write((QStringLiteral("[Files]\r\nSource_File_1=") + photo(QStringLiteral("one.jpg"))
                    + QStringLiteral("\r\n[Preferences]\r\n") + c.albumPart + c.extra)
                       .toUtf8());
        file.close();
        dialogs.clear();
        // The modified flag is cleared first, so the check at the end shows that the open itself
        // never marks the album changed.
        values->state.AlbumModified = false;
        ASSERT_TRUE(files().OpenTheCatalog(path)) << c.name;
        EXPECT_EQ(frmMain->tsTwo->cbPhotoAlbum->currentText(), QLatin1String(c.item)) << c.name;
        // TemplateSelected must be true exactly when a template other than the basic album ends up
        // chosen.
        EXPECT_EQ(values->files.TemplateSelected, QLatin1String(c.item) != QLatin1String("<Basic Photo Album>"));
        if (c.error) {
            ASSERT_EQ(dialogs.boxes().size(), 1) << c.name;
            EXPECT_TRUE(lastBox().text.contains(QLatin1String(c.error))) << c.name << lastBox().text.toStdString();
        } else {
            EXPECT_TRUE(dialogs.boxes().isEmpty()) << c.name;
        }
        if (c.perRow) {
            EXPECT_EQ(frmCatalogPref->edThumbsPerRow->text(), QLatin1String(c.perRow)) << c.name;
        }
        EXPECT_FALSE(values->state.AlbumModified) << c.name;
    }
}

// Sizes and counts from an album file that the preferences would never allow are held to their
// rules when File > Open reads it, and one warning names them.
TEST_F(AlbumFiles, OpeningHoldsNumbersToThePreferencesRules)
{
    startAndShow();
    const QString path = folder + QStringLiteral("crafted.CAT");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Every size and count is set past the preferences' limits. Only the opened photo is a normal
    // value.
    file.write((QStringLiteral("[Files]\r\nSource_File_1=") + photo(QStringLiteral("one.jpg"))
                + QStringLiteral("\r\n\r\n[Size]\r\nThumbWidth=40000\r\nThumbnails Per Row=65536\r\n"
                                 "Rows Per Page=65536\r\n\r\n[FTP Appearance]\r\nResize Image Type=2\r\n"
                                 "Resize Percentage=100000\r\nNew Photo Width=60000\r\n\r\n[Program]\r\n"
                                 "Version=3.03\r\n"))
                   .toUtf8());
    file.close();
    dialogs.clear();
    dialogs.queueFile(path);
    frmMain->Menu->OpenCatalog1->trigger();
    ASSERT_EQ(frmMain->Photos->count(), 1);
    ASSERT_EQ(dialogs.boxes().size(), 1);
    EXPECT_EQ(lastBox().kind, BoxKind::Warning);
    // The one warning must name each value with the number it was held to.
    for (const char *named :
         {"ThumbWidth=40000 (now 1000)", "Thumbnails Per Row=65536 (now 2)", "Rows Per Page=65536 (now 2)",
          "Resize Percentage=100000 (now 1000)", "New Photo Width=60000 (now 10000)"})
        EXPECT_TRUE(lastBox().text.contains(QLatin1String(named))) << named;
    EXPECT_EQ(frmCatalogPref->edThumbWidth->text(), QStringLiteral("1000"));
    EXPECT_EQ(frmCatalogPref->edPhotoResizePercentage->text(), QStringLiteral("1000"));
    EXPECT_EQ(values->mirrors.ThumbWidth, 1000);
    // Per row and rows per page are each held to 2, so their product is 4.
    EXPECT_EQ(values->mirrors.ThumbsPerRow * values->mirrors.RowsPerPage, 4);
    EXPECT_FALSE(values->state.AlbumModified);
}

TEST_F(AlbumFiles, BackgroundTypedAndSavedAtOnceIsStored)
{
    startAndShow();
    addPhotos();
    // insert types into the edit without leaving it. The change must still reach the modified flag
    // and the mirror, so a save straight away stores the typed name.
    frmMain->tsThree->edPhotoTileBgFileName->insert(QStringLiteral("/pics/tile.gif")); // typed; the edit is not left
    EXPECT_TRUE(values->state.AlbumModified);
    EXPECT_EQ(values->mirrors.PhotoTileBgFileName, QStringLiteral("/pics/tile.gif")); // generation reads this
    saveAs(QStringLiteral("bg.CAT"));
    EXPECT_EQ(IniFile(folder + QStringLiteral("bg.CAT"))
                  .ReadString(QStringLiteral("Preferences"), QStringLiteral("Background Image"), {}),
              QStringLiteral("/pics/tile.gif"));

    // "Select..": the chosen picture goes into the edit and its mirror.
    dialogs.queueFile(folder + QStringLiteral("chosen.png"));
    // The picture chosen from the backgrnd folder goes into the index-page edit and its mirror.
    frmMain->tsThree->btnThumbBgImageBrowse->click();
    EXPECT_EQ(dialogs.fileDialogs().constLast().folder, folder + QStringLiteral("backgrnd"));
    EXPECT_EQ(frmMain->tsThree->edIndexPageBgFileName->text(), folder + QStringLiteral("chosen.png"));
    EXPECT_EQ(values->mirrors.IndexPageBgFileName, folder + QStringLiteral("chosen.png"));
}

TEST_F(AlbumFiles, TemplatePreferencesAndRestoreDefaults)
{
    startAndShow();
    chooseTemplate(QStringLiteral("Beach"));
    frmCatalogPref->edThumbsPerRow->setText(QStringLiteral("6"));
    // No answer is queued, so the question is answered No and the CFG keeps 3.
    frmMain->Menu->SaveCurrentAlbumSettings1->trigger(); // No: nothing written
    EXPECT_EQ(lastBox().buttons, BoxButtons::YesNo);
    const QString cfg = folder + QStringLiteral("ALBUMS/Beach.CFG");
    EXPECT_EQ(IniFile(cfg).ReadString(QStringLiteral("Size"), QStringLiteral("Thumbnails Per Row"), {}),
              QStringLiteral("3"));
    dialogs.queueAnswer(BoxAnswer::Yes);
    // The click handler is called directly with Yes queued, and 6 is written to the template's
    // CFG.
    frmMain->SaveCurrentAlbumSettings1Click();
    EXPECT_EQ(IniFile(cfg).ReadString(QStringLiteral("Size"), QStringLiteral("Thumbnails Per Row"), {}),
              QStringLiteral("6"));

    // Without a factory copy Restore Defaults does nothing; with one it
    // brings the template back and marks the album changed.
    values->state.AlbumModified = false;
    frmMain->tsTwo->btnRestore->click();
    EXPECT_FALSE(values->state.AlbumModified);
    // The factory copy is taken from the source tree's resources. Restoring from it brings per row
    // back to 4 and marks the album changed.
    QFile::copy(QStringLiteral(TEST_SOURCE_DIR "/../../../resources/album/ALBUMS/Beach.DEF"),
                folder + QStringLiteral("ALBUMS/Beach.DEF"));
    frmMain->tsTwo->btnRestore->click();
    EXPECT_TRUE(values->state.AlbumModified);
    EXPECT_EQ(frmCatalogPref->edThumbsPerRow->text(), QStringLiteral("4"));
}

// The dialogs' save buttons run the main window's own commands, as the
// program wires them: nothing here stands in for those commands.
TEST_F(AlbumFiles, EveryDialogSaveButtonWritesTheAlbumOrTheTemplate)
{
    struct Case
    {
        const char *name;
        bool albumOpen;
        std::function<QPushButton *()> button;
    };
    const Case cases[] = {
        {"preferences, album open", true, [] { return frmCatalogPref->btnSave; }},
        {"preferences, no album", false, [] { return frmCatalogPref->btnSave; }},
        {"editor", true, [] { return frmEditor->btnSaveCatalog; }},
        {"colour previewer, no album", false, [] { return frmPreview->btnSave; }},
    };
    // Each case starts new forms and ends by closing them. It then removes trip.CAT and rewrites
    // Beach with 3 per row, so no case sees an earlier case's files.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        startAndShow();
        chooseTemplate(QStringLiteral("Beach"));
        QString file = folder + QStringLiteral("ALBUMS/Beach.CFG");
        // With an album open, the save button must write trip.CAT. Without one, the queued Yes
        // answers the question about saving the template, and Beach.CFG is written.
        if (c.albumOpen) {
            addPhotos();
            dialogs.queueFile(folder + QStringLiteral("trip"));
            frmMain->Menu->SaveCatalog->trigger();
            file = folder + QStringLiteral("trip.CAT");
            ASSERT_TRUE(QFile::exists(file));
            frmMain->Photos->record(0)->Caption = QStringLiteral("Changed");
            values->state.AlbumModified = true;
        } else {
            dialogs.queueAnswer(BoxAnswer::Yes);
        }
        frmCatalogPref->edThumbsPerRow->setText(QStringLiteral("6"));
        // The bytes are read before the click, so a button that writes nothing fails the
        // comparison even when the file already held 6.
        const QByteArray before = readBytes(file);

        c.button()->click();

        EXPECT_NE(readBytes(file), before);
        EXPECT_EQ(IniFile(file).ReadString(QStringLiteral("Size"), QStringLiteral("Thumbnails Per Row"), {}),
                  QStringLiteral("6"));
        frmMain->close();
        DestroyForms();
        QFile::remove(folder + QStringLiteral("trip.CAT"));
        writeTemplate(QStringLiteral("Beach"), 640, 480);
    }
}

TEST_F(AlbumFiles, FreshInstallationStartsTheFolderTreeInThePicturesOrHomeFolder)
{
    startAndShow();
    const QString start = frmMain->tsOne->treeFolder();
    EXPECT_FALSE(start.isEmpty());
    EXPECT_NE(start, QStringLiteral("/"));
    // The folder tree must start at a real folder: the home folder or the pictures location, never
    // empty and never the root.
    EXPECT_TRUE(start == QDir::homePath()
                || start == QStandardPaths::writableLocation(QStandardPaths::PicturesLocation))
        << start.toStdString();
}

} // namespace
