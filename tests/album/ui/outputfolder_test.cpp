/*
 * Drives the output-folder step of the main form through its real widgets and checks where
 * values->OutputFolder ends up. Tests reach the page as frmMain->tsThree and its folder tree,
 * whose model is the QFileSystemModel that treeModel() returns. select() clicks a row the way a
 * user does, while other tests call the page's handlers directly or change the disk and wait for
 * the file-system watcher to report it. Every check expects OutputFolder with a trailing slash,
 * while the destination label shows the same path without one. The last two tests cover the menu's
 * dialogs, help topics and web pages, and the shipped help file's anchors.
 */
#include "formfixture.h"

#include "album/ui/mainmenu.h"
#include "album/ui/tfrmabout.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QWheelEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

#include <algorithm>
#include <cstdio>

using namespace albumui;

namespace {

// Every test reaches the model through this; qobject_cast yields nullptr if the tree's model is
// not a QFileSystemModel.
QFileSystemModel *treeModel()
{
    return qobject_cast<QFileSystemModel *>(frmMain->tsThree->DirectoryListBoxStep4->model());
}

} // namespace

class OutputFolderTest : public FormFixture
{
protected:
    void SetUp() override
    {
        FormFixture::SetUp();
        start();
        // The page pointer is read only after start(), so step refers to the page of the started
        // main form.
        step = frmMain->tsThree;
    }

    // Selects the folder's row with a click, as the user does.
    void select(const QString &path)
    {
        QTreeView *tree = step->DirectoryListBoxStep4;
        const QModelIndex index = treeModel()->index(path);
        // ASSERTs here only return from select(), so a caller that goes on afterwards wraps the
        // call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(index.isValid()) << path.toStdString();
        // Each ancestor is expanded first: a row under a collapsed parent has an empty visualRect
        // and the click would miss. scrollTo then brings the row into the viewport.
        for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
            tree->expand(parent);
        tree->scrollTo(index);
        const QRect row = tree->visualRect(index);
        ASSERT_FALSE(row.isEmpty()) << path.toStdString();
        // A real mouse click goes through the view's own selection handling, so the page reacts as
        // it would to a user; the check after it confirms the click hit the intended row.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
        ASSERT_EQ(tree->currentIndex(), index);
    }

    OutputFolderPage *step = nullptr;
};

// The default destination is the Projects folder in the program folder; OutputFolder ends in a
// slash while the label omits it, e.g. folder + "Projects/" against folder + "Projects".
TEST_F(OutputFolderTest, StartsAtProjectsAndFollowsTheSelectedFolder)
{
    EXPECT_EQ(values->OutputFolder, folder + QStringLiteral("Projects/"));
    EXPECT_EQ(step->lblOutputDestination->text(), folder + QStringLiteral("Projects"));
    // The folder is made on disk first, since QFileSystemModel gives no valid index for a path
    // that does not exist.
    QDir(folder).mkpath(QStringLiteral("Albums/Trip"));
    select(folder + QStringLiteral("Albums/Trip"));
    EXPECT_EQ(values->OutputFolder, folder + QStringLiteral("Albums/Trip/"));
}

TEST_F(OutputFolderTest, ASelectionThatIsNoFolderOnDiskKeepsTheOutputFolder)
{
    // The index is taken while the folder exists and kept after it is deleted, so the handler is
    // fed a row whose path is no folder any more.
    QDir(folder).mkpath(QStringLiteral("gone"));
    const QModelIndex gone = treeModel()->index(folder + QStringLiteral("gone"));
    ASSERT_TRUE(gone.isValid());
    ASSERT_TRUE(QDir(folder + QStringLiteral("gone")).removeRecursively());
    step->DirectoryListBoxStep4FocusChanged(gone);
    EXPECT_EQ(values->OutputFolder, folder + QStringLiteral("Projects/"));
}

