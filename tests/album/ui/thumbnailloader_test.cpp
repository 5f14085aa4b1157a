#include "album/ui/checkstore.h"
#include "album/ui/photofilemodel.h"
#include "album/ui/thumbnailloader.h"

#include "platform/picture/jpegcodec.h"
#include "tests/support/orientedjpeg.h"
#include "tests/support/pictures.h"
#include "tests/support/testfiles.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace albumui;
using namespace core;
using namespace picture;
using testsupport::filled;

namespace {

QPixmap waitForThumbnail(ThumbnailLoader &loader, const QString &path)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 10000) {
        const QFileInfo info(path);
        const QPixmap pixmap = loader.thumbnail(path, info.size(), info.lastModified());
        if (!pixmap.isNull())
            return pixmap;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return {};
}

} // namespace

// A camera's portrait photo, stored sideways with a tag that says how to turn it, shows upright in
// the step-1 list, whichever way the camera was held.
TEST(ThumbnailLoader, PhotoShowsAsItsOrientationTagAsks)
{
    QTemporaryDir dir;
    const QByteArray plain = encodeJpeg(testsupport::quarterPicture(1600, 800), 90);
    ThumbnailLoader loader;
    for (const int orientation : {1, 3, 6, 8, 2, 7}) {
        const QString file = dir.filePath(QStringLiteral("IMG_%1.JPG").arg(orientation));
        ASSERT_TRUE(testsupport::writeBytes(file, testsupport::withExifOrientation(plain, orientation)));
        const QImage shown = waitForThumbnail(loader, file).toImage();
        const testsupport::QuarterCorners &c = testsupport::quarterCorners(orientation);
        ASSERT_EQ(shown.size(), c.sideways ? QSize(50, 100) : QSize(100, 50)) << orientation;
        using testsupport::cornerColour;
        using testsupport::near;
        EXPECT_TRUE(near(cornerColour(shown, false, false), c.topLeft)) << orientation;
        EXPECT_TRUE(near(cornerColour(shown, true, false), c.topRight)) << orientation;
        EXPECT_TRUE(near(cornerColour(shown, false, true), c.bottomLeft)) << orientation;
        EXPECT_TRUE(near(cornerColour(shown, true, true), c.bottomRight)) << orientation;
    }
}

TEST(ThumbnailLoader, DecodesInTheBackgroundFitsTheBoxAndDecodesAChangedFileAgain)
{
    QTemporaryDir dir;
    const QString jpeg = dir.filePath(QStringLiteral("wide.JPG"));
    picture::writeJpeg(filled(1600, 800, qRgb(200, 30, 30)), jpeg, 90);
    const QString png = dir.filePath(QStringLiteral("small.png"));
    ASSERT_TRUE(filled(40, 60, qRgb(0, 0, 255)).save(png));

    ThumbnailLoader loader;
    const QPixmap wide = waitForThumbnail(loader, jpeg);
    ASSERT_FALSE(wide.isNull());
    EXPECT_EQ(wide.size(), QSize(100, 50));
    EXPECT_GT(QColor(wide.toImage().pixel(50, 25)).red(), 150);
    EXPECT_EQ(waitForThumbnail(loader, png).size(), QSize(40, 60)) << "small pictures are not enlarged";

    // The same path with another size and time is another picture.
    QThread::msleep(20);
    picture::writeJpeg(filled(300, 600, qRgb(20, 200, 20)), jpeg, 90);
    const QPixmap again = waitForThumbnail(loader, jpeg);
    ASSERT_FALSE(again.isNull());
    EXPECT_EQ(again.size(), QSize(50, 100));
    EXPECT_GT(QColor(again.toImage().pixel(25, 50)).green(), 150);
}

