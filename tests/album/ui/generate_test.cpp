#include "formfixture.h"

#include "album/ui/albumfilecommands.h"
#include "album/ui/mainmenu.h"
#include "album/ui/steppagecontrol.h"
#include "album/ui/tcolorspeedbutton.h"
#include "platform/ini/inifile.h"

#include <QApplication>
#include <QCheckBox>
#include <QDirIterator>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTreeView>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <functional>

using namespace albumui;
using namespace document;

namespace {

const QString Finished = QStringLiteral("Finished generating photo album!");

void click(QWidget *widget)
{
    const QPoint at = widget->rect().center();
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

// The program folder as shipped, three photos made by ImageMagick, and an
// output folder, with step 4 reached through its gates.
class GenerateStep : public FormFixture
{
protected:
    void SetUp() override
    {
        FormFixture::SetUp();
        // The program makes the output folder the current one; an earlier test's is gone.
        QDir::setCurrent(folder);
        if (QStandardPaths::findExecutable(QStringLiteral("convert")).isEmpty())
            GTEST_SKIP() << "ImageMagick's convert is not installed";
        ASSERT_TRUE(copyShippedProgramFolder());
        photos = folder + QStringLiteral("photos/");
        output = folder + QStringLiteral("out/");
        QDir().mkpath(photos);
        QDir().mkpath(output);
        const char *const gradients[] = {"red-yellow", "navy-skyblue", "darkgreen-khaki"};
        for (int i = 0; i < 3; ++i) {
            const QString name = QStringLiteral("photo%1.jpg").arg(i + 1);
            ASSERT_EQ(QProcess::execute(QStringLiteral("convert"),
                                        {QStringLiteral("-size"), QStringLiteral("160x120"),
                                         QStringLiteral("gradient:") + QLatin1String(gradients[i]), photos + name}),
                      0);
        }

        startAndShow();
        for (int i = 1; i <= 3; ++i) {
            const QString name = QStringLiteral("photo%1.jpg").arg(i);
            frmMain->Photos->append(name, PhotoList::makeRecord(photos + name));
        }
        // Two thumbnails a page: the album has two index pages.
        frmCatalogPref->edRowsPerPage->setText(QStringLiteral("1"));
        frmCatalogPref->edThumbsPerRow->setText(QStringLiteral("2"));
        values->RowsPerPage = 1;
        values->ThumbsPerRow = 2;
        values->OutputFolder = output;
        frmMain->tsTwo->edShortAlbumName->setText(QStringLiteral("trip"));
        dialogs.clear();

        frmMain->lblStep3Click();
        frmMain->lblStep4Click();
        ASSERT_EQ(frmMain->PageControl1->currentWidget(), frmMain->tsFour);
    }

    QStringList pages() const { return QDir(output).entryList({QStringLiteral("*.htm")}, QDir::Files, QDir::Name); }
    GeneratePage &command() const { return *frmMain->tsFour; }

    // Clicks GENERATE; check runs at each pending-events point of the run.
    void generate(const std::function<void(int)> &check = {})
    {
        QTimer timer;
        timer.setInterval(0);
        int calls = 0;
        QObject::connect(&timer, &QTimer::timeout, &timer, [&] {
            if (check && command().isRunning())
                check(++calls);
        });
        timer.start();
        click(command().imgGenerate);
    }

    QString photos, output;
};

TEST_F(GenerateStep, GenerateWritesTheAlbumAndLocksTheWindowMeanwhile)
{
    EXPECT_FALSE(command().BitBtn2->isEnabled()); // nothing to cancel yet
    frmMain->createWinId();
    bool sawRun = false;
    generate([&](int) {
        // Back from a box of the program, the window stays on step 4 while the run goes on.
        QWindow box;
        box.setModality(Qt::ApplicationModal);
        frmMain->focusWindowChanged(&box);
        frmMain->focusWindowChanged(frmMain->windowHandle());
        EXPECT_EQ(frmMain->PageControl1->currentWidget(), frmMain->tsFour);
        EXPECT_EQ(frmMain->highlightedStep(), 4);
        sawRun = true;
        EXPECT_FALSE(frmMain->tsFour->pnlGenerate->isEnabled());
        EXPECT_FALSE(frmMain->tsOne->isEnabled());
        EXPECT_FALSE(frmMain->PageControl1->tabBar()->isEnabled());
        EXPECT_FALSE(frmMain->ToolButtons[1]->isEnabled());
        EXPECT_TRUE(command().BitBtn2->isEnabled());
        click(command().imgGenerate); // ignored: one run at a time
        click(frmMain->lblStep[0]);   // the window stays on step 4
        EXPECT_EQ(frmMain->PageControl1->currentWidget(), frmMain->tsFour);
    });

    EXPECT_TRUE(sawRun);
    EXPECT_FALSE(command().isRunning());
    EXPECT_FALSE(command().BitBtn2->isEnabled());
    EXPECT_EQ(frmMain->tsFour->lblGenerate->text(), Finished);
    EXPECT_EQ(frmMain->tsFour->lblPerc->text(), QStringLiteral("100%"));
    EXPECT_TRUE(values->AlbumGenerated);
    EXPECT_FALSE(values->RenderNeeded);
    EXPECT_TRUE(dialogs.boxes().isEmpty()) << dialogs.boxes()[0].text.toStdString();
    const QStringList written = pages();
    EXPECT_TRUE(written.contains(QStringLiteral("trip.htm")));
    EXPECT_TRUE(written.contains(QStringLiteral("trip2.htm")));
    EXPECT_EQ(written.size(), 5) << written.join(' ').toStdString(); // two index pages, three photo pages
    for (int i = 1; i <= 3; ++i)
        EXPECT_TRUE(QFile::exists(output + QStringLiteral("photo%1.jpg").arg(i)));
    EXPECT_TRUE(frmMain->tsFour->pnlGenerate->isEnabled());
    EXPECT_TRUE(frmMain->tsOne->isEnabled());
    EXPECT_TRUE(frmMain->ToolButtons[1]->isEnabled());
    EXPECT_TRUE(command().imgGenerate->isVisibleTo(frmMain->tsFour));
    EXPECT_FALSE(command().imgGenerate2->isVisibleTo(frmMain->tsFour));
    EXPECT_EQ(command().imgBrowser->toolTip(),
              QStringLiteral("Photo Album URL : ") + output + QStringLiteral("trip.htm"));

    // Step 5 is open now, and VIEW ALBUM opens the first index page.
    frmMain->lblStep5Click();
    EXPECT_EQ(frmMain->PageControl1->currentWidget(), frmMain->tsFive);
    click(command().imgBrowser);
    ASSERT_EQ(dialogs.openedUrls().size(), 1);
    EXPECT_EQ(dialogs.openedUrls()[0], QUrl::fromLocalFile(output + QStringLiteral("trip.htm")));
}

TEST_F(GenerateStep, CancelStopsTheRunWithoutFinishedMessage)
{
    // In the render pass, and after the first photo pages are written.
    for (int cancelAt : {1, 7}) {
        SCOPED_TRACE(cancelAt);
        values->RenderNeeded = true;
        values->AlbumGenerated = false;
        generate([&](int call) {
            if (call == cancelAt)
                click(command().BitBtn2);
        });

        EXPECT_FALSE(command().isRunning());
        EXPECT_EQ(frmMain->tsFour->lblGenerate->text(), QStringLiteral("Failure or User Cancellation occurred"));
        if (cancelAt == 1) {
            // The bar counts the photos made up to the moment the run stopped.
            int made = 0;
            for (int i = 1; i <= 3; ++i)
                made += QFile::exists(output + QStringLiteral("photo%1.jpg").arg(i)) ? 1 : 0;
            EXPECT_EQ(frmMain->tsFour->ProgressBar1->value(), made * 100 / 3);
            EXPECT_EQ(frmMain->tsFour->lblPerc->text(),
                      made == 3 ? QStringLiteral("100%") : QStringLiteral("%1 %").arg(made * 100 / 3));
        }
        EXPECT_FALSE(values->AlbumGenerated);
        EXPECT_FALSE(values->CancelGenerate);
        EXPECT_TRUE(values->RenderNeeded);
        EXPECT_LT(pages().size(), 5);
        for (const QString &page : pages()) {
            QFile file(output + page);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_TRUE(file.readAll().endsWith("</HTML>\r\n")) << page.toStdString();
        }
        EXPECT_TRUE(frmMain->tsFour->pnlGenerate->isEnabled());
    }
}

TEST_F(GenerateStep, TheRunsMessagesAreShownInTheOrderMetOnceTheRunIsOver)
{
    // The photos' own folder as output folder is not emptied, and a photo gone
    // from it is reported twice: at once, and in the list of failed photos.
    values->OutputFolder = photos;
    frmMain->tsFour->cbDeleteFolder->setChecked(true);
    ASSERT_TRUE(QFile::remove(photos + QStringLiteral("photo2.jpg")));
    qsizetype boxesDuringRun = 0;
    generate([&](int) { boxesDuringRun = std::max(boxesDuringRun, dialogs.boxes().size()); });

    EXPECT_EQ(boxesDuringRun, 0);
    ASSERT_GE(dialogs.boxes().size(), 3);
    EXPECT_EQ(dialogs.boxes()[0].kind, ui::BoxKind::Warning);
    EXPECT_EQ(dialogs.boxes()[0].text,
              QStringLiteral("The output folder %1 was not emptied: it holds photos of this album.").arg(photos));
    EXPECT_EQ(dialogs.boxes()[1].kind, ui::BoxKind::Error);
    EXPECT_TRUE(dialogs.boxes()[1].text.startsWith(QStringLiteral("Some photos in the Photo Album no longer exist.")));
    EXPECT_EQ(dialogs.boxes().last().kind, ui::BoxKind::Error);
    EXPECT_TRUE(dialogs.boxes().last().text.contains(photos + QStringLiteral("photo2.jpg")));
    QFile log(folder + QStringLiteral("error.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains((photos + QStringLiteral("photo2.jpg")).toUtf8()));
}

// Renamed elsewhere while step 4 is shown: GENERATE writes nothing, neither there nor in any
// other folder, and says why.
TEST_F(GenerateStep, AnOutputFolderRenamedMeanwhileTakesNothingNorDoesAnyOtherFolder)
{
    frmMain->tsThree->browseTree(output);
    ASSERT_EQ(values->OutputFolder, output);
    const QString moved = folder + QStringLiteral("moved/");
    ASSERT_TRUE(QDir().rename(output, moved));
    // The step-3 tree hears of it from the file system's watcher, after a moment; the page follows
    // on a queued call, and is done when it says so and no row stands for the folder.
    OutputFolderPage *step = frmMain->tsThree;
    auto *tree = qobject_cast<QFileSystemModel *>(step->DirectoryListBoxStep4->model());
    ASSERT_NE(tree, nullptr);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return !tree->index(QDir::cleanPath(output)).isValid()
                   && !step->DirectoryListBoxStep4->currentIndex().isValid()
                   && step->lblOutputDestination->text().endsWith(QStringLiteral("this folder no longer exists"));
        },
        30000));

    generate();
    EXPECT_EQ(values->OutputFolder, output);
    ASSERT_EQ(dialogs.boxes().size(), 1);
    EXPECT_EQ(dialogs.boxes()[0].kind, ui::BoxKind::Error);
    EXPECT_TRUE(dialogs.boxes()[0].text.startsWith(QStringLiteral("The output folder %1 does not exist").arg(output)))
        << dialogs.boxes()[0].text.toStdString();
    QStringList written;
    QDirIterator it(folder, {QStringLiteral("trip*"), QStringLiteral("*photo?.jpg")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (!file.startsWith(photos))
            written << file;
    }
    EXPECT_TRUE(written.isEmpty()) << written.join(' ').toStdString();
    EXPECT_TRUE(QDir(moved).isEmpty());
    EXPECT_EQ(command().lblGenerate->text(), QStringLiteral("Failure or User Cancellation occurred"));
    EXPECT_EQ(command().ProgressBar1->value(), 0);
    EXPECT_EQ(command().lblPerc->text(), QStringLiteral("0%"));
}

// An album file whose output folder was renamed keeps that folder: step 3 says that it no longer
// exists, no row of the tree stands for it, and GENERATE writes nothing, in the program's Projects
// folder or anywhere else. A template that names a folder (DEFAULT.CFG, read in full when the album
// is closed) does the same.
TEST_F(GenerateStep, AnAlbumWhoseOutputFolderIsGoneKeepsItAndGenerateRefuses)
{
    frmMain->tsThree->browseTree(output);
    dialogs.queueFile(folder + QStringLiteral("trip.CAT"));
    ASSERT_TRUE(frmMain->AlbumFiles->SaveCatalogAs());
    const QString moved = folder + QStringLiteral("moved/");
    ASSERT_TRUE(QDir().rename(output, moved));
    const QString projects = folder + QStringLiteral("Projects/");
    const auto gone = [&](const QString &path) {
        OutputFolderPage *step = frmMain->tsThree;
        EXPECT_EQ(values->OutputFolder, path);
        EXPECT_EQ(step->destination(), OutputFolderPage::Destination::Gone);
        EXPECT_EQ(step->lblOutputDestination->text(),
                  QDir::cleanPath(path) + QStringLiteral("  -  this folder no longer exists"));
        EXPECT_FALSE(step->DirectoryListBoxStep4->currentIndex().isValid());
        EXPECT_FALSE(step->btnMakeDirectory->isEnabled());
    };

    ASSERT_TRUE(frmMain->AlbumFiles->OpenTheCatalog(folder + QStringLiteral("trip.CAT")));
    gone(output);
    frmMain->lblStep3Click();
    frmMain->lblStep4Click();
    ASSERT_EQ(frmMain->PageControl1->currentWidget(), frmMain->tsFour);
    dialogs.clear();
    generate();
    ASSERT_EQ(dialogs.boxes().size(), 1);
    EXPECT_TRUE(dialogs.boxes()[0].text.startsWith(QStringLiteral("The output folder %1 does not exist").arg(output)))
        << dialogs.boxes()[0].text.toStdString();
    EXPECT_TRUE(QDir(projects).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(QDir(moved).isEmpty());

    const QString named = folder + QStringLiteral("elsewhere/");
    ini::IniFile cfg(folder + QStringLiteral("ALBUMS/DEFAULT.CFG"));
    cfg.WriteString(QStringLiteral("Generate Options"), QStringLiteral("OutputFolder"), named);
    cfg.UpdateFile();
    frmMain->Menu->CloseCatalog1->trigger();
    gone(named);
}

// The output folder renamed in step 3's own tree (F2) keeps what the program knows of it: the next
// GENERATE with Empty Output Folder empties it of the album's own files and names none of them as
// written over.
TEST_F(GenerateStep, EmptyingAfterARenameInTheTreeKnowsTheAlbumsOwnFiles)
{
    frmMain->tsThree->browseTree(output);
    generate();
    ASSERT_EQ(command().lblGenerate->text(), Finished);
    auto *tree = qobject_cast<QFileSystemModel *>(frmMain->tsThree->DirectoryListBoxStep4->model());
    ASSERT_NE(tree, nullptr);
    ASSERT_TRUE(tree->setData(tree->index(QDir::cleanPath(output)), QStringLiteral("renamed"), Qt::EditRole));
    const QString renamed = folder + QStringLiteral("renamed/");
    ASSERT_EQ(values->OutputFolder, renamed);

    values->RenderNeeded = true;
    command().cbDeleteFolder->setChecked(true);
    dialogs.clear();
    generate();
    EXPECT_EQ(command().lblGenerate->text(), Finished);
    EXPECT_TRUE(dialogs.boxes().isEmpty()) << dialogs.boxes()[0].text.toStdString();
    EXPECT_TRUE(QFile::exists(renamed + QStringLiteral("trip.htm")));
}

// From the first moment of a run, and whenever step 4 is shown, the percentage names the bar's position.
TEST_F(GenerateStep, ThePercentageAlwaysNamesTheBarsPosition)
{
    generate();
    ASSERT_EQ(command().lblPerc->text(), QStringLiteral("100%"));
    QList<std::pair<int, QString>> atStart;
    QObject::connect(&command(), &GeneratePage::generationStarted, &command(), [&] {
        atStart.append({command().ProgressBar1->value(), command().lblPerc->text()});
    });
    values->RenderNeeded = true;
    generate();
    ASSERT_EQ(atStart.size(), 1);
    EXPECT_EQ(atStart[0], std::make_pair(0, QStringLiteral("0%")));

    frmMain->show();
    frmMain->lblStep1Click();
    frmMain->lblStep4Click();
    ASSERT_EQ(frmMain->PageControl1->currentWidget(), frmMain->tsFour);
    ASSERT_TRUE(command().isVisible());
    EXPECT_EQ(command().ProgressBar1->value(), 0);
    EXPECT_EQ(command().lblPerc->text(), QStringLiteral("0%"));
}

TEST_F(GenerateStep, ViewAlbumBeforeGeneratingSaysSo)
{
    click(command().imgBrowser);
    ASSERT_EQ(dialogs.boxes().size(), 1);
    EXPECT_EQ(dialogs.boxes()[0].text, QStringLiteral("You must first generate the photo album"));
    EXPECT_TRUE(dialogs.openedUrls().isEmpty());
}

TEST_F(GenerateStep, StepFourControls)
{
    QLineEdit *name = frmMain->tsTwo->edShortAlbumName;
    name->setFocus();
    name->selectAll();
    for (const QString &key : {QStringLiteral("A"), QStringLiteral("-"), QStringLiteral("x"), QStringLiteral("7")}) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, key);
        QApplication::sendEvent(name, &press);
    }
    EXPECT_EQ(name->text(), QStringLiteral("x7"));
    EXPECT_EQ(values->IndexPageName, output + QStringLiteral("x7.htm"));
    EXPECT_EQ(values->FramePageName, output + QStringLiteral("x7_frame.htm"));
    EXPECT_EQ(values->IndexPictureName, output + QStringLiteral("x7_thumb.jpg"));
    name->clear();
    frmMain->tsTwo->edShortAlbumNameExit();
    EXPECT_EQ(name->text(), QStringLiteral("myalbum"));

    values->RenderNeeded = false;
    frmMain->tsFour->cbLowercase->toggle();
    EXPECT_TRUE(values->RenderNeeded);
    frmMain->tsFour->cbDeleteFolder->setChecked(true);
    frmMain->tsFour->cbRenderPhotos->setChecked(false);
    EXPECT_FALSE(values->RenderNeeded);
    EXPECT_FALSE(frmMain->tsFour->cbDeleteFolder->isChecked());
    EXPECT_FALSE(frmMain->tsFour->cbDeleteFolder->isEnabled());
    frmMain->tsFour->cbRenderPhotos->setChecked(true);
    EXPECT_TRUE(values->RenderNeeded);
    EXPECT_TRUE(frmMain->tsFour->cbDeleteFolder->isEnabled());

    // Cancel is there only while a generation runs; Esc stops nothing meanwhile.
    EXPECT_FALSE(command().BitBtn2->isEnabled());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(command().BitBtn2, &escape);
    command().BitBtn2Click();
    EXPECT_FALSE(values->CancelGenerate);
}

} // namespace
