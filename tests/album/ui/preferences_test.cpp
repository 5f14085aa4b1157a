/*
 * Checks the album preferences dialog, frmCatalogPref, by changing its controls as a user would
 * and reading back the edits, values->mirrors, three state flags and the boxes recorded by the
 * fixture's dialogs object. The Preferences fixture starts and shows the forms, then sets
 * RenderNeeded off, ConfigureOK on and AlbumModified off, so each test can see which of them a
 * change flips. Two tables drive most checks: reactions pairs an input with the text, flags and
 * box count that follow, and enablingRules pairs a chooser's item with the controls it must enable
 * and disable. Further tests cover font-size side effects, the button-set combo and its drawing,
 * the hidden index-links tab, which save action runs, and restoring defaults from a factory file.
 */
#include "formfixture.h"

#include "album/ui/buttonsetcombo.h"
#include "album/ui/radiogroup.h"
#include "tests/support/testfiles.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>

#include <functional>
#include <optional>

using namespace albumui;
using namespace document;
using testsupport::readBytes;
using testsupport::writeBytes;

namespace {

class Preferences : public FormFixture
{
protected:
    void SetUp() override
    {
        FormFixture::SetUp();
        startAndShow();
        // Drops whatever startup recorded, so box counts start at zero.
        dialogs.clear();
        values->state.RenderNeeded = false;
        values->state.ConfigureOK = true;
        values->state.AlbumModified = false;
    }