// With NewFolder and NewFolder(2) taken, the first free name is NewFolder(3): the free
// NewFolder(1) is not returned, so the numbering counts from (2).
TEST_F(OutputFolderTest, CreateDirectoryTakesTheFirstFreeNameAndBecomesTheOutputFolder)
{
    QDir(folder).mkpath(QStringLiteral("Projects/NewFolder"));
    QDir(folder).mkpath(QStringLiteral("Projects/NewFolder(2)"));
    EXPECT_EQ(newFolderName(folder + QStringLiteral("Projects")), QStringLiteral("NewFolder(3)"));
    // Create Directory works inside the selected folder, and the new folder becomes both the
    // output folder and the label's text.
    select(folder + QStringLiteral("Projects"));
    step->btnMakeDirectoryClick();
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("Projects/NewFolder(3)")).isDir());
    EXPECT_EQ(values->OutputFolder, folder + QStringLiteral("Projects/NewFolder(3)/"));
    EXPECT_EQ(step->lblOutputDestination->text(), folder + QStringLiteral("Projects/NewFolder(3)"));
}

// The first half renames through the model, as an in-place edit in the tree would; the second
// calls the edit handler with parent path, old name and new name to check that renaming an
// ancestor rewrites a deeper output folder.
TEST_F(OutputFolderTest, RenamingTheOutputFolderOrAParentIsFollowed)
{
    QDir(folder).mkpath(QStringLiteral("Projects/Old/Inner"));
    select(folder + QStringLiteral("Projects/Old"));
    ASSERT_EQ(values->OutputFolder, folder + QStringLiteral("Projects/Old/"));
    const QModelIndex old = treeModel()->index(folder + QStringLiteral("Projects/Old"));
    ASSERT_TRUE(treeModel()->setData(old, QStringLiteral("Trip"), Qt::EditRole));
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("Projects/Trip")).isDir());
    EXPECT_EQ(values->OutputFolder, folder + QStringLiteral("Projects/Trip/"));

    // Set directly to a folder two levels below the renamed one, so only the parent part of the
    // path matches the rename.
    values->OutputFolder = folder + QStringLiteral("Projects/Trip/Inner/");
    step->DirectoryListBoxStep4Edited(folder + QStringLiteral("Projects"), QStringLiteral("Trip"),
                                      QStringLiteral("Holiday"));
    EXPECT_EQ(values->OutputFolder, folder + QStringLiteral("Projects/Holiday/Inner/"));
    // "Holi" is a prefix of "Holiday" but not a whole path component, so Projects/Holiday/Inner/
    // must stay as it is.
    step->DirectoryListBoxStep4Edited(folder + QStringLiteral("Projects"), QStringLiteral("Holi"), QStringLiteral("X"));
    EXPECT_EQ(values->OutputFolder, folder + QStringLiteral("Projects/Holiday/Inner/")) << "a name prefix is no parent";
}

// The tree moves its current row by itself when the folder on it is deleted or renamed
// elsewhere; the output folder stays the one the user chose, and the page says it is gone.
TEST_F(OutputFolderTest, TheOutputFolderChangesOnlyByTheUsersOwnAct)
{
    // The same scenario runs once with the chosen folder deleted (Projects/Gone) and once renamed
    // (Projects/Trip).
    for (const bool renamed : {false, true}) {
        SCOPED_TRACE(renamed ? "renamed" : "deleted");
        const QString trip = folder + (renamed ? QStringLiteral("Projects/Trip") : QStringLiteral("Projects/Gone"));
        // A sibling such as Projects/Trip2 sits next to the chosen row, giving the tree a
        // neighbour it could move its current row to.
        const QString beside = trip + QLatin1Char('2');
        ASSERT_TRUE(QDir().mkpath(trip));
        ASSERT_TRUE(QDir().mkpath(beside));
        ASSERT_NO_FATAL_FAILURE(select(trip));
        ASSERT_EQ(values->OutputFolder, trip + QLatin1Char('/'));

        // The rename keeps the folder inside Projects, so only the chosen path disappears, not its
        // parent.
        if (renamed)
            ASSERT_TRUE(QDir().rename(trip, folder + QStringLiteral("Projects/Trip (old)")));
        else
            ASSERT_TRUE(QDir(trip).removeRecursively());
        // The tree hears of it from the file system's watcher, after a moment; the page follows on
        // a queued call, and is done when it says so and no row stands for the folder.
        const auto followed = [&] {
            return !treeModel()->index(trip).isValid() && !step->DirectoryListBoxStep4->currentIndex().isValid()
                   && step->lblOutputDestination->text().endsWith(QStringLiteral("this folder no longer exists"));
        };
        // The long timeout allows for the watcher's notice arriving at no fixed time.
        EXPECT_TRUE(QTest::qWaitFor(followed, 30000));

        // OutputFolder keeps naming the vanished path; the page reports the Gone state instead of
        // adopting the row the tree moved to.
        EXPECT_EQ(values->OutputFolder, trip + QLatin1Char('/'));
        EXPECT_EQ(step->destination(), OutputFolderPage::Destination::Gone);
        EXPECT_EQ(step->lblOutputDestination->text(), trip + QStringLiteral("  -  this folder no longer exists"));
        EXPECT_FALSE(step->DirectoryListBoxStep4->currentIndex().isValid()) << "no neighbour stands for it";
        EXPECT_FALSE(step->btnMakeDirectory->isEnabled());

        // A click is the user's choice again.
        ASSERT_NO_FATAL_FAILURE(select(beside));
        EXPECT_EQ(values->OutputFolder, beside + QLatin1Char('/'));
        EXPECT_EQ(step->lblOutputDestination->text(), beside);
        EXPECT_TRUE(step->btnMakeDirectory->isEnabled());
    }
}

