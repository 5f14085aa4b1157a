#include "albumfixture.h"

#include "album/generate/photorenderhook.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

using namespace document;
using namespace generate;
using namespace render;

namespace {

// A photo-like picture: a gradient with a few shapes and noise, so that every resampling step shows.
QImage photoLike(int w, int h, quint32 seed)
{
    QImage image(w, h, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < h; ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int n = int(random.bounded(24));
            row[x] = qRgb((x * 255 / w + n) & 255, (y * 255 / h + n) & 255, (128 + n + int(seed) * 40) & 255);
        }
    }
    QPainter painter(&image);
    painter.setBrush(QColor(20, 120, 200));
    painter.drawEllipse(w / 5, h / 4, w / 3, h / 2);
    painter.fillRect(w / 2, h / 6, w / 4, h / 3, QColor(220, 40, 60));
    return image;
}

// The same album of mixed formats, sizes and turns in a fixture of its own, its photos fitted
// into 400 x 300 with Lanczos3 resampling.
void makeMixedAlbum(AlbumFixture &album)
{
    struct Photo
    {
        const char *name;
        int w, h, rotation;
    };
    const Photo photos[] = {{"wide.jpg", 1200, 800, 0},  {"tall.jpg", 600, 900, 1},  {"small.jpg", 200, 150, 0},
                            {"turned.jpg", 900, 600, 3}, {"scan.bmp", 640, 480, 2},  {"logo.png", 500, 400, 0},
                            {"big.jpg", 1600, 1200, 0},  {"upside.jpg", 800, 600, 2}};
    quint32 seed = 1;
    for (const Photo &p : photos) {
        const QString name = QString::fromLatin1(p.name);
        const QString path = album.photosFolder() + name;
        photoLike(p.w, p.h, seed++).save(path, nullptr, 92);
        const int i = album.photos.append(name, PhotoList::makeRecord(path));
        album.photos.record(i)->Rotation = p.rotation;
    }
    album.render.RemoteResize = 1;
    album.render.RemotePhotoWidth = 400;
    album.render.RemotePhotoHeight = 300;
    album.render.Resample = true;
    album.render.CompressJPEG = true;
}

