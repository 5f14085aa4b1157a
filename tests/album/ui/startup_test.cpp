#include "formfixture.h"

#include "album/ui/tfrmselectdir.h"
#include "album/ui/tcolorspeedbutton.h"
#include "platform/ini/profile.h"
#include "platform/ui/helpwindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>
#include <limits>

using namespace albumui;
using namespace ini;

namespace {

using StartUp = FormFixture;

TEST_F(StartUp, FirstStartOnAnEmptyProgramFolder)
{
    startAndShow();
    for (const char *sub : {"CDROM", "Projects", "temp"})
        EXPECT_TRUE(QFileInfo(folder + QLatin1String(sub)).isDir()) << sub;
    EXPECT_EQ(machine.values.value(QStringLiteral("FileMask")), QStringLiteral("*.jpg;*.gif;*.png"));
    EXPECT_EQ(machine.values.value(QStringLiteral("LastProfile")), QStringLiteral("default.prf"));
    EXPECT_EQ(machine.values.size(), 2);
    EXPECT_EQ(values->SmallFileSize, 10);
    EXPECT_EQ(values->LargeFileSize, 200);
    EXPECT_FALSE(values->SkipSmallFiles || values->SkipLargeFiles);
    EXPECT_EQ(values->Compression1, 80);
    EXPECT_EQ(values->Compression2, 97);
    EXPECT_EQ(frmMain->windowTitle(), QStringLiteral("Pixoria 3.10"));
    EXPECT_EQ(dialogs.modalDialogs(), QStringList{QStringLiteral("frmAbout")});
    ASSERT_NE(frmSelectDir, nullptr);
    EXPECT_EQ(frmSelectDir->windowTitle(), QStringLiteral("Select Directory"));

    EXPECT_EQ(values->OutputFolder, folder + QLatin1String("Projects/"));
    EXPECT_EQ(values->IndexPageName, folder + QLatin1String("Projects/myalbum.htm"));
    EXPECT_EQ(values->FramePageName, folder + QLatin1String("Projects/myalbum_frame.htm"));
    EXPECT_EQ(values->IndexPictureName, folder + QLatin1String("Projects/myalbum_thumb.jpg"));
    EXPECT_EQ(values->NavHomeImage, folder + QLatin1String("NAVBUTS/home.gif"));
    EXPECT_FALSE(values->PhotosAdded);
    EXPECT_TRUE(values->ConfigureOK);
    EXPECT_FALSE(values->OutputFolderOK);
    EXPECT_FALSE(values->AlbumGenerated);
    EXPECT_EQ(frmMain->width(), 785);

    // Without DEFAULT.CFG every template key takes its default.
    EXPECT_EQ(frmCatalogPref->edThumbsPerRow->text(), QStringLiteral("4"));
    EXPECT_EQ(values->ThumbsPerRow, 4);

    // Glyph files missing: the buttons are there, without pictures.
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(frmMain->ToolButtons[i]->geometry(), QRect(10 + 42 * i, 1, 40, 26));
        EXPECT_TRUE(frmMain->ToolButtons[i]->Glyph().isNull());
    }
    EXPECT_EQ(frmMain->ToolButtons[5]->toolTip(), QStringLiteral("File Transfer Protocal (Upload)"));

    frmMain->FormShow(); // a later showing repeats nothing
    EXPECT_EQ(dialogs.modalDialogs().size(), 1);
}

TEST_F(StartUp, RegistryValueThatIsNotANumberTakesTheDefault)
{
    machine.values.insert(QStringLiteral("SmallFileSize"), QStringLiteral("ten"));
    machine.values.insert(QStringLiteral("Compression2"), QString());
    machine.values.insert(QStringLiteral("Compression1"), QStringLiteral("0x20"));
    machine.values.insert(QStringLiteral("SkipLargeFiles"), QStringLiteral("2"));
    machine.values.insert(QStringLiteral("LastProfile"), QStringLiteral("home.prf"));
    start();
    EXPECT_EQ(values->SmallFileSize, 10);
    EXPECT_EQ(values->Compression2, 97);
    EXPECT_EQ(values->Compression1, 32);
    EXPECT_TRUE(values->SkipLargeFiles);
    EXPECT_EQ(values->ProfileName, QStringLiteral("home.prf"));
}

TEST_F(StartUp, StoredPlacementWithLeftZero)
{
    const QString cfg = folder + QLatin1String("album.cfg");
    WriteProfileString(cfg, QStringLiteral("Catalog"), QStringLiteral("Left"), QStringLiteral("0"));
    WriteProfileString(cfg, QStringLiteral("Catalog"), QStringLiteral("Top"), QStringLiteral("120"));
    WriteProfileString(cfg, QStringLiteral("Catalog"), QStringLiteral("Width"), QStringLiteral("700"));
    WriteProfileString(cfg, QStringLiteral("Catalog"), QStringLiteral("Height"), QStringLiteral("420"));
    startAndShow();
    EXPECT_EQ(frmMain->pos(), QPoint(0, 120));
    EXPECT_EQ(frmMain->width(), 700);
}

