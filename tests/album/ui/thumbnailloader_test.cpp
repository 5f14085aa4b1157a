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
#include <QFileSystemModel>
#include <QPixmap>
#include <QTemporaryDir>
#include <QLocale>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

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
    const QDateTime firstWritten = QFileInfo(jpeg).lastModified();
    picture::writeJpeg(filled(300, 600, qRgb(20, 200, 20)), jpeg, 90);
    QFile rewritten(jpeg);
    ASSERT_TRUE(rewritten.open(QIODevice::ReadWrite));
    ASSERT_TRUE(rewritten.setFileTime(firstWritten.addSecs(1), QFileDevice::FileModificationTime));
    rewritten.close();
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

// A photo of the step-1 list written over in place, or replaced by a copy that kept the time of
// the one before, however often: the list draws its new thumbnail and size each time.
TEST(PhotoFileModel, AFileReplacedAgainIsDrawnAgainHoweverOften)
{
    QTemporaryDir dir;
    const QString folder = dir.path();
    const QString photo = folder + QStringLiteral("/photo.jpg");
    picture::writeJpeg(filled(400, 300, qRgb(200, 30, 30)), photo, 90);
    CheckStore checks;
    ThumbnailLoader loader;
    PhotoFileModel model(checks, loader);
    model.setFolder(folder);
    const auto row = [&] { return model.index(0, 0, model.mapFromSource(model.files()->index(folder))); };
    // The list draws again what it is told has changed; what it draws is the thumbnail it is given.
    int changes = 0;
    QObject::connect(&model, &QAbstractItemModel::dataChanged, [&] { ++changes; });
    const auto drawn = [&](QRgb colour, qint64 size) {
        const QVariant decoration = row().data(Qt::DecorationRole);
        if (decoration.userType() != QMetaType::QPixmap)
            return false;
        const QImage image = decoration.value<QPixmap>().toImage();
        const QColor centre(image.pixel(image.width() / 2, image.height() / 2));
        return std::abs(centre.red() - qRed(colour)) < 30 && std::abs(centre.green() - qGreen(colour)) < 30
               && std::abs(centre.blue() - qBlue(colour)) < 30
               && row().siblingAtColumn(1).data().toString() == QLocale::system().formattedDataSize(size);
    };
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return row().isValid() && drawn(qRgb(200, 30, 30), QFileInfo(photo).size()); }, 10000));

    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    struct Replacement
    {
        const char *how;
        QRgb colour;
        QSize size;
        bool inPlace;         // written over in place rather than renamed over it
        bool keepsTheOldTime; // a copy that keeps the modification time of the file it replaces
    };
    const Replacement replacements[] = {
        {"renamed over it", qRgb(30, 200, 30), {300, 300}, false, false},
        {"written over in place", qRgb(30, 30, 200), {200, 300}, true, false},
        {"written over in place again", qRgb(200, 200, 30), {100, 300}, true, false},
        {"renamed over it keeping the time", qRgb(30, 200, 200), {300, 150}, false, true},
        {"renamed over it keeping the time again", qRgb(200, 30, 200), {150, 300}, false, true},
        {"written over in place keeping the time", qRgb(240, 240, 240), {300, 120}, true, true},
    };
    for (const Replacement &r : replacements) {
        SCOPED_TRACE(r.how);
        const QDateTime before = QFileInfo(photo).lastModified();
        const QString copy = elsewhere + QStringLiteral("/copy.jpg");
        picture::writeJpeg(filled(r.size.width(), r.size.height(), r.colour), copy, 90);
        if (r.inPlace) {
            QFile in(copy);
            ASSERT_TRUE(in.open(QIODevice::ReadOnly));
            QFile out(photo);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(in.readAll());
            out.flush();
            if (r.keepsTheOldTime) {
                ASSERT_TRUE(out.setFileTime(before, QFileDevice::FileModificationTime));
            }
            out.close();
        } else {
            if (r.keepsTheOldTime) {
                QFile file(copy);
                ASSERT_TRUE(file.open(QIODevice::ReadWrite));
                ASSERT_TRUE(file.setFileTime(before, QFileDevice::FileModificationTime));
            }
            ASSERT_EQ(std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(photo).constData()), 0);
        }
        const qint64 size = QFileInfo(photo).size();
        const int changesBefore = changes;
        EXPECT_TRUE(QTest::qWaitFor([&] { return changes > changesBefore && drawn(r.colour, size); }, 5000));
    }
}