QMap<QString, QByteArray> outputFiles(const AlbumFixture &album)
{
    QMap<QString, QByteArray> files;
    const QDir out(album.outputFolder());
    for (const QString &name : out.entryList(QDir::Files | QDir::Hidden)) {
        QFile file(out.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        // Pages name their album's own folders; the two albums live in different ones.
        files.insert(name, file.readAll().replace(album.root().toUtf8(), "ROOT/"));
    }
    return files;
}

TEST(ParallelRender, PoolAndOneWorkerWriteTheSameFiles)
{
    AlbumFixture pooled, single;
    makeMixedAlbum(pooled);
    makeMixedAlbum(single);
    pooled.generator->setWorkers(4);
    single.generator->setWorkers(1);

    ASSERT_EQ(pooled.generate(), GenerateJob::Outcome::Finished) << pooled.logged.join('\n').toStdString();
    ASSERT_EQ(single.generate(), GenerateJob::Outcome::Finished);

    const QMap<QString, QByteArray> a = outputFiles(pooled), b = outputFiles(single);
    EXPECT_EQ(a.keys(), b.keys());
    for (auto it = a.cbegin(); it != a.cend(); ++it)
        EXPECT_TRUE(it.value() == b.value(it.key())) << it.key().toStdString();
    // Every photo has its web image and thumbnail, and the progress went photo by photo.
    EXPECT_TRUE(a.contains(QStringLiteral("big.jpg")));
    EXPECT_TRUE(a.contains(QStringLiteral("scan.jpg")));
    EXPECT_EQ(QImage::fromData(a.value(QStringLiteral("big.jpg"))).size(), QSize(400, 300));
    EXPECT_EQ(pooled.statuses, single.statuses);
    for (int i = 1; i <= 8; ++i)
        EXPECT_TRUE(pooled.statuses.contains(QStringLiteral("Rendering photo %1 of 8").arg(i)));
    EXPECT_EQ(pooled.logged, single.logged);
    EXPECT_EQ(pooled.boxes, single.boxes);
}

// The basic album's thumbnails are made on the pool as each photo is rendered, and written by the
// index pages: past photos that cannot be read, the pool and one worker write the same files and
// report the same failures, in the album's order.
TEST(ParallelRender, ThumbnailsMadeAheadAreThoseOfOneWorker)
{
    AlbumFixture pooled, single;
    for (AlbumFixture *album : {&pooled, &single}) {
        for (int i = 0; i < 70; ++i) {
            const QString name = QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
            album->addPhoto(name, 60 + i, 40 + i % 7);
            if (i == 2 || i == 66) {
                QFile broken(album->photosFolder() + name);
                ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
                broken.write("not a picture");
            }
        }
    }
    pooled.generator->setWorkers(4);
    single.generator->setWorkers(1);
    pooled.generate();
    single.generate();

    const QMap<QString, QByteArray> a = outputFiles(pooled), b = outputFiles(single);
    EXPECT_EQ(a.keys(), b.keys());
    for (auto it = a.cbegin(); it != a.cend(); ++it)
        EXPECT_TRUE(it.value() == b.value(it.key())) << it.key().toStdString();
    const auto logOf = [](const AlbumFixture &album) {
        return album.logged.join('\n').replace(album.root(), QStringLiteral("ROOT/")).toStdString();
    };
    EXPECT_EQ(logOf(pooled), logOf(single));
    int thumbnails = 0;
    for (const QString &name : a.keys())
        thumbnails += name.startsWith(QLatin1String("thumb_")) ? 1 : 0;
    EXPECT_EQ(thumbnails, 68);
    const QString logged = pooled.logged.join(QLatin1Char('\n'));
    const qsizetype second = logged.indexOf(QLatin1String("p02.jpg")), last = logged.indexOf(QLatin1String("p66.jpg"));
    EXPECT_GE(second, 0);
    EXPECT_GT(last, second);
}

// Thumbnails made ahead for a test album's first page and beyond are not those of the next album:
// its photos have changed since, from wide to tall.
TEST(ParallelRender, ThumbnailsMadeAheadServeOneAlbumOnly)
{
    AlbumFixture album;
    for (int i = 0; i < 20; ++i)
        album.addPhoto(QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0')), 96, 64);
    album.settings.SneakPeek = 1;
    ASSERT_EQ(album.generate(), GenerateJob::Outcome::Finished);
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(
            photoLike(64, 96, quint32(i))
                .save(album.photosFolder() + QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0')), nullptr, 92));
    album.settings.SneakPeek = 0;
    ASSERT_EQ(album.generate(), GenerateJob::Outcome::Finished) << album.logged.join('\n').toStdString();
    for (int i = 0; i < 20; ++i) {
        const QString name = QStringLiteral("thumb_jpg_p%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
        const QImage thumbnail = QImage::fromData(album.read(name));
        ASSERT_FALSE(thumbnail.isNull()) << name.toStdString();
        EXPECT_GT(thumbnail.height(), thumbnail.width()) << name.toStdString();
    }
}

// The pool finishes the second photo first; the run still takes what each photo said in album
// order. The first photo's render waits until the window has shown the second one made (and at
// most a few seconds), so the pool's order is the reverse of the album's whatever the machine.
TEST(ParallelRender, ResultsAreTakenInAlbumOrderWhateverOrderThePoolFinishes)
{
    AlbumFixture album;
    album.addPhoto(QStringLiteral("first.jpg"));
    album.addPhoto(QStringLiteral("second.jpg"));
    album.generator->setWorkers(2);

    std::mutex lock;
    std::condition_variable changed;
    bool secondMade = false;
    QStringList finishOrder;
    GenerateHooks hooks = album.hooks;
    hooks.progress = [&](int, const QString &label) {
        if (label != QStringLiteral("Rendering photo 2 of 2"))
            return;
        std::lock_guard guard(lock);
        secondMade = true;
        changed.notify_all();
    };
    hooks.renderPhoto = [&](int index, render::OutputFiles &, const MayReplaceFunction &, const ReportFunction &report,
                            ThumbnailSource *thumbnail) {
        if (index == 0) {
            std::unique_lock wait(lock);
            changed.wait_for(wait, std::chrono::seconds(10), [&] { return secondMade; });
        }
        // The thumbnail's share of the decode, so that nothing is left to do after this.
        thumbnail->Original = QSize(96, 64);
        thumbnail->Picture = QImage(thumbnail->ReductionSize(thumbnail->Original), QImage::Format_RGB32);
        thumbnail->Picture.fill(Qt::gray);
        report(QStringLiteral("photo %1 made").arg(index + 1));
        std::lock_guard guard(lock);
        finishOrder << QString::number(index + 1);
        return QString();
    };
    album.generator->setHooks(hooks);
    const GenerateReport report = album.generator->generate(album.settings);

    EXPECT_EQ(finishOrder.join(QLatin1Char(' ')).toStdString(), "2 1");
    QStringList said;
    for (const GenerateMessage &message : report.messages) {
        if (message.text.startsWith(QLatin1String("photo ")))
            said << message.text;
    }
    EXPECT_EQ(said.join(QStringLiteral(", ")).toStdString(), "photo 1 made, photo 2 made");
}

// The photo that takes longest starts first: a progressive photo of many bytes, whose Huffman
// decoding is most of its time, before a sequential one of more pixels but few bytes.
TEST(ParallelRender, ThePhotoThatTakesLongestStartsFirst)
{
    AlbumFixture album;
    album.addPhoto(QStringLiteral("flat.jpg"), 2400, 1600);
    const QString detailed = album.photosFolder() + QStringLiteral("detailed.jpg");
    album.addPhoto(QStringLiteral("detailed.jpg"));
    QImage noise(1000, 700, QImage::Format_RGB32);
    QRandomGenerator random(5);
    for (int y = 0; y < noise.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(noise.scanLine(y));
        for (int x = 0; x < noise.width(); ++x)
            row[x] = 0xFF000000u | (random.generate() & 0xFFFFFFu);
    }
    QImageWriter writer(detailed, "jpeg");
    writer.setQuality(95);
    writer.setProgressiveScanWrite(true);
    ASSERT_TRUE(writer.write(noise));
    album.generator->setWorkers(1);

    QStringList started;
    GenerateHooks hooks = album.hooks;
    hooks.renderPhoto = [&](int index, render::OutputFiles &, const MayReplaceFunction &, const ReportFunction &,
                            ThumbnailSource *) {
        started << album.photos.record(index)->SourcePath.section(QLatin1Char('/'), -1);
        return QString();
    };
    hooks.memoryNeed = RenderMemoryHook(album.photos, album.render);
    album.generator->setHooks(hooks);
    album.generator->generate(album.settings);
    EXPECT_EQ(started.join(QLatin1Char(' ')).toStdString(), "detailed.jpg flat.jpg");
}

} // namespace