// A fast scroll asks for every photo it passes; only the newest requests are
// decoded, newest first, and those left behind are dropped, not queued.
TEST(ThumbnailLoader, AScrollDecodesWhatIsInViewNotEverythingItPassed)
{
    QTemporaryDir dir;
    QStringList files;
    for (int i = 0; i < 300; ++i) {
        files << dir.filePath(QStringLiteral("p%1.jpg").arg(i, 3, 10, QLatin1Char('0')));
        picture::writeJpeg(filled(64, 48, qRgb(i % 256, 90, 160)), files.last(), 80);
    }
    // One decode at a time, so the order they end in is the order they began in.
    ThumbnailLoader loader(nullptr, 1);
    QStringList ready;
    QObject::connect(&loader, &ThumbnailLoader::thumbnailReady, [&ready](const QString &path) { ready << path; });
    for (const QString &file : files) {
        const QFileInfo info(file);
        loader.thumbnail(file, info.size(), info.lastModified());
    }
    EXPECT_EQ(loader.pending(), ThumbnailLoader::WaitingRequests + 1);
    QElapsedTimer timer;
    timer.start();
    while (loader.pending() > 0 && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_EQ(loader.pending(), 0);
    // The first began at once; then the newest came first, down to the oldest still waiting.
    QStringList expected{files.first()};
    for (int i = 0; i < ThumbnailLoader::WaitingRequests; ++i)
        expected << files[files.size() - 1 - i];
    EXPECT_EQ(ready, expected);
    EXPECT_FALSE(ready.contains(files[100])) << "passed by long ago";
}

TEST(ThumbnailLoader, AFileThatCannotBeReadGivesNoThumbnailAndIsNotRetried)
{
    QTemporaryDir dir;
    const QString broken = dir.filePath(QStringLiteral("broken.jpg"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    EXPECT_TRUE(ThumbnailLoader::decodeThumbnail(broken).isNull());

    ThumbnailLoader loader;
    int ready = 0;
    QObject::connect(&loader, &ThumbnailLoader::thumbnailReady, [&ready] { ++ready; });
    const QFileInfo info(broken);
    EXPECT_TRUE(loader.thumbnail(broken, info.size(), info.lastModified()).isNull());
    QElapsedTimer timer;
    timer.start();
    while (ready == 0 && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(ready, 1);
    EXPECT_TRUE(loader.thumbnail(broken, info.size(), info.lastModified()).isNull());
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    EXPECT_EQ(ready, 1) << "a failed decode is remembered";
}

// Folders change and the list goes away while decodes are queued and running on the shared pool:
// decodes of a folder left behind neither reach nor change the list of the folder shown, and a
// loader destroyed mid-decode waits for its workers, so none outlives it.
TEST(ThumbnailLoader, FolderChangesAndTeardownWhileDecodingLeaveNothingBehind)
{
    QTemporaryDir dir;
    QStringList folders;
    for (const char *name : {"a", "b"}) {
        const QString folder = dir.filePath(QLatin1String(name));
        ASSERT_TRUE(QDir().mkpath(folder));
        for (int i = 0; i < 24; ++i)
            picture::writeJpeg(filled(1200, 900, qRgb(10 * i, 100, 200)),
                               folder + QStringLiteral("/p%1.jpg").arg(i, 2, 10, QLatin1Char('0')), 85);
        folders << folder;
    }
    for (int round = 0; round < 6; ++round) {
        CheckStore checks;
        auto *loader = new ThumbnailLoader;
        auto *model = new PhotoFileModel(checks, *loader);
        int changedElsewhere = 0;
        QObject::connect(model, &QAbstractItemModel::dataChanged, [&](const QModelIndex &index) {
            changedElsewhere += !model->filePath(index).startsWith(model->folder() + QLatin1Char('/'));
        });
        for (int turn = 0; turn < 4; ++turn) {
            const QPersistentModelIndex root = model->setFolder(folders[turn % 2]);
            QElapsedTimer listed;
            listed.start();
            while (model->rowCount(root) < 24 && listed.elapsed() < 5000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            ASSERT_EQ(model->rowCount(root), 24);
            for (int row = 0; row < 24; ++row)
                model->data(model->index(row, 0, root), Qt::DecorationRole); // queues the decodes
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5 * round);
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (round % 2 == 0)
            delete model; // the list goes first, as when its page closes
        delete loader;    // waits for the decodes it started; those not begun never run
        if (round % 2 == 1)
            delete model;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        EXPECT_EQ(changedElsewhere, 0);
    }
}