// A link chosen as the output folder and pointed at another folder while step 3 is shown: the page
// says so at once, no row stands for the chosen folder, and Create Directory makes nothing.
TEST_F(OutputFolderTest, ALinkPointedElsewhereWhileTheStepIsShownIsNoticed)
{
    // The link lives inside Projects, first points at First, and is chosen by its own path.
    const QString first = folder + QStringLiteral("First");
    const QString second = folder + QStringLiteral("Second");
    const QString link = folder + QStringLiteral("Projects/Album");
    ASSERT_TRUE(QDir().mkpath(first));
    ASSERT_TRUE(QDir().mkpath(second));
    ASSERT_TRUE(QFile::link(first, link));
    // The form is shown on step 3 because the change must be noticed while the page is on screen.
    frmMain->show();
    frmMain->lblStep3Click();
    ASSERT_NO_FATAL_FAILURE(select(link));
    ASSERT_EQ(step->destination(), OutputFolderPage::Destination::Chosen);
    ASSERT_TRUE(step->btnMakeDirectory->isEnabled());

    // As ln -sfn does it: a new link renamed over the old one.
    ASSERT_TRUE(QFile::link(second, link + QStringLiteral(".new")));
    ASSERT_EQ(
        ::rename(QFile::encodeName(link + QStringLiteral(".new")).constData(), QFile::encodeName(link).constData()), 0);
    // Waits for the label to report the change, then checks the full message, that no row is
    // current and Create Directory is off, while OutputFolder still holds the link's path.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return step->lblOutputDestination->text().endsWith(QLatin1String("chose")); }, 5000));
    EXPECT_EQ(step->lblOutputDestination->text(), link + QStringLiteral("  -  no longer the folder you chose"));
    EXPECT_FALSE(step->DirectoryListBoxStep4->currentIndex().isValid());
    EXPECT_FALSE(step->btnMakeDirectory->isEnabled());
    EXPECT_EQ(values->OutputFolder, link + QLatin1Char('/'));
}