// A placement stored on a larger screen, or one that reaches past this screen's edges, is shrunk
// and moved so the whole window, frame included, lies on the screen. album.cfg may hold any
// numbers: a size of nothing or less, or a place near the ends of int, still brings the whole
// window onto the screen, with the size of a first start where none is given.
TEST_F(StartUp, StoredPlacementOfAnyNumbersBringsTheWindowOntoTheScreen)
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    constexpr int most = std::numeric_limits<int>::max();
    constexpr int least = std::numeric_limits<int>::min();
    const struct
    {
        int left, top, width, height;
        int wantWidth, wantHeight; // 0: as stored, within the screen
    } cases[] = {
        {0, 0, available.width() + 400, available.height() + 15, 0, 0},      // centred, larger than the screen
        {1, 0, available.width(), available.height() + 15, 0, 0},            // taller than the screen
        {-20, -20, 700, 500, 0, 0},                                          // above and left of the screen
        {available.width() - 100, available.height() - 100, 700, 500, 0, 0}, // past the right and bottom
        {30, 40, 0, 0, 785, 570},
        {30, 40, -700, -1, 785, 570},
        {most - 20, most - 20, 700, 500, 0, 0},
        {least, least + 1, 700, 500, 0, 0},
        {most - 700, 0, most, most, 0, 0},
        {0, 0, -most, 500, 785, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.left << "," << c.top << " " << c.width << "x" << c.height);
        const QString cfg = folder + QLatin1String("album.cfg");
        const auto put = [&](const char *key, int value) {
            WriteProfileString(cfg, QStringLiteral("Catalog"), QLatin1String(key), QString::number(value));
        };
        put("Left", c.left);
        put("Top", c.top);
        put("Width", c.width);
        put("Height", c.height);
        startAndShow();
        const QRect outer(frmMain->pos(), QSize(frmMain->width(), frmMain->height() + values->CaptionHeight));
        EXPECT_TRUE(available.contains(outer))
            << outer.x() << "," << outer.y() << " " << outer.width() << "x" << outer.height();
        EXPECT_EQ(outer.width(), std::min(c.wantWidth ? c.wantWidth : c.width, available.width()));
        EXPECT_EQ(outer.height(), std::min(c.wantHeight ? c.wantHeight : c.height, available.height()));
        DestroyForms();
    }
}

TEST_F(StartUp, ShippedProgramFolderContent)
{
    ASSERT_TRUE(copyShippedProgramFolder());
    startAndShow();
    for (int i = 0; i < 9; ++i)
        EXPECT_FALSE(frmMain->ToolButtons[i]->Glyph().isNull()) << i;
    EXPECT_EQ(frmCatalogPref->edThumbWidth->text(), QStringLiteral("100"));
    EXPECT_EQ(values->ThumbWidth, 100);
    EXPECT_EQ(values->RowsPerPage, 3);
}

} // namespace

namespace {

TEST_F(StartUp, PlacementStoredAtCloseIsRestoredAtNextStart)
{
    startAndShow();
    frmMain->move(40, 30);
    frmMain->resize(700, 500);
    frmMain->FormClose();
    DestroyForms();
    startAndShow();
    EXPECT_EQ(frmMain->pos(), QPoint(40, 30));
    EXPECT_EQ(frmMain->size(), QSize(700, 500));
}

} // namespace

namespace {

TEST_F(StartUp, LayoutFollowsTheWidthAndStopsAtTheMinimum)
{
    startAndShow();
    frmMain->show(); // a hidden window gets its resize events only when shown
    // The rules take the window's outer width, frame included.
    const int frame = frmMain->frameGeometry().width() - frmMain->width();
    frmMain->resize(785 - frame, 570);
    EXPECT_EQ(frmMain->tsOne->Panel1->width(), 285);
    EXPECT_EQ(frmMain->tsOne->Panel3->width(), 200);
    EXPECT_EQ(frmMain->tsOne->Panel3->x(), 565);
    EXPECT_EQ(frmMain->tsOne->Panel2->x(), 290);
    EXPECT_EQ(frmMain->tsOne->Panel2->width(), 271);
    frmMain->resize(1300 - frame, 700);
    EXPECT_EQ(frmMain->tsOne->Panel1->width(), 300);
    EXPECT_EQ(frmMain->tsOne->Panel3->width(), 200);
    frmMain->resize(600, 450);
    EXPECT_EQ(frmMain->frameGeometry().width(), 656);
}

} // namespace

namespace {

TEST_F(StartUp, LogMessageShowsTheErrorAndAppendsOneLine)
{
    start();
    frmMain->LogMessage(QStringLiteral("Could not write 100% of %s"));
    ASSERT_EQ(dialogs.boxes().size(), 1);
    EXPECT_EQ(dialogs.boxes()[0].kind, ui::BoxKind::Error);
    EXPECT_EQ(dialogs.boxes()[0].text, QStringLiteral("Could not write 100% of %s"));
    QFile log(folder + QLatin1String("error.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    EXPECT_TRUE(text.endsWith(">   Could not write 100% of %s\n")) << text.constData();
    EXPECT_EQ(text.count('\n'), 1);
}

} // namespace

namespace {

// The help window is a window of its own; it must not keep the program alive once the main
// window has gone, whichever way it was closed.
TEST_F(StartUp, EveryExitWithTheHelpWindowOpenEndsTheProgram)
{
    for (const bool menu : {true, false}) {
        SCOPED_TRACE(menu ? "File, Exit" : "the window's close button");
        startAndShow();
        frmMain->show();
        ui::HelpWindow &help = ui::HelpWindow::instance();
        help.show();
        auto *exit = frmMain->findChild<QAction *>(QStringLiteral("Exit1"));
        ASSERT_NE(exit, nullptr);
        if (menu)
            QTimer::singleShot(0, exit, &QAction::trigger);
        else
            QTimer::singleShot(0, frmMain, &QWidget::close);
        // Still running after this long: the program did not end.
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        watchdog.start(5000);
        EXPECT_EQ(QApplication::exec(), 0);
        EXPECT_FALSE(frmMain->isVisible());
        help.close();
        DestroyForms();
    }
}

} // namespace
