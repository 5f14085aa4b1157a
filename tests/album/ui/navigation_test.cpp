/*
 * Tests the gates of the main window's five steps. Tab clicks, the wheel, arrow keys, Ctrl+Tab,
 * step captions, panels and pictures must all run the same checks. A step is refused with a
 * message box and a beep while there are no photos, the output folder is not OK or no album has
 * been generated. The Navigation fixture shows the main window and clears what the scripted
 * dialogs recorded. expectRefusal takes exactly one box and one beep and then clears them, so each
 * check starts clean. Other tests cover the highlight following the page, the return to step 1
 * after the program's own modal windows, hover help and menu item names.
 */
#include "formfixture.h"

#include "album/ui/mainmenu.h"
#include "album/ui/steppagecontrol.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QWheelEvent>
#include <QWindow>

using namespace albumui;

namespace {

// The messages are compared exactly, including their CR LF line breaks.
const QString M1 = QStringLiteral("You did not add any photographs to your photo album in Step 1.\r\n\r\n"
                                  "The \"Options\" button contains options for moving photos to/from the photo album.");
const QString M2 = QStringLiteral("You must first select an Output Folder from Step 3.");
const QString M3 = QStringLiteral("You must first generate a photo album in Step 4.\r\n");

class Navigation : public FormFixture
{
protected:
    void SetUp() override
    {
        FormFixture::SetUp();
        startAndShow();
        dialogs.clear();
    }
    // A click on tab index as the user makes it.
    void clickTab(int index)
    {
        QTabBar *bar = frmMain->PageControl1->tabBar();
        // Only a press is sent, since a tab bar changes tabs on the press.
        const QPoint at = bar->tabRect(index).center();
        QMouseEvent press(QEvent::MouseButtonPress, at, bar->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(bar, &press);
    }
    int page() const { return frmMain->PageControl1->currentIndex(); }
    // The point (3, 3) lies inside any widget large enough to be clicked.
    static void leftPress(QWidget *widget)
    {
        ASSERT_NE(widget, nullptr);
        const QPoint at(3, 3);
        QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(widget, &press);
    }
    // The one box shown since the last check, and whether it came with a beep.
    void expectRefusal(ui::BoxKind kind, const QString &text)
    {
        // Exactly one box must be recorded. The clear below also resets the beep count, which
        // later tests check against zero.
        ASSERT_EQ(dialogs.boxes().size(), 1);
        EXPECT_EQ(dialogs.boxes()[0].kind, kind);
        EXPECT_EQ(dialogs.boxes()[0].text, text);
        EXPECT_EQ(dialogs.beeps(), 1);
        dialogs.clear();
    }
};

TEST_F(Navigation, EachTabRefusesWithItsMessageThenLetsThrough)
{
    clickTab(1);
    expectRefusal(ui::BoxKind::Warning, M1);
    // With no photos, the tab for step 2 stays on step 1 with the photo warning.
    EXPECT_EQ(page(), 0);

    addPhoto(QStringLiteral("a.jpg"));
    clickTab(1);
    EXPECT_EQ(page(), 1);
    EXPECT_EQ(frmMain->highlightedStep(), 2);
    EXPECT_TRUE(dialogs.boxes().isEmpty());

    frmMain->PageControl1->setCurrentIndex(0);
    // Cleared to make the step-4 gate refuse with the output folder message.
    values->state.OutputFolderOK = false;
    clickTab(3);
    expectRefusal(ui::BoxKind::Error, M2);
    EXPECT_EQ(page(), 0);
    clickTab(3); // the refused tab gate counted as a visit to step 3
    EXPECT_EQ(page(), 3);

    clickTab(4);
    expectRefusal(ui::BoxKind::Warning, M3);
    EXPECT_EQ(page(), 3);
    values->state.AlbumGenerated = true;
    clickTab(4);
    EXPECT_EQ(page(), 4);
    // Tab index 4 is step 5, so the highlight reads 5.
    EXPECT_EQ(frmMain->highlightedStep(), 5);

    clickTab(2);
    EXPECT_EQ(page(), 2);
    // Reaching step 3 marks the output folder as OK.
    EXPECT_TRUE(values->state.OutputFolderOK);
}

TEST_F(Navigation, WheelAndKeysGoThroughTheGate)
{
    QTabBar *bar = frmMain->PageControl1->tabBar();
    // A one-notch downward wheel turn would move to the next tab, so it must pass the gate too.
    QWheelEvent wheel(QPointF(5, 5), bar->mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(bar, &wheel);
    expectRefusal(ui::BoxKind::Warning, M1);
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(bar, &right);
    expectRefusal(ui::BoxKind::Warning, M1);
    QKeyEvent ctrlTab(QEvent::KeyPress, Qt::Key_Tab, Qt::ControlModifier);
    // Ctrl+Tab goes to the page control, not to the tab bar.
    QApplication::sendEvent(frmMain->PageControl1, &ctrlTab);
    expectRefusal(ui::BoxKind::Warning, M1);
    EXPECT_EQ(page(), 0);

    addPhoto(QStringLiteral("a.jpg"));
    QApplication::sendEvent(bar, &right);
    EXPECT_EQ(page(), 1);
}

TEST_F(Navigation, LabelsPanelsAndPictures)
{
    frmMain->lblStep4Click();
    expectRefusal(ui::BoxKind::Warning, M1);
    frmMain->PanelStep1Click();
    expectRefusal(ui::BoxKind::Warning, M1);
    // Only the panel form marks the step as refused; the label form does not.
    EXPECT_TRUE(values->state.StepRefused);

    addPhoto(QStringLiteral("a.jpg"));
    // With a photo, the step-1 panel leads to step 2.
    frmMain->PanelStep1Click(); // step 2: its highlight and its page
    EXPECT_EQ(frmMain->highlightedStep(), 2);
    EXPECT_EQ(page(), 1);
    frmMain->lblStep1Click();

    frmMain->lblStep4Click();
    expectRefusal(ui::BoxKind::Error, M2);
    frmMain->lblStep5Click();
    expectRefusal(ui::BoxKind::Error, M2);

    // With the configuration not OK, the drawer picture does nothing, while the step-3 caption
    // only beeps.
    values->state.ConfigureOK = false;
    frmMain->imgFileDrawerClick(); // nothing at all
    EXPECT_TRUE(dialogs.boxes().isEmpty());
    EXPECT_EQ(dialogs.beeps(), 0);
    frmMain->lblStep3Click(); // a beep only
    EXPECT_TRUE(dialogs.boxes().isEmpty());
    EXPECT_EQ(dialogs.beeps(), 1);
    dialogs.clear();

    values->state.ConfigureOK = true;
    frmMain->lblStep3Click();
    EXPECT_EQ(page(), 2);
    EXPECT_TRUE(values->state.OutputFolderOK);
    frmMain->lblStep4Click();
    EXPECT_EQ(page(), 3);
    frmMain->lblStep5Click();
    expectRefusal(ui::BoxKind::Warning, M3);

    // Activation brings the window back to step 1, page and highlight together.
    frmMain->FormActivate(); // step 1, page and highlight together
    EXPECT_EQ(page(), 0);
    EXPECT_EQ(frmMain->highlightedStep(), 1);
}

// The window shows step 1 again when it becomes the program's active window
// after one of the program's dialogs or boxes; coming back from another
// program, the help window or a menu keeps the step that was shown.
TEST_F(Navigation, StepOneAgainOnlyAfterAnotherWindowOfTheProgram)
{
    addPhoto(QStringLiteral("a.jpg"));
    frmMain->createWinId();
    QWindow *window = frmMain->windowHandle();
    ASSERT_NE(window, nullptr);
    // Focus changes are fed straight to the window's handler. A null window stands for another
    // program having focus.
    frmMain->focusWindowChanged(window);
    frmMain->lblStep3Click();
    ASSERT_EQ(page(), 2);

    frmMain->focusWindowChanged(nullptr); // another program
    frmMain->focusWindowChanged(window);
    EXPECT_EQ(page(), 2);
    EXPECT_EQ(frmMain->highlightedStep(), 3);

    QWindow menu;
    // A popup window stands for a menu.
    menu.setFlags(Qt::Popup);
    frmMain->focusWindowChanged(&menu);
    frmMain->focusWindowChanged(window);
    EXPECT_EQ(page(), 2);

    QWindow help; // beside the program, as a help viewer is
    frmMain->focusWindowChanged(&help);
    frmMain->focusWindowChanged(window);
    EXPECT_EQ(page(), 2);

    QWindow box;
    // An application-modal window stands for one of the program's boxes or dialogs.
    box.setModality(Qt::ApplicationModal);
    frmMain->focusWindowChanged(&box);
    // The moment with no focused window between the box and the main window must not cancel the
    // return to step 1.
    frmMain->focusWindowChanged(nullptr); // between the box and the window, for a moment no window
    frmMain->focusWindowChanged(window);
    EXPECT_EQ(page(), 0);
    EXPECT_EQ(frmMain->highlightedStep(), 1);
}

// Every way the page changes brings the highlight along.
TEST_F(Navigation, HighlightFollowsThePage)
{
    addPhoto(QStringLiteral("a.jpg"));
    // Both flags are set so that no gate refuses while the index is set directly.
    values->state.OutputFolderOK = true;
    values->state.AlbumGenerated = true;
    for (int step = 1; step <= 5; ++step) {
        frmMain->PageControl1->setCurrentIndex(step - 1);
        EXPECT_EQ(frmMain->highlightedStep(), step);
    }
    clickTab(1);
    EXPECT_EQ(frmMain->highlightedStep(), 2);
}

TEST_F(Navigation, ClicksOnPanelsCaptionsAndPicturesReachTheirGates)
{
    // Without photos every gate but step 1's refuses; the panel form also
    // marks the step as refused.
    const struct
    {
        const char *control;
        bool refusesStep;
    } cases[] = {
        {"PanelStep1", true}, {"PanelStep2", true},  {"lblStep2", false},      {"imgPixelSize", false},
        {"PanelStep3", true}, {"lblStep3", false},   {"imgFileDrawer", false}, {"PanelStep4", true},
        {"lblStep4", false},  {"imgGrinder", false}, {"PanelStep5", true},     {"lblStep5", false},
        {"imgFTP", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.control);
        // Reset before each control so that each case is judged on its own.
        values->state.StepRefused = false;
        leftPress(frmMain->findChild<QWidget *>(QLatin1String(c.control)));
        expectRefusal(ui::BoxKind::Warning, M1);
        EXPECT_EQ(values->state.StepRefused, c.refusesStep);
    }

    addPhoto(QStringLiteral("a.jpg"));
    // With a photo, each picture leads to its own step: the drawer to step 3, the folders to step
    // 1 and the pixel size to step 2.
    leftPress(frmMain->imgFileDrawer);
    EXPECT_EQ(page(), 2);
    leftPress(frmMain->imgFolders);
    EXPECT_EQ(page(), 0);
    leftPress(frmMain->imgPixelSize);
    EXPECT_EQ(page(), 1);
    leftPress(frmMain->lblStep[0]);
    EXPECT_EQ(page(), 0);
    EXPECT_EQ(frmMain->highlightedStep(), 1);
    EXPECT_TRUE(dialogs.boxes().isEmpty());
}

TEST_F(Navigation, HoverHelp)
{
    // The same move event is sent first over the step-4 picture, which shows its help, and then
    // over the central widget, which clears it.
    QMouseEvent move(QEvent::MouseMove, QPointF(3, 3), QPointF(3, 3), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(frmMain->imgGrinder, &move);
    EXPECT_EQ(frmMain->lblHelp->text(),
              QStringLiteral("Generate the photo album including all HTML documents and thumbnails"));
    QApplication::sendEvent(frmMain->centralWidget(), &move);
    EXPECT_TRUE(frmMain->lblHelp->text().isEmpty());
}

// Back on step 1 after a box, the line under the step panels no longer speaks of step 4:
// caption, page and highlight agree.
TEST_F(Navigation, TheHoverHelpOfAnotherStepDoesNotStayOverThePage)
{
    addPhoto(QStringLiteral("a.jpg"));
    values->state.OutputFolderOK = true;
    frmMain->createWinId();
    QWindow *window = frmMain->windowHandle();
    ASSERT_NE(window, nullptr);
    frmMain->focusWindowChanged(window);
    QMouseEvent move(QEvent::MouseMove, QPointF(3, 3), QPointF(3, 3), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(frmMain->imgGrinder, &move);
    frmMain->lblStep4Click();
    ASSERT_EQ(page(), 3);
    const QString step4 = QStringLiteral("Generate the photo album including all HTML documents and thumbnails");
    // Reaching step 4 through its caption keeps the step's help, which belongs to the page now
    // shown.
    EXPECT_EQ(frmMain->lblHelp->text(), step4) << "over its own step's page it stays";

    QWindow box;
    box.setModality(Qt::ApplicationModal);
    frmMain->focusWindowChanged(&box);
    // After the box, step 1 is shown and step 4's help must not stay under it.
    frmMain->focusWindowChanged(window);
    ASSERT_EQ(page(), 0);
    EXPECT_EQ(frmMain->highlightedStep(), 1);
    EXPECT_TRUE(frmMain->lblHelp->text().isEmpty()) << frmMain->lblHelp->text().toStdString();
}

TEST_F(Navigation, NegativeLayoutNumberMakesConfigureFail)
{
    addPhoto(QStringLiteral("a.jpg"));
    // A negative row spacing makes the configuration fail on the way to step 2.
    frmCatalogPref->edSpacingRows->setText(QStringLiteral("-5"));
    clickTab(1);
    EXPECT_FALSE(values->state.ConfigureOK);
    frmMain->PageControl1->setCurrentIndex(0);
    // While the configuration fails, the step-3 gate only beeps and shows no box.
    clickTab(2); // the step-3 gate only beeps; it does not refuse the tab
    EXPECT_EQ(dialogs.beeps(), 1);
    EXPECT_TRUE(dialogs.boxes().isEmpty());
    EXPECT_FALSE(values->state.ConfigureOK);
}

} // namespace

// Every menu item keeps its given name and caption: the dialogs and tests
// reach the items through the menu, users and scripts through these.
TEST_F(Navigation, MenuItemsKeepTheirNamesAndCaptions)
{
    const MainMenu &m = *frmMain->Menu;
    // Each entry pairs a menu member with its object name and caption. The captions are checked
    // exactly, including ampersands and leading spaces.
    const struct
    {
        QAction *item;
        const char *name, *caption;
    } items[] = {
        {m.NewCatalog1, "NewCatalog1", "&New Photo Album"},
        {m.OpenCatalog1, "OpenCatalog1", "&Open Photo Album .."},
        {m.SaveCatalog, "SaveCatalog", "Sa&ve Photo Album"},
        {m.SaveCatalogAs1, "SaveCatalogAs1", "&Save Photo Album As.."},
        {m.CloseCatalog1, "CloseCatalog1", "&Close Photo Album"},
        {m.SaveCurrentAlbumSettings1, "SaveCurrentAlbumSettings1", "S&ave Template Preferences"},
        {m.Exit1, "Exit1", "&Exit"},
        {m.AlbumSettings1, "AlbumSettings1", "  &Configure Settings"},
        {m.FileTypes1, "FileTypes1", "  &Select Graphic Formats"},
        {m.SelectBaseNames1, "SelectBaseNames1", "  &JPEG Compression"},
        {m.FTPSettings1, "FTPSettings1", "  &File Upload Settings"},
        {m.CatalogEditor1, "CatalogEditor1", "Photo Album &Editor"},
        {m.ColorPreviewer1, "ColorPreviewer1", "Color Settings"},
        {m.ViewLog1, "ViewLog1", "&View Log"},
        {m.About1, "About1", "&About"},
        {m.Help2, "Help2", "&Help"},
        {m.FAQOnline1, "FAQOnline1", "&FAQ (Online)"},
        {m.Announcments1, "Announcments1", "&Check for newer version"},
        {m.Visitwebsite1, "Visitwebsite1", "&Visit website"},
    };
    for (const auto &i : items) {
        SCOPED_TRACE(i.name);
        // The object name must find the same action the menu member holds.
        EXPECT_EQ(frmMain->findChild<QAction *>(QLatin1String(i.name)), i.item);
        EXPECT_EQ(i.item->text(), QString::fromLatin1(i.caption));
    }
}
