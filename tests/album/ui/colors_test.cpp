/*
 * Tests the JPEG quality dialog and the colour previewer. JpegDialog starts the forms without
 * showing them and works against the fixture's machine store. That store is a map of values, with
 * switches that make writes fail at once or after a count. Previewer shows the forms and answers
 * the colour dialog with queued callbacks that set a colour and accept. The checks read the stored
 * map, the shared mirrors, pixels of the preview sketch, and the album file written.
 */
#include "formfixture.h"

#include "album/ui/albumfilecommands.h"
#include "album/ui/tfrmjpeg.h"
#include "album/ui/tcolorspeedbutton.h"
#include "album/ui/tfrmpreview.h"
#include "platform/ini/inifile.h"

#include <QColorDialog>
#include <QFile>
#include <QLabel>
#include <QSlider>

using namespace albumui;
using namespace ini;

namespace {

class JpegDialog : public FormFixture
{
protected:
    void SetUp() override
    {
        FormFixture::SetUp();
        start();
    }
};

TEST_F(JpegDialog, ShowsStoredQualitiesAndFallsBackOnBadOnes)
{
    struct Case
    {
        const char *stored1, *stored2;
        int shown1, shown2;
    };
    // Cases cover a missing, a valid, a non-numeric or empty, and an out-of-range value. Each bad
    // value falls back to 80 or 97 and shows no box.
    for (const Case c :
         {Case{nullptr, nullptr, 80, 97}, {"55", "100", 55, 100}, {"abc", "", 80, 97}, {"150", "-1", 80, 97}}) {
        // Both keys are removed first, so no case sees the previous case's values.
        machine.values.remove(QStringLiteral("Compression1"));
        machine.values.remove(QStringLiteral("Compression2"));
        if (c.stored1)
            machine.values.insert(QStringLiteral("Compression1"), QLatin1String(c.stored1));
        if (c.stored2)
            machine.values.insert(QStringLiteral("Compression2"), QLatin1String(c.stored2));
        frmJPEG->FormShow();
        EXPECT_EQ(frmJPEG->tbCompression->value(), c.shown1) << c.stored1;
        EXPECT_EQ(frmJPEG->tbImageCompression->value(), c.shown2) << c.stored2;
        EXPECT_EQ(frmJPEG->lblPerc1->text(), QString::number(c.shown1) + QLatin1Char('%'));
        EXPECT_EQ(frmJPEG->lblPerc2->text(), QString::number(c.shown2) + QLatin1Char('%'));
    }
    EXPECT_TRUE(dialogs.boxes().isEmpty());
}

TEST_F(JpegDialog, OkStoresBothCancelNothing)
{
    frmJPEG->FormShow();
    frmJPEG->tbCompression->setValue(55);
    EXPECT_EQ(frmJPEG->lblPerc1->text(), QStringLiteral("55%"));
    // Rejecting stores nothing, and the shared value stays at the default 80.
    frmJPEG->reject();
    EXPECT_FALSE(machine.values.contains(QStringLiteral("Compression1")));
    EXPECT_EQ(values->machine.Compression1, 80);

    frmJPEG->FormShow();
    frmJPEG->tbCompression->setValue(60);
    frmJPEG->tbImageCompression->setValue(70);
    frmJPEG->btnSaveClick();
    EXPECT_EQ(machine.values.value(QStringLiteral("Compression1")), QStringLiteral("60"));
    EXPECT_EQ(machine.values.value(QStringLiteral("Compression2")), QStringLiteral("70"));
    EXPECT_EQ(values->machine.Compression1, 60);
    EXPECT_EQ(values->machine.Compression2, 70);
}

TEST_F(JpegDialog, AFailedWriteIsReportedAndKeepsTheValues)
{
    frmJPEG->FormShow();
    frmJPEG->tbCompression->setValue(33);
    machine.failWrites = true;
    // Setting -1 first lets the check at the end show the dialog was not closed by the failed
    // save.
    frmJPEG->setResult(-1);
    frmJPEG->btnSaveClick();
    ASSERT_EQ(dialogs.boxes().size(), 1);
    EXPECT_EQ(dialogs.boxes()[0].kind, ui::BoxKind::Error);
    EXPECT_EQ(values->machine.Compression1, 80);
    EXPECT_EQ(frmJPEG->tbCompression->value(), 33);
    EXPECT_EQ(frmJPEG->result(), -1); // still open
}

// Both qualities go into one save: when the second cannot be stored, the first is not stored either.
TEST_F(JpegDialog, BothQualitiesAreStoredOrNeither)
{
    frmJPEG->FormShow();
    frmJPEG->tbCompression->setValue(44);
    frmJPEG->tbImageCompression->setValue(55);
    // One write succeeds and the next fails. Neither key remains afterwards, so the first write
    // does not survive the second one's failure.
    machine.writesBeforeFailure = 1;
    frmJPEG->btnSaveClick();
    ASSERT_EQ(dialogs.boxes().size(), 1);
    EXPECT_FALSE(machine.values.contains(QStringLiteral("Compression1")));
    EXPECT_FALSE(machine.values.contains(QStringLiteral("Compression2")));
    EXPECT_EQ(values->machine.Compression1, 80);
}

class Previewer : public FormFixture
{
protected:
    void SetUp() override
    {
        FormFixture::SetUp();
        startAndShow();
        dialogs.clear();
    }
    void pick(QColor color)
    {
        // The queued callback receives the colour dialog, sets the colour and returns Accepted, as
        // if OK had been pressed.
        dialogs.queueModal([color](QDialog &d) {
            static_cast<QColorDialog &>(d).setCurrentColor(color);
            return int(QDialog::Accepted);
        });
    }
};

TEST_F(Previewer, ShowingRepaintsFromTheStoredColoursAndMarksRendering)
{
    values->state.RenderNeeded = false;
    // Colours use the 0x00BBGGRR form, so 0x0000FF is red and 0xFF0000 is blue.
    values->mirrors.ThumbBgColor = 0x0000FF; // red, 0x00BBGGRR
    values->mirrors.WebBgColor = 0xFF0000;   // blue
    frmPreview->FormShow();
    EXPECT_TRUE(values->state.RenderNeeded);
    EXPECT_EQ(frmPreview->sketch().pixel(73, 119), qRgb(255, 0, 0));
    EXPECT_EQ(frmPreview->sketch().pixel(1, 1), qRgb(0, 0, 255));
    EXPECT_EQ(frmPreview->pnlThumbBgColor->color(), 0x0000FF);
    EXPECT_TRUE(dialogs.modalDialogs().isEmpty()); // no colour dialog while repainting
}

TEST_F(Previewer, PickedFrameColourOutlinesTheFrameAndOkStoresIt)
{
    frmPreview->FormShow();
    pick(QColor(0, 255, 0));
    frmPreview->PanelClick(frmPreview->pnlThumbBorderCol);
    EXPECT_EQ(frmPreview->sketch().pixel(65, 101), qRgb(0, 255, 0));
    EXPECT_EQ(frmPreview->sketch().pixel(156, 191), qRgb(0, 255, 0));
    // Picking only redraws the sketch. The mirror keeps its old value until OK.
    EXPECT_EQ(values->mirrors.ThumbBorderColor, 0); // stored only by OK
    frmPreview->btnOKClick();
    EXPECT_EQ(values->mirrors.ThumbBorderColor, 0x00FF00);

    // Cancelled: the frame is drawn again in the unchanged colour.
    dialogs.queueModalResult(QDialog::Rejected);
    frmPreview->PanelClick(frmPreview->pnlThumbBorderCol);
    EXPECT_EQ(frmPreview->sketch().pixel(65, 101), qRgb(0, 255, 0));
}

TEST_F(Previewer, SaveWritesIntoTheAlbumsOwnFile)
{
    const QString albums = folder + QLatin1String("elsewhere/");
    QDir().mkpath(albums);
    // The album folder points elsewhere, and the save must follow it rather than write under
    // CATALOG.
    frmMain->AlbumFiles->SaveCatalogFolder = albums;
    values->files.CatalogName = QStringLiteral("Trip.cat");
    frmPreview->FormShow();
    pick(QColor(255, 0, 0));
    frmPreview->PanelClick(frmPreview->pnlLabelText);
    frmPreview->btnSaveClick();
    EXPECT_EQ(values->mirrors.LabelTextColor, 0x0000FF);
    QFile written(albums + QLatin1String("Trip.cat"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The red label colour 0x0000FF is written in decimal as 255.
    EXPECT_TRUE(written.readAll().contains("LabelTextColor=255"));
    EXPECT_FALSE(QFile::exists(folder + QLatin1String("CATALOG/Trip.cat")));
}

// After File > New the album has a name but no file: Save Album Preferences saves the album
// itself, and the next File > Save writes over the file the program wrote without asking.
TEST_F(Previewer, SaveAfterNewSavesTheAlbumAndFileSaveAsksNothing)
{
    // File > New names the album trip.CAT without writing it. Save in the previewer then writes
    // the whole album, photo list included, under catalog.
    dialogs.queueModal(typeAndPressOK(QStringLiteral("trip")));
    frmMain->ToolButtons[0]->click();
    ASSERT_EQ(values->files.CatalogName, QStringLiteral("trip.CAT"));
    addPhoto(QStringLiteral("one.jpg"));
    dialogs.clear();
    frmPreview->FormShow();
    frmPreview->btnSaveClick();
    const QString path = folder + QStringLiteral("catalog/trip.CAT");
    EXPECT_EQ(IniFile(path).ReadString(QStringLiteral("Files"), QStringLiteral("Source_File_1"), {}),
              folder + QStringLiteral("one.jpg"));

    addPhoto(QStringLiteral("two.jpg"));
    // The file now on disk was written by the program, so File > Save writes over it with no box
    // and no dialog.
    frmMain->ToolButtons[2]->click(); // File > Save
    EXPECT_TRUE(dialogs.boxes().isEmpty());
    EXPECT_TRUE(dialogs.fileDialogs().isEmpty());
    EXPECT_EQ(IniFile(path).ReadString(QStringLiteral("Files"), QStringLiteral("Source_File_2"), {}),
              folder + QStringLiteral("two.jpg"));
}

} // namespace