// The user scrolls the tree away from the chosen folder; a folder above it that changes (a busy
// temporary or downloads folder) does not pull the view back.
TEST_F(OutputFolderTest, TheTreeStaysWhereTheUserScrolledWhenAFolderAboveChanges)
{
    const QString busy = folder + QStringLiteral("Busy/");
    // 120 subfolders, f000 to f119, make the tree tall enough to scroll; arg(i, 3, 10, '0') pads
    // to three digits, e.g. 7 gives f007, so the names sort in numeric order.
    for (int i = 0; i < 120; ++i)
        ASSERT_TRUE(QDir().mkpath(busy + QStringLiteral("f%1").arg(i, 3, 10, QLatin1Char('0'))));
    const QString chosen = busy + QStringLiteral("f100");
    frmMain->show();
    frmMain->lblStep3Click();
    QTreeView *tree = step->DirectoryListBoxStep4;
    // directoryLoaded reports each folder the model finishes listing; paths are compared after
    // cleanPath because busy ends in a slash, which cleanPath strips.
    QSignalSpy listed(treeModel(), &QFileSystemModel::directoryLoaded);
    const auto busyListed = [&] {
        return std::any_of(listed.begin(), listed.end(), [&](const QList<QVariant> &signal) {
            return QDir::cleanPath(signal.at(0).toString()) == QDir::cleanPath(busy);
        });
    };
    // The wait below requires Busy to be listed, the chosen row to lie fully inside the viewport
    // and the scroll bar to have left the top.
    step->browseTree(chosen);
    const auto shown = [&] {
        const QRect row = tree->visualRect(treeModel()->index(chosen));
        return !row.isEmpty() && tree->viewport()->rect().contains(row);
    };
    // Listed and sorted, and the view has followed the chosen folder down to it.
    QScrollBar *bar = tree->verticalScrollBar();
    ASSERT_TRUE(QTest::qWaitFor([&] { return busyListed() && shown() && bar->value() > 0; }, 5000));

    // The user turns the wheel up to the top.
    const QPoint at = tree->viewport()->rect().center();
    // Each wheel event carries an angle delta of 1200, ten steps of 120; the loop ends at the top,
    // and ASSERT_LT stops it if a turn no longer moves the bar.
    while (bar->value() > 0) {
        const int before = bar->value();
        QWheelEvent wheel(at, tree->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 1200), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(tree->viewport(), &wheel);
        ASSERT_LT(bar->value(), before);
    }
    // Clearing the spy makes busyListed wait for the listing that follows the new folder, not the
    // earlier one.
    listed.clear();
    ASSERT_TRUE(QDir().mkpath(busy + QStringLiteral("new")));
    EXPECT_TRUE(QTest::qWaitFor(busyListed, 5000));
    // Lets any queued reaction to the new listing run before the scroll position is read; it must
    // still be at the top.
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(values->OutputFolder, chosen + QLatin1Char('/'));
}

TEST_F(OutputFolderTest, MenuCommandsOpenTheirDialogsHelpTopicsAndPages)
{
    // The fixture's dialogs object records each effect: modal dialogs by name in opening order,
    // help requests with topic and help file, and opened URLs.
    MainMenu *menu = frmMain->Menu;
    menu->FileTypes1->trigger();
    menu->About1->trigger();
    EXPECT_EQ(dialogs.modalDialogs(), (QStringList{QStringLiteral("frmFileTypes"), QStringLiteral("frmAbout")}));

    // Five help requests in call order: the Help menu item (0, no topic), the step-3 button (1),
    // the main help button (2), then the step-2 and step-4 buttons (3 and 4).
    menu->Help2->trigger();
    step->SpeedButton1Click();
    frmMain->btnHelpClick();
    frmMain->tsTwo->btnStep2Help->click();
    frmMain->tsFour->btnStep4Help->click();
    ASSERT_EQ(dialogs.helpRequests().size(), 5);
    EXPECT_EQ(dialogs.helpRequests()[3].topic, QStringLiteral("Selecting_A_Photo_Album_Template"));
    EXPECT_EQ(dialogs.helpRequests()[4].topic, QStringLiteral("Generate_Photo_Album"));
    EXPECT_EQ(dialogs.helpRequests()[0].topic, QString());
    EXPECT_EQ(dialogs.helpRequests()[1].topic, QStringLiteral("Output_Folder"));
    EXPECT_EQ(dialogs.helpRequests()[1].helpFile, folder + QStringLiteral("album.htm"));

    menu->Visitwebsite1->trigger();
    menu->FAQOnline1->trigger();
    menu->Announcments1->trigger();
    // The three web items must open three different URLs; the About box's label then opens the
    // first of them, the web site.
    ASSERT_EQ(dialogs.openedUrls().size(), 3);
    EXPECT_EQ(QSet<QUrl>(dialogs.openedUrls().begin(), dialogs.openedUrls().end()).size(), 3)
        << "each item has its own page";
    frmAbout->Label3Click();
    EXPECT_EQ(dialogs.openedUrls().last(), dialogs.openedUrls().first()) << "the About box opens the web site";
}

// Each topic a help button asks for, plus Contents, Uploading_Files and Catalog_Editor, must
// appear as a name="topic" anchor in the shipped album.htm, read as raw bytes from the source
// tree.
TEST(HelpFile, HasTheContentsAndEveryTopic)
{
    QFile file(QStringLiteral(TEST_SOURCE_DIR "/../../../resources/album/album.htm"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray page = file.readAll();
    for (const char *topic : {"Contents", "Output_Folder", "Selecting_A_Photo_Album_Template", "Generate_Photo_Album",
                              "Uploading_Files", "Catalog_Editor"})
        EXPECT_TRUE(page.contains(QByteArray("name=\"") + topic + '"')) << topic;
}