    template <typename T = QWidget>
    T *control(const char *name)
    {
        // A missing name is recorded as a test failure and nullptr is returned.
        auto *w = frmCatalogPref->findChild<T *>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    // The user leaves a control (Tab to the next one).
    static void leave(QWidget *w)
    {
        // The focus-out goes straight to the widget without moving real focus, which is enough for
        // handlers that check a value when the control is left.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(w, &out);
    }

    void typeAndLeave(const char *edit, const QString &text)
    {
        control<QLineEdit>(edit)->setText(text);
        leave(control<QLineEdit>(edit));
    }
};

// Type only sets text; TypeAndLeave also sends focus-out; Click toggles a check box and leaves it;
// Item sets a radio group's index; Choose picks a combo item and emits activated.
enum class Act { Type, TypeAndLeave, Click, Item, Choose };

struct Reaction
{
    const char *control;
    Act act;
    const char *input; // text typed, or the item index / check state as a number
    const char *after; // the control's text afterwards; nullptr: not an edit
    // Expected RenderNeeded afterwards; every row starts with it off.
    bool renderNeeded;
    int boxes; // warning boxes shown
    // Optional extra checks on the program values after the act; empty means none.
    std::function<void(ProgramValues &)> check = {};
};

// Every reaction of the dialog: the value put in, what the control holds
// afterwards, and the flags. The album is never marked modified.
const Reaction reactions[] = {
    {"edThumbsPerRow", Act::TypeAndLeave, "abc", "2", false, 0,
     [](ProgramValues &v) { EXPECT_EQ(v.mirrors.ThumbsPerRow, 2); }},
    {"edThumbsPerRow", Act::TypeAndLeave, "0", "2", false, 0},
    {"edThumbsPerRow", Act::TypeAndLeave, "101", "2", false, 0},
    {"edThumbsPerRow", Act::TypeAndLeave, "100", "100", false, 0,
     [](ProgramValues &v) { EXPECT_EQ(v.mirrors.ThumbsPerRow, 100); }},
    {"edRowsPerPage", Act::TypeAndLeave, "7", "7", false, 0,
     [](ProgramValues &v) { EXPECT_EQ(v.mirrors.RowsPerPage, 7); }},
    {"edThumbWidth", Act::TypeAndLeave, "", "80", false, 0,
     [](ProgramValues &v) { EXPECT_EQ(v.mirrors.ThumbWidth, 80); }},
    {"edThumbWidth", Act::TypeAndLeave, "0", "1", false, 1,
     [](ProgramValues &v) { EXPECT_EQ(v.mirrors.ThumbWidth, 1); }},
    {"edThumbHeight", Act::TypeAndLeave, "50000", "1000", false, 1,
     [](ProgramValues &v) { EXPECT_EQ(v.mirrors.ThumbHeight, 1000); }},
    {"edThumbHeight", Act::TypeAndLeave, "big", "80", false, 1,
     [](ProgramValues &v) { EXPECT_EQ(v.mirrors.ThumbHeight, 80); }},
    {"edSpacingRows", Act::TypeAndLeave, "-5", "0", false, 1,
     [](ProgramValues &v) { EXPECT_EQ(v.mirrors.SpacingRows, 0); }},
    {"edSpacingCols", Act::TypeAndLeave, "", "15", false, 0,
     [](ProgramValues &v) { EXPECT_EQ(v.mirrors.SpacingCols, 15); }},
    {"edLabelHeight", Act::TypeAndLeave, "999", "200", false, 1,
     [](ProgramValues &v) { EXPECT_EQ(v.mirrors.LabelHeight, 200); }},
    {"edLabelHeight", Act::TypeAndLeave, "20", "20", false, 0,
     [](ProgramValues &v) { EXPECT_EQ(v.mirrors.LabelHeight, 20); }},
    {"edTitleFontSize", Act::Type, "", "14", false, 0},
    {"edTitleFontSize", Act::Type, "x1", "14", false, 0},
    // No box while the thumbnail label size is being typed; the flag stays.
    {"edThumbFontSize", Act::Type, "", "", false, 0, [](ProgramValues &v) { EXPECT_TRUE(v.state.ConfigureOK); }},
    {"edThumbFontSize", Act::TypeAndLeave, "", "8", false, 0,
     [](ProgramValues &v) { EXPECT_EQ(v.mirrors.LabelFontSize, 8); }},
    {"edThumbFontSize", Act::TypeAndLeave, "11", "11", false, 0,
     [](ProgramValues &v) { EXPECT_EQ(v.mirrors.LabelFontSize, 11); }},
    {"edThumbFontSize", Act::Type, "-1", "-1", false, 0, [](ProgramValues &v) { EXPECT_FALSE(v.state.ConfigureOK); }},
    {"edRemotePhotoWidth", Act::TypeAndLeave, "wide", "600", true, 0},
    {"edRemotePhotoHeight", Act::TypeAndLeave, "high", "400", true, 0},
    {"edRemotePhotoHeight", Act::Type, "480", "480", true, 0},
    {"edPhotoResizePercentage", Act::TypeAndLeave, "", "100", true, 0},
    {"edCompression", Act::TypeAndLeave, "q", "90", true, 0,
     [](ProgramValues &v) { EXPECT_EQ(v.mirrors.CompressionRatio, 90); }},
    {"edCompression", Act::TypeAndLeave, "75", "75", true, 0,
     [](ProgramValues &v) { EXPECT_EQ(v.mirrors.CompressionRatio, 75); }},
    {"edWatermarkText", Act::Type, "(c) me", "(c) me", true, 0},
    {"edWatermarkImage", Act::Type, "/tmp/mark.png", "/tmp/mark.png", true, 0},
    {"edIndex", Act::TypeAndLeave, "", "Index", false, 0},
    {"edPrev", Act::TypeAndLeave, "", "Prev", false, 0},
    {"edNext", Act::TypeAndLeave, "", "Next", false, 0},
    {"edHome", Act::TypeAndLeave, "", "Home", false, 0},
    {"edHome", Act::TypeAndLeave, "Start", "Start", false, 0},
    {"cbLabels", Act::Click, "0", nullptr, false, 0, [](ProgramValues &v) { EXPECT_EQ(v.mirrors.LabelHeight, 0); }},
    {"cbCompressJPEG", Act::Click, "1", nullptr, true, 0,
     [](ProgramValues &v) { EXPECT_TRUE(v.mirrors.CompressJPEG); }},
    {"cbResample", Act::Click, "1", nullptr, true, 0},
    {"cbSoftEdge", Act::Click, "1", nullptr, true, 0},
    {"cbPhotoBorder", Act::Click, "0", nullptr, true, 0},
    {"rgRemoteResize", Act::Item, "1", nullptr, true, 0},
    {"rgWatermark", Act::Item, "2", nullptr, true, 0},
    {"rgWatermarkOrientation", Act::Item, "0", nullptr, true, 0},
    {"rgStyleSheet", Act::Item, "1", nullptr, false, 0},
    {"cbButtonSelection", Act::Choose, "3", nullptr, false, 0},
};

// Out-of-range input is handled two ways, as the table shows: edThumbsPerRow given 101 reverts to
// 2 with no box, while edThumbHeight given 50000 is clamped to 1000 with one warning box.
TEST_F(Preferences, ReactionTable)
{
    for (const Reaction &r : reactions) {
        SCOPED_TRACE(
            QStringLiteral("%1 <- \"%2\"").arg(QLatin1String(r.control), QLatin1String(r.input)).toStdString());
        // Each row rebuilds the forms and resets the flags after starting, as SetUp does, so no
        // earlier row's values or edits carry over.
        DestroyForms();
        startAndShow();
        dialogs.clear();
        values->state.RenderNeeded = false;
        values->state.ConfigureOK = true;
        values->state.AlbumModified = false;
        // Input is Latin-1 text; for Item and Choose it holds the index as a number, e.g. "2".
        const QString input = QString::fromLatin1(r.input);
        QWidget *w = control(r.control);
        switch (r.act) {
        // setText alone runs textChanged handlers but no focus-out check; edTitleFontSize given x1
        // still ends as 14, so its handler reverts on typing.
        case Act::Type: qobject_cast<QLineEdit *>(w)->setText(input); break;
        case Act::TypeAndLeave: typeAndLeave(r.control, input); break;
        case Act::Click: {
            auto *box = qobject_cast<QCheckBox *>(w);
            // Input "1" means the box must end checked, so it has to start unchecked; the
            // assertion stops a row whose click would not be a change.
            ASSERT_EQ(box->isChecked(), input != QLatin1String("1")) << "the click must change the box";
            box->setChecked(!box->isChecked());
            leave(w);
            break;
        }
        case Act::Item: qobject_cast<RadioGroup *>(w)->setItemIndex(input.toInt()); break;
        case Act::Choose: {
            auto *combo = qobject_cast<QComboBox *>(w);
            // setCurrentIndex does not emit activated, which Qt sends only for user interaction,
            // so the signal is emitted by hand.
            combo->setCurrentIndex(input.toInt());
            emit combo->activated(input.toInt());
            break;
        }
        }
        // after is nullptr for check boxes, groups and combos, which have no text to compare.
        if (r.after) {
            EXPECT_EQ(qobject_cast<QLineEdit *>(w)->text(), QString::fromLatin1(r.after));
        }
        EXPECT_EQ(values->state.RenderNeeded, r.renderNeeded);
        EXPECT_EQ(dialogs.boxes().size(), r.boxes);
        // No row may mark the album modified, whatever it changes.
        EXPECT_FALSE(values->state.AlbumModified);
        if (r.check)
            r.check(*values);
    }
}

// A chooser's item and the controls it must leave enabled and disabled; for a check box, item 0
// means unchecked and 1 checked.
struct Enabling
{
    const char *chooser;
    int item;
    std::vector<const char *> enabled;
    std::vector<const char *> disabled;
};

const Enabling enablingRules[] = {
    {"rgRemoteResize", 0, {}, {"edRemotePhotoWidth", "edRemotePhotoHeight", "edPhotoResizePercentage", "cbResample"}},
    {"rgRemoteResize", 1, {"edRemotePhotoWidth", "edRemotePhotoHeight", "cbResample"}, {"edPhotoResizePercentage"}},
    {"rgRemoteResize", 2, {"edPhotoResizePercentage", "cbResample"}, {"edRemotePhotoWidth", "edRemotePhotoHeight"}},
    {"rgWatermark", 0, {}, {"edWatermarkText", "edWatermarkImage", "btnBgImage"}},
    {"rgWatermark", 1, {"edWatermarkText"}, {"edWatermarkImage", "btnBgImage"}},
    {"rgWatermark", 2, {"edWatermarkImage", "btnBgImage"}, {"edWatermarkText"}},
    {"rgStyleSheet", 0, {"edStyleSheetURL"}, {"edStyleSheet", "btnStyleSheet"}},
    {"rgStyleSheet", 1, {"edStyleSheet", "btnStyleSheet", "edStyleSheetURL"}, {}},
    {"rgStyleSheet", 2, {"edStyleSheet", "btnStyleSheet", "edStyleSheetURL"}, {}},
    {"cbCompressJPEG", 0, {}, {"edCompression"}},
    {"cbCompressJPEG", 1, {"edCompression"}, {}},
    {"cbLabels", 0, {}, {"edLabelHeight"}},
    {"cbLabels", 1, {"edLabelHeight"}, {}},
    {"cbButtonSelection", 0, {"edIndex", "edPrev", "edNext", "edHome"}, {}},
    {"cbButtonSelection", 5, {}, {"edIndex", "edPrev", "edNext", "edHome"}},
};

TEST_F(Preferences, EnablingRules)
{
    // From the start the controls match their choices.
    for (const char *name : {"edRemotePhotoWidth", "cbResample", "edWatermarkText", "edCompression", "edStyleSheet"})
        EXPECT_FALSE(control(name)->isEnabled()) << name;
    // Each chooser is set away from the rule's item and back, so its change handler runs even when
    // that item is already current.
    for (const Enabling &rule : enablingRules) {
        SCOPED_TRACE(std::string(rule.chooser) + " " + std::to_string(rule.item));
        QWidget *w = control(rule.chooser);
        if (auto *group = qobject_cast<RadioGroup *>(w)) {
            // Item 0 first goes to 1, any other item first to 0.
            group->setItemIndex(rule.item == 0 ? 1 : 0); // a real change each time
            group->setItemIndex(rule.item);
        } else if (auto *box = qobject_cast<QCheckBox *>(w)) {
            // For item 1 the box goes false then true, for item 0 true then false, so each ends on
            // a real toggle that emits.
            box->setChecked(rule.item == 0);
            box->setChecked(rule.item == 1);
        } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
            combo->setCurrentIndex(rule.item);
            emit combo->activated(rule.item);
        }
        for (const char *name : rule.enabled)
            EXPECT_TRUE(control(name)->isEnabled()) << name;
        for (const char *name : rule.disabled)
            EXPECT_FALSE(control(name)->isEnabled()) << name;
    }
}

// -5 is set with no focus-out, so no check runs and ConfigureOK stays on; the font-size edit's
// change then turns it off, with no box shown.
TEST_F(Preferences, NegativeSpacingFromAFileClosesTheConfigureStepAtTheNextFontChange)
{
    control<QLineEdit>("edSpacingRows")->setText(QStringLiteral("-5"));
    EXPECT_TRUE(values->state.ConfigureOK);
    control<QLineEdit>("edWatermarkFontSize")->setText(QStringLiteral("10"));
    EXPECT_FALSE(values->state.ConfigureOK);
    EXPECT_TRUE(dialogs.boxes().isEmpty());
}

// RenderNeeded is reset after the radio change because picking a watermark item sets it too, as
// the reaction table shows; only then is the font-size edit's own effect visible.
TEST_F(Preferences, FontSizeChangeMarksRenderingOnlyWithAWatermark)
{
    control<QLineEdit>("edPageNumberFontSize")->setText(QStringLiteral("9"));
    EXPECT_FALSE(values->state.RenderNeeded);
    control<RadioGroup>("rgWatermark")->setItemIndex(1);
    values->state.RenderNeeded = false;
    control<QLineEdit>("edPageNumberFontSize")->setText(QStringLiteral("10"));
    EXPECT_TRUE(values->state.RenderNeeded);
}

// Sets 10 and 0 use the plain names, e.g. next.gif, while set 4 prefixes its number, giving
// NAVBUTS/4Home.gif, all under the program folder.
TEST_F(Preferences, ButtonSetsPointThePicturesAtNavbuts)
{
    auto *combo = control<QComboBox>("cbButtonSelection");
    combo->setCurrentIndex(10);
    emit combo->activated(10);
    const QString nav = folder + QLatin1String("NAVBUTS/");
    EXPECT_EQ(values->mirrors.ButtonNextImage, nav + QLatin1String("next.gif"));
    EXPECT_EQ(values->mirrors.ButtonPrevImage, nav + QLatin1String("prev.gif"));
    EXPECT_EQ(values->mirrors.ButtonIndexImage, nav + QLatin1String("index.gif"));
    EXPECT_EQ(values->mirrors.ButtonHomeImage, nav + QLatin1String("home.gif"));
    combo->setCurrentIndex(0);
    emit combo->activated(0);
    EXPECT_EQ(values->mirrors.ButtonNextImage, nav + QLatin1String("next.gif"));
    combo->setCurrentIndex(4);
    emit combo->activated(4);
    EXPECT_EQ(values->mirrors.ButtonHomeImage, nav + QLatin1String("4Home.gif"));

    // Typed characters do not choose a set.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_R, Qt::NoModifier, QStringLiteral("R"));
    QApplication::sendEvent(combo, &key);
    EXPECT_EQ(combo->currentIndex(), 4);
}

// Paints one combo item into a 200 by 50 white canvas through the dialog's own draw method, so
// single pixels can be checked.
QImage drawnItem(int item)
{
    QImage canvas(200, 50, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    frmCatalogPref->cbButtonSelectionDrawItem(painter, item, QRect(0, 0, 200, 50));
    return canvas;
}

TEST_F(Preferences, ButtonSetItemsDrawTheirPictureOrAnEmptyFramedCell)
{
    // The frame is silver; the corners (0,0) and (199,49) lie on it, and the centre (100,25) stays
    // white when no picture is found.
    const QRgb silver = qRgb(192, 192, 192);
    // The program folder has no NAVBUTS yet: the frame and an empty cell.
    QImage missing = drawnItem(3);
    EXPECT_EQ(missing.pixel(0, 0), silver);
    EXPECT_EQ(missing.pixel(199, 49), silver);
    EXPECT_EQ(missing.pixel(100, 25), qRgb(255, 255, 255));

    // Copies the shipped 3Home.gif into a new NAVBUTS folder; the same item must now draw
    // differently.
    QDir().mkpath(folder + QLatin1String("NAVBUTS"));
    ASSERT_TRUE(QFile::copy(QLatin1String(TEST_SOURCE_DIR "/../../../resources/album/NAVBUTS/3Home.gif"),
                            folder + QLatin1String("NAVBUTS/3Home.gif")));
    const QImage shown = drawnItem(3);
    EXPECT_EQ(shown.pixel(0, 0), silver);
    EXPECT_NE(shown, missing); // the picture of the set, found whatever its case
}

TEST_F(Preferences, IndexPageLinksTabIsHiddenUnreachableAndNeverLeftBlank)
{
    auto *tabs = control<QTabWidget>("PageControl1");
    QWidget *links = control("tsCatalog");
    // Hiding the tab while it is current must move the selection to another tab, never to none;
    // then Ctrl+Tab from the tab before it must skip it.
    frmCatalogPref->setCatalogPageVisible(true);
    tabs->setCurrentWidget(links);
    frmCatalogPref->setCatalogPageVisible(false);
    EXPECT_NE(tabs->currentWidget(), links);
    EXPECT_TRUE(tabs->currentWidget() != nullptr);

    // indexOf(links) - 1 is the tab from which Ctrl+Tab would step onto the hidden one.
    tabs->setCurrentIndex(tabs->indexOf(links) - 1);
    QKeyEvent ctrlTab(QEvent::KeyPress, Qt::Key_Tab, Qt::ControlModifier);
    QApplication::sendEvent(tabs, &ctrlTab);
    EXPECT_NE(tabs->currentWidget(), links);
}

TEST_F(Preferences, SaveRunsTheAlbumSaveWithAnAlbumOpenElseTheTemplateSave)
{
    QStringList ran;
    // Both save actions are replaced by recorders. FormShow picks the caption and action from
    // values->files.CatalogName: before a name is set it saves the template, with Trip.cat the
    // album.
    frmCatalogPref->SaveCatalogClick = [&] { ran << QStringLiteral("album"); };
    frmCatalogPref->SaveCurrentAlbumSettings1Click = [&] { ran << QStringLiteral("template"); };
    frmCatalogPref->FormShow();
    EXPECT_EQ(control<QPushButton>("btnSave")->text(), QStringLiteral("&Save To Album Template"));
    frmCatalogPref->btnSaveClick();
    values->files.CatalogName = QStringLiteral("Trip.cat");
    frmCatalogPref->FormShow();
    EXPECT_EQ(control<QPushButton>("btnSave")->text(), QStringLiteral("&Save Photo Album"));
    frmCatalogPref->btnSaveClick();
    EXPECT_EQ(ran, (QStringList{QStringLiteral("template"), QStringLiteral("album")}));
}

class RestoreDefaults : public Preferences
{
protected:
    void SetUp() override
    {
        Preferences::SetUp();
        QDir().mkpath(folder + QLatin1String("ALBUMS"));
        // A factory file with ThumbWidth 120 and a template with 64, so a copy shows as 64 turning
        // into 120.
        ASSERT_TRUE(writeBytes(folder + QLatin1String("ALBUMS/DEFAULT.DEF"), "[Size]\nThumbWidth=120\n"));
        ASSERT_TRUE(writeBytes(folder + QLatin1String("ALBUMS/DEFAULT.CFG"), "[Size]\nThumbWidth=64\n"));
    }
};

TEST_F(RestoreDefaults, CopiesTheFactoryFileAndReadsIt)
{
    // Restore copies DEFAULT.DEF over DEFAULT.CFG byte for byte and reads it into the edit and the
    // program values, marking the album modified without a box.
    frmCatalogPref->btnRestoreClick();
    EXPECT_EQ(readBytes(folder + QLatin1String("ALBUMS/DEFAULT.CFG")), QByteArray("[Size]\nThumbWidth=120\n"));
    EXPECT_EQ(control<QLineEdit>("edThumbWidth")->text(), QStringLiteral("120"));
    EXPECT_EQ(values->mirrors.ThumbWidth, 120);
    EXPECT_TRUE(values->state.AlbumModified);
    EXPECT_TRUE(dialogs.boxes().isEmpty());
}

TEST_F(RestoreDefaults, WithoutAFactoryFileNothingHappens)
{
    // Without DEFAULT.DEF the template keeps its 64, and nothing is flagged or reported.
    QFile::remove(folder + QLatin1String("ALBUMS/DEFAULT.DEF"));
    frmCatalogPref->btnRestoreClick();
    EXPECT_EQ(readBytes(folder + QLatin1String("ALBUMS/DEFAULT.CFG")), QByteArray("[Size]\nThumbWidth=64\n"));
    EXPECT_FALSE(values->state.AlbumModified);
    EXPECT_TRUE(dialogs.boxes().isEmpty());
}

TEST_F(RestoreDefaults, AFailedCopyIsReportedAndChangesNothing)
{
    // The template file is a folder: nothing can replace it.
    QFile::remove(folder + QLatin1String("ALBUMS/DEFAULT.CFG"));
    // A folder at DEFAULT.CFG makes the copy fail.
    QDir().mkpath(folder + QLatin1String("ALBUMS/DEFAULT.CFG"));
    // The edit holds 64, so a reload would show as 120; it must stay 64, with one Error box and
    // the album not modified.
    control<QLineEdit>("edThumbWidth")->setText(QStringLiteral("64"));
    frmCatalogPref->btnRestoreClick();
    ASSERT_EQ(dialogs.boxes().size(), 1);
    EXPECT_EQ(dialogs.boxes()[0].kind, ui::BoxKind::Error);
    EXPECT_EQ(control<QLineEdit>("edThumbWidth")->text(), QStringLiteral("64"));
    EXPECT_FALSE(values->state.AlbumModified);
}

} // namespace
