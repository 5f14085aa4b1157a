#include "albumfixture.h"

#include "album/generate/outputfolder/emptying.h"
#include "album/generate/outputfolder/generatedfiles.h"
#include "album/generate/pagecontext.h"
#include "album/generate/renderpass.h"
#include "platform/fileio/folder.h"
#include "platform/fileio/folderidentity.h"
#include "platform/picture/jpegcodec.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <mutex>
#include <unistd.h>
#include <utility>

using namespace document;
using namespace generate;
using testsupport::readBytes;
using testsupport::writeBytes;

namespace {

QMap<QString, QByteArray> contentsOf(const QString &folder)
{
    QMap<QString, QByteArray> files;
    for (const QString &name : QDir(folder).entryList(QDir::Files))
        files.insert(name, readBytes(folder + name));
    return files;
}

// Every file of before is still there in folder, byte for byte.
void expectKept(const QMap<QString, QByteArray> &before, const QString &folder)
{
    const QMap<QString, QByteArray> after = contentsOf(folder);
    for (auto it = before.begin(); it != before.end(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        ASSERT_TRUE(after.contains(it.key()));
        EXPECT_EQ(after[it.key()], it.value());
    }
}

TEST(GenerateSafety, GeneratingIntoThePhotosOwnFolderLosesNoPhoto)
{
    AlbumFixture album;
    album.addPhoto(QStringLiteral("a_b.jpg"));
    // With blanks turned into "_" this one renders to the other's name.
    album.addPhoto(QStringLiteral("a b.jpg"), 120, 90).Rotation = 2;
    album.addPhoto(QStringLiteral("plain.jpg")).Rotation = 1;
    album.addPhoto(QStringLiteral("untouched.jpg"));
    album.setOutputFolder(album.photosFolder());
    album.settings.DeleteFolder = true;
    const QMap<QString, QByteArray> before = contentsOf(album.photosFolder());

    EXPECT_EQ(album.generate(), GenerateJob::Outcome::FinishedWithErrors);

    ASSERT_NO_FATAL_FAILURE(expectKept(before, album.photosFolder()));
    ASSERT_FALSE(album.boxes.isEmpty());
    EXPECT_EQ(album.boxes[0], QStringLiteral("The output folder %1 was not emptied: it holds photos of this album.")
                                  .arg(album.photosFolder()));
    ASSERT_FALSE(album.logged.isEmpty());
    EXPECT_TRUE(album.logged.last().contains(QStringLiteral("a b.jpg")));
    EXPECT_NE(album.statuses.last(), QStringLiteral("Finished generating photo album!"));
}

// A photo converted to JPEG in the photos' own folder must not take the name of
// another photo of the album, nor of a sound file.
TEST(GenerateSafety, ConvertingBesideAnotherPhotoKeepsThatPhoto)
{
    for (const bool sound : {false, true}) {
        SCOPED_TRACE(sound ? "sound file" : "photo");
        AlbumFixture album;
        FileStorage &kept = album.addPhoto(QStringLiteral("kept.jpg"));
        const QString victim = album.photosFolder() + QStringLiteral("a.jpg");
        if (sound) {
            ASSERT_TRUE(writeBytes(victim, "not really a sound"));
            kept.AudioFile = victim;
        } else {
            album.addPhoto(QStringLiteral("a.jpg"), 50, 40);
        }
        album.addPhoto(QStringLiteral("a.bmp"), 70, 60);
        album.setOutputFolder(album.photosFolder());
        const QMap<QString, QByteArray> before = contentsOf(album.photosFolder());

        EXPECT_EQ(album.generate(), GenerateJob::Outcome::FinishedWithErrors);

        ASSERT_NO_FATAL_FAILURE(expectKept(before, album.photosFolder()));
        ASSERT_EQ(album.logged.size(), 1);
        EXPECT_TRUE(album.logged[0].contains(album.photosFolder() + QStringLiteral("a.bmp")));
        EXPECT_TRUE(album.logged[0].contains(victim));
        EXPECT_FALSE(album.statuses.contains(QStringLiteral("Finished generating photo album!")));
    }
}

TEST(GenerateSafety, RefusesToEmptyFoldersThatAreNotAnAlbumsOwn)
{
    AlbumFixture album;
    const QStringList photoFolders{album.photosFolder()};
    const auto refusal = [&](const QString &folder) {
        return outputfolder::Emptying::refusal(folder, album.programFolder(), photoFolders);
    };
    EXPECT_FALSE(refusal(QStringLiteral("/")).isEmpty());
    EXPECT_FALSE(refusal(QDir::homePath()).isEmpty());
    EXPECT_FALSE(refusal(album.programFolder()).isEmpty());
    EXPECT_FALSE(refusal(album.photosFolder()).isEmpty());
    EXPECT_TRUE(refusal(album.outputFolder()).isEmpty());
}

// What one generation wrote and the next does not write again goes when the folder is emptied;
// the album's rendered photos stay unless they are rendered again.
TEST(GenerateSafety, EmptyingKeepsRenderedPhotosUnlessTheyAreRenderedAgain)
{
    AlbumFixture album;
    for (const char *name : {"p.jpg", "q.jpg", "r.jpg", "s.jpg", "t.jpg"})
        album.addPhoto(QLatin1String(name));
    ASSERT_EQ(album.generate(), GenerateJob::Outcome::Finished);
    const QString out = album.outputFolder();
    ASSERT_TRUE(QFile::exists(out + QStringLiteral("myalbum2.htm"))); // 2 x 2 per page
    album.photos.removeAt(4);
    album.values.RenderNeeded = false;
    album.settings.DeleteFolder = true;
    const QByteArray rendered = readBytes(out + QStringLiteral("p.jpg"));
    QFile::remove(out + QStringLiteral("q.jpg")); // rendered again, as it is missing

    ASSERT_EQ(album.generate(), GenerateJob::Outcome::Finished);
    EXPECT_FALSE(QFile::exists(out + QStringLiteral("myalbum2.htm")));
    EXPECT_FALSE(QFile::exists(out + QStringLiteral("t.jpg")));
    EXPECT_EQ(readBytes(out + QStringLiteral("p.jpg")), rendered);
    EXPECT_TRUE(QFile::exists(out + QStringLiteral("q.jpg")));
    EXPECT_TRUE(album.boxes.isEmpty()) << album.boxes.join(QLatin1Char('\n')).toStdString();
}

// An album file may name any folder as its output folder. Emptying a folder of someone's photos
// deletes none of them: a folder no generation has recorded files in is not emptied at all, and
// later only the files a generation wrote there and that are still as it left them go.
TEST(GenerateSafety, EmptyingDeletesOnlyFilesAGenerationRecordedAsItsOwn)
{
    AlbumFixture album;
    album.addPhoto(QStringLiteral("p.jpg"));
    album.addPhoto(QStringLiteral("q.jpg"));
    const QString out = album.root() + QStringLiteral("Pictures/");
    ASSERT_TRUE(QDir().mkpath(out + QStringLiteral("sub")));
    QImage photo(64, 48, QImage::Format_RGB32);
    photo.fill(Qt::darkCyan);
    for (const char *name : {"IMG_0001.jpg", "IMG_0002.JPG", "scan.png", "party.bmp"})
        ASSERT_TRUE(photo.save(out + QLatin1String(name)));
    for (const char *name : {"index.htm", "notes.txt", ".hidden", "song.mp3", "AUTORUN.INF"})
        ASSERT_TRUE(writeBytes(out + QLatin1String(name), "someone's"));
    ASSERT_TRUE(writeBytes(out + QStringLiteral("sub/inner.htm"), "someone's"));
    ASSERT_TRUE(writeBytes(album.photosFolder() + QStringLiteral("outside.htm"), "someone's"));
    ASSERT_TRUE(QFile::link(album.photosFolder() + QStringLiteral("outside.htm"), out + QStringLiteral("link.htm")));
    const QMap<QString, QByteArray> theirs = contentsOf(out);
    album.setOutputFolder(out);
    album.settings.DeleteFolder = true;

    ASSERT_EQ(album.generate(), GenerateJob::Outcome::Finished);
    ASSERT_NO_FATAL_FAILURE(expectKept(theirs, out));
    ASSERT_EQ(album.boxes.size(), 1);
    EXPECT_EQ(album.boxes[0],
              QStringLiteral("The output folder %1 was not emptied: no generation has recorded the files "
                             "it wrote there, so its 10 files were left in place.")
                  .arg(out));

    // The second generation finds the first one's record. A page the owner has changed since, and
    // a record line naming one of their photos, delete nothing of theirs either.
    album.photos.removeAt(1);
    album.values.RenderNeeded = true;
    ASSERT_TRUE(QFile::exists(out + QStringLiteral("q.jpg")));
    QFile record(outputfolder::GeneratedFiles::fileFor(album.programFolder(), out));
    ASSERT_TRUE(record.open(QIODevice::Append));
    record.write("1234\t0\tIMG_0001.jpg\n");
    record.close();
    QFile changed(out + QStringLiteral("jpg_q.htm"));
    ASSERT_TRUE(changed.open(QIODevice::Append));
    changed.write("<!-- my own note -->");
    changed.close();
    const QByteArray changedPage = readBytes(out + QStringLiteral("jpg_q.htm"));

    ASSERT_EQ(album.generate(), GenerateJob::Outcome::Finished);
    ASSERT_NO_FATAL_FAILURE(expectKept(theirs, out));
    EXPECT_TRUE(QFileInfo(out + QStringLiteral("link.htm")).isSymLink());
    EXPECT_TRUE(QFile::exists(out + QStringLiteral("sub/inner.htm")));
    EXPECT_FALSE(QFile::exists(out + QStringLiteral("q.jpg")));
    EXPECT_FALSE(QFile::exists(out + QStringLiteral("thumb_jpg_q.jpg")));
    EXPECT_EQ(readBytes(out + QStringLiteral("jpg_q.htm")), changedPage);
    EXPECT_TRUE(QFile::exists(out + QStringLiteral("p.jpg")));
    ASSERT_EQ(album.boxes.size(), 2);
    EXPECT_EQ(album.boxes[1], QStringLiteral("The output folder %1 was emptied of the files earlier generations wrote "
                                             "there; 11 other files were left in place, since no generation wrote "
                                             "them or they have changed since.")
                                  .arg(out));
}

TEST(GenerateSafety, FailedPhotoIsReportedOnceAndNotAsFinished)
{
    AlbumFixture album;
    album.addPhoto(QStringLiteral("good.jpg"));
    album.addPhoto(QStringLiteral("bad.jpg"));
    QFile bad(album.photosFolder() + QStringLiteral("bad.jpg"));
    bad.open(QIODevice::WriteOnly | QIODevice::Truncate);
    bad.write("not a picture");
    bad.close();

    EXPECT_EQ(album.generate(), GenerateJob::Outcome::FinishedWithErrors);
    ASSERT_FALSE(album.logged.isEmpty());
    EXPECT_TRUE(album.logged.last().contains(album.photosFolder() + QStringLiteral("bad.jpg")));
    EXPECT_FALSE(album.logged.last().contains(QStringLiteral("good.jpg")));
    EXPECT_FALSE(album.statuses.contains(QStringLiteral("Finished generating photo album!")));
    // The good photo's cell and page are there all the same.
    EXPECT_TRUE(album.read(QStringLiteral("myalbum.htm")).contains("thumb_jpg_good.jpg"));
}

// A photo that cannot be read has no page at all: no cell, no photo page, no place in the
// Next/Prev chain, the drop-down list or the frames page; it is reported once.
TEST(GenerateSafety, UnreadablePhotoIsLeftOutOfEveryPage)
{
    const QStringList orders[] = {{"first.jpg", "bad.jpg", "last.jpg"}, {"bad.jpg", "first.jpg", "last.jpg"}};
    for (const int frames : {1, 0}) {
        for (const QStringList &order : orders) {
            SCOPED_TRACE((order.join(' ') + (frames == 0 ? " with frames" : "")).toStdString());
            AlbumFixture album;
            for (const QString &name : order)
                album.addPhoto(name);
            QFile bad(album.photosFolder() + QStringLiteral("bad.jpg"));
            ASSERT_TRUE(bad.open(QIODevice::WriteOnly | QIODevice::Truncate));
            bad.write("not a picture");
            bad.close();
            album.settings.MultipleFrames = frames;
            album.settings.DisplayListbox = true;

            EXPECT_EQ(album.generate(), GenerateJob::Outcome::FinishedWithErrors);

            EXPECT_FALSE(QFile::exists(album.outputFolder() + QStringLiteral("jpg_bad.htm")));
            for (const QString &page : album.pages())
                EXPECT_FALSE(album.read(page).contains("jpg_bad")) << page.toStdString();
            const QByteArray first = album.read(QStringLiteral("jpg_first.htm"));
            const QByteArray last = album.read(QStringLiteral("jpg_last.htm"));
            EXPECT_TRUE(first.contains("jpg_last.htm"));
            EXPECT_TRUE(last.contains("jpg_first.htm"));
            if (frames == 0) {
                EXPECT_TRUE(album.read(QStringLiteral("myalbum_frame.htm")).contains("jpg_first.htm"));
            }
            ASSERT_EQ(album.logged.size(), 1);
            EXPECT_TRUE(album.logged[0].contains(album.photosFolder() + QStringLiteral("bad.jpg")));
            EXPECT_FALSE(album.logged[0].contains(QStringLiteral("first.jpg")));
        }
    }
}

TEST(GenerateSafety, CancelLeavesWholeFilesAndNoFinishedMessage)
{
    // Photos copied as they are, and photos resampled several at once on the worker pool.
    for (const bool resample : {false, true})
        for (int cancelAt : {1, 3, 6, 9}) {
            SCOPED_TRACE(cancelAt);
            AlbumFixture album;
            for (int i = 1; i <= 6; ++i)
                album.addPhoto(QStringLiteral("p%1.jpg").arg(i), resample ? 1200 : 96, resample ? 900 : 64);
            album.render.RemoteResize = resample ? 1 : 0;
            album.render.Resample = resample;
            ASSERT_EQ(album.generate(), GenerateJob::Outcome::Finished);
            album.statuses.clear();
            album.values.RenderNeeded = true;
            album.onProcessEvents = [&] {
                if (album.processEventsCalls == cancelAt)
                    album.values.CancelGenerate = true;
            };
            album.processEventsCalls = 0;

            EXPECT_EQ(album.generate(), GenerateJob::Outcome::Failed);
            EXPECT_FALSE(album.statuses.contains(QStringLiteral("Finished generating photo album!")));
            EXPECT_EQ(album.statuses.last(), QStringLiteral("Failure or User Cancellation occurred"));
            EXPECT_FALSE(album.values.CancelGenerate);
            EXPECT_TRUE(album.values.RenderNeeded);
            for (const QString &page : album.pages())
                EXPECT_TRUE(album.read(page).endsWith("</HTML>\r\n")) << page.toStdString();
            for (const QString &name : QDir(album.outputFolder()).entryList({QStringLiteral("*.jpg")}, QDir::Files))
                EXPECT_NO_THROW(picture::readJpeg(album.outputFolder() + name)) << name.toStdString();
            EXPECT_TRUE(QDir(album.outputFolder())
                            .entryList({QStringLiteral("*.tmp"), QStringLiteral(".~*")}, QDir::Files | QDir::Hidden)
                            .isEmpty());
        }
}

TEST(GenerateSafety, ClickDuringARunIsIgnored)
{
    AlbumFixture album;
    album.addPhoto(QStringLiteral("p.jpg"));
    GenerateJob::Outcome nested = GenerateJob::Outcome::Finished;
    album.onProcessEvents = [&] {
        EXPECT_TRUE(album.generator->isRunning());
        nested = album.generator->generate(album.settings).outcome;
    };
    EXPECT_EQ(album.generate(), GenerateJob::Outcome::Finished);
    EXPECT_EQ(nested, GenerateJob::Outcome::Ignored);
    EXPECT_FALSE(album.generator->isRunning());
}

} // namespace

namespace {

// The album file names these paths; only files of the kind their place asks
// for are copied next to the pages, and the others are reported.
TEST(GenerateSafety, OnlyFilesOfTheExpectedKindAreCopied)
{
    AlbumFixture album;
    FileStorage &photo = album.addPhoto(QStringLiteral("one.jpg"));
    const QString secrets = album.root() + QStringLiteral("secrets.txt");
    ASSERT_TRUE(writeBytes(secrets, "not for the web"));
    const QString notAPicture = album.root() + QStringLiteral("tile.gif");
    ASSERT_TRUE(writeBytes(notAPicture, "GIF? no"));
    const QString sound = album.root() + QStringLiteral("waves.mp3");
    ASSERT_TRUE(writeBytes(sound, "ID3"));
    const QString goodTile = album.root() + QStringLiteral("good.png");
    QImage(8, 8, QImage::Format_RGB32).save(goodTile, "PNG");
    photo.AudioFile = secrets;
    album.values.PhotoTileBgFileName = notAPicture;
    album.values.IndexPageBgFileName = goodTile;
    album.settings.StyleSheet = 1;
    album.settings.StyleSheetPath = secrets;
    album.values.StyleSheetFile = secrets;
    album.addPhoto(QStringLiteral("two.jpg")).AudioFile = sound;

    album.generate();
    const QStringList copied = QDir(album.outputFolder()).entryList(QDir::Files);
    EXPECT_FALSE(copied.contains(QStringLiteral("secrets.txt")));
    EXPECT_FALSE(copied.contains(QStringLiteral("tile.gif")));
    EXPECT_TRUE(copied.contains(QStringLiteral("good.png")));
    EXPECT_TRUE(copied.contains(QStringLiteral("waves.mp3")));
    ASSERT_FALSE(album.logged.isEmpty());
    const QString report = album.logged.join(QLatin1Char('\n'));
    EXPECT_TRUE(report.contains(secrets + QStringLiteral(" - it is not a sound file"))) << report.toStdString();
    EXPECT_TRUE(report.contains(secrets + QStringLiteral(" - a style sheet must be a .css file")));
    EXPECT_TRUE(report.contains(notAPicture + QStringLiteral(" - it is not a picture")));
}

// A template picture is found whatever the letter case of its name.
TEST(GenerateSafety, TemplatePictureOfAnotherLetterCase)
{
    AlbumFixture album;
    album.addPhoto(QStringLiteral("one.jpg"));
    album.useTemplate();
    const QString albums = album.programFolder() + QStringLiteral("ALBUMS/");
    ASSERT_TRUE(QFile::rename(albums + QStringLiteral("Frame.bmp"), albums + QStringLiteral("FRAME.BMP")));
    EXPECT_EQ(album.generate(), GenerateJob::Outcome::Finished);
}

} // namespace

namespace {

// Files anywhere under folder, with their paths relative to it.
QStringList filesUnder(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

// folder refuses new files while this lives, also to root (which file modes do not stop).
class Unwritable
{
public:
    explicit Unwritable(const QString &folder) : m_folder(folder)
    {
        if (::geteuid() == 0)
            m_made = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), folder}) == 0;
        else
            m_made = QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    }
    ~Unwritable()
    {
        if (::geteuid() == 0)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), m_folder});
        else
            QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    bool made() const { return m_made; }

private:
    QString m_folder;
    bool m_made = false;
};

// The output folder is the folder that was chosen and no other: one deleted, renamed or
// replaced by another of its name, before the run or during it, takes no file, nor does any
// other folder; the message says why.
TEST(GenerateSafety, AnOutputFolderGoneOrReplacedTakesNoFile)
{
    struct Case
    {
        const char *name;
        std::function<void(AlbumFixture &)> before; // between the choice and GENERATE
        bool midway;                                // the folder is replaced at the run's first pause
        const char *box;
    };
    // Another folder takes the output folder's name; the chosen one lives on as "moved".
    const auto replace = [](AlbumFixture &a) {
        ASSERT_TRUE(QDir().rename(a.outputFolder(), a.root() + QStringLiteral("moved")));
        ASSERT_TRUE(QDir().mkpath(a.outputFolder()));
    };
    const Case cases[] = {
        {"deleted", [](AlbumFixture &a) { ASSERT_TRUE(QDir(a.outputFolder()).removeRecursively()); }, false,
         "does not exist: it may have been deleted or renamed since it was chosen.\r\nNothing was written."},
        {"renamed", [](AlbumFixture &a) { ASSERT_TRUE(QDir().rename(a.outputFolder(), a.root() + "moved")); }, false,
         "does not exist"},
        {"replaced by another of its name", replace, false,
         "is no longer the folder that was chosen: that one was deleted or renamed, and another folder has taken "
         "its name.\r\nNothing was written."},
        // The same inode number on another file system is another folder.
        {"another folder of the same inode number", [](AlbumFixture &a) { a.values.ChosenOutputIdentity.device ^= 1; },
         false, "is no longer the folder that was chosen"},
        {"replaced during the run", [](AlbumFixture &) {}, true,
         "was renamed or replaced while the album was being generated, and the generation stopped there.\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AlbumFixture album;
        album.addPhoto(QStringLiteral("a.jpg"));
        album.addPhoto(QStringLiteral("b.jpg"));
        album.settings.DeleteFolder = true;
        album.values.ChosenOutputFolder = album.outputFolder();
        album.values.ChosenOutputIdentity = fileio::folderIdentity(album.outputFolder());
        ASSERT_TRUE(writeBytes(album.outputFolder() + QStringLiteral("mine.htm"), "the user's own"));
        ASSERT_NO_FATAL_FAILURE(c.before(album));
        const QStringList before = filesUnder(album.root());
        bool replaced = false;
        if (c.midway)
            album.onProcessEvents = [&] {
                if (!std::exchange(replaced, true))
                    replace(album);
            };

        EXPECT_EQ(album.generate(), GenerateJob::Outcome::Failed);
        ASSERT_FALSE(album.boxes.isEmpty());
        EXPECT_TRUE(album.boxes.last().contains(QLatin1String(c.box))) << album.boxes.last().toStdString();
        EXPECT_TRUE(album.boxes.last().contains(album.outputFolder()));
        // Nothing is new anywhere, but for the program folder's records of the output folder.
        const auto ownFiles = [](QStringList files) {
            files.removeIf([](const QString &f) { return f.startsWith(QLatin1String("program/temp/")); });
            files.sort();
            return files;
        };
        QStringList after = filesUnder(album.root());
        if (c.midway)
            after.replaceInStrings(QRegularExpression(QStringLiteral("^moved/")), QStringLiteral("out/"));
        EXPECT_EQ(ownFiles(after), ownFiles(before));
        EXPECT_EQ(album.statuses.last(), QStringLiteral("Failure or User Cancellation occurred"));
    }
}

// The output folder renamed while the run writes, and a link to a folder of the user's files of
// the same names, or a new folder, put in its place: once between a photo's decode and its write,
// once after the last photo, as thumbnails and pages are written. The write in flight lands in the
// folder the run opened, under its new name; nothing of the user's changes, nothing lands in the
// new folder, the run stops there, and the message says where what was written is.
TEST(GenerateSafety, AFolderSwappedDuringTheRunTakesNothingNorDoesAnyOtherFolder)
{
    struct Case
    {
        const char *name;
        bool link;          // a link to the user's folder in the folder's place, else a new folder
        const char *swapAt; // the first file whose name begins so
        bool photo;         // that file is a photo, resized on its way
    };
    const Case cases[] = {
        {"a link, as a photo is written", true, "p", true},
        {"a new folder, as a photo is written", false, "p", true},
        {"a link, as the thumbnails are written", true, "thumb_", false},
        {"a new folder, as the thumbnails are written", false, "thumb_", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AlbumFixture album;
        for (int i = 0; i < 3; ++i)
            album.addPhoto(QStringLiteral("p%1.jpg").arg(i), 300, 200);
        album.render.RemoteResize = 1;
        album.render.RemotePhotoWidth = 60;
        album.render.RemotePhotoHeight = 40;
        const QString out = album.outputFolder();
        ASSERT_EQ(album.generate(), GenerateJob::Outcome::Finished);
        const QStringList names = QDir(out).entryList(QDir::Files);
        ASSERT_TRUE(names.contains(QStringLiteral("myalbum.htm")));

        // The user's own files of the same names, which nothing may touch.
        const QString user = album.root() + QStringLiteral("user/");
        ASSERT_TRUE(QDir().mkpath(user));
        for (const QString &name : names)
            ASSERT_TRUE(writeBytes(user + name, "the user's own " + name.toUtf8()));
        const QMap<QString, QByteArray> theirs = contentsOf(user);
        const QMap<QString, QByteArray> photos = contentsOf(album.photosFolder());
        for (const QString &page : album.pages())
            ASSERT_TRUE(QFile::remove(out + page));
        album.values.ChosenOutputFolder = out;
        album.values.ChosenOutputIdentity = fileio::folderIdentity(out);
        album.values.RenderNeeded = true;
        const QString moved = album.root() + QStringLiteral("moved/");
        QString swappedAt;
        std::mutex swapping; // the photos are written on the render workers
        album.hooks.writing = [&](const QString &name) {
            const std::lock_guard lock(swapping);
            if (!swappedAt.isEmpty() || !name.startsWith(QLatin1String(c.swapAt)))
                return;
            swappedAt = name;
            QDir().rename(out, moved);
            if (c.link)
                QFile::link(QDir::cleanPath(user), QDir::cleanPath(out));
            else
                QDir().mkpath(out);
        };

        album.boxes.clear();
        EXPECT_EQ(album.generate(), GenerateJob::Outcome::Failed);
        ASSERT_FALSE(swappedAt.isEmpty());
        ASSERT_TRUE(QFileInfo(moved).isDir());
        // Nothing of the user's changed, and nothing new is beside it; the new folder stays empty.
        EXPECT_EQ(contentsOf(user), theirs);
        EXPECT_EQ(QDir(user).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), theirs.size());
        EXPECT_EQ(contentsOf(album.photosFolder()), photos);
        if (!c.link) {
            EXPECT_TRUE(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
        }
        // The file in flight is in the folder the run was writing into; no page was written after.
        if (c.photo)
            EXPECT_EQ(QImage(moved + swappedAt).size(), QSize(60, 40));
        else
            EXPECT_TRUE(QFile::exists(moved + swappedAt));
        EXPECT_TRUE(QDir(moved).entryList({QStringLiteral("*.htm")}, QDir::Files).isEmpty());
        ASSERT_FALSE(album.boxes.isEmpty());
        const QString box = album.boxes.last();
        EXPECT_TRUE(box.startsWith(QStringLiteral("The output folder %1 was renamed or replaced while the album was "
                                                  "being generated, and the generation stopped there.\r\n")
                                       .arg(out)))
            << box.toStdString();
        EXPECT_TRUE(box.contains(QStringLiteral("What it had written is in %1,").arg(moved))) << box.toStdString();
        EXPECT_TRUE(box.endsWith(QStringLiteral("Nothing was written anywhere else."))) << box.toStdString();
        // The record of what generations wrote went along with the folder.
        const std::optional<outputfolder::GeneratedFiles> record = outputfolder::GeneratedFiles::read(
            album.programFolder(), moved);
        ASSERT_TRUE(record);
        QString error;
        const fileio::Folder opened = fileio::Folder::open(moved, &error);
        EXPECT_TRUE(record->holds(swappedAt, opened.facts(swappedAt)));
    }
}

// The output folder deleted while the run writes: the run stops there, and the message says what
// became of what it wrote. No record is left for a folder that may later take its path.
TEST(GenerateSafety, AFolderDeletedDuringTheRunIsSaidToBeGoneWithWhatWasWritten)
{
    AlbumFixture album;
    for (int i = 0; i < 3; ++i)
        album.addPhoto(QStringLiteral("p%1.jpg").arg(i));
    const QString out = album.outputFolder();
    album.values.ChosenOutputFolder = out;
    album.values.ChosenOutputIdentity = fileio::folderIdentity(out);
    std::mutex deleting;
    bool deleted = false;
    album.hooks.writing = [&](const QString &name) {
        const std::lock_guard lock(deleting);
        if (!deleted && name.startsWith(QLatin1String("thumb_")))
            deleted = QDir(out).removeRecursively();
    };
    EXPECT_EQ(album.generate(), GenerateJob::Outcome::Failed);
    ASSERT_TRUE(deleted);
    EXPECT_FALSE(QFileInfo::exists(out));
    ASSERT_FALSE(album.boxes.isEmpty());
    EXPECT_EQ(album.boxes.last(),
              QStringLiteral("The output folder %1 was deleted while the album was being generated, and the generation "
                             "stopped there.\r\nWhat it had written was deleted with the folder. Nothing was written "
                             "anywhere else.")
                  .arg(out));
    EXPECT_FALSE(outputfolder::GeneratedFiles::read(album.programFolder(), out));
}

// A run cut short (Cancel, or the window closed meanwhile) has recorded each file as it wrote it,
// also a photo the pool made before its turn in album order came: the next GENERATE with Empty
// Output Folder knows them all as the album's, and names none of them as written over.
TEST(GenerateSafety, TheFilesOfARunCutShortAreKnownAsTheAlbums)
{
    AlbumFixture album;
    album.addPhoto(QStringLiteral("a.jpg"));
    album.addPhoto(QStringLiteral("b.jpg"), 1600, 1200); // the larger, made first
    album.generator->setWorkers(1);
    const QString out = album.outputFolder();
    album.onProcessEvents = [&] {
        if (QFile::exists(out + QStringLiteral("b.jpg")))
            album.values.CancelGenerate = true;
    };
    ASSERT_EQ(album.generate(), GenerateJob::Outcome::Failed);
    ASSERT_TRUE(QFile::exists(out + QStringLiteral("b.jpg")));

    album.onProcessEvents = {};
    album.settings.DeleteFolder = true;
    album.boxes.clear();
    ASSERT_EQ(album.generate(), GenerateJob::Outcome::Finished);
    EXPECT_TRUE(album.boxes.isEmpty()) << album.boxes.join(QLatin1Char('\n')).toStdString();
}

// Without a record of the folder (renamed in a shell, where the program could not follow it) the
// emptying leaves every file in place; the album's own files made again byte for byte lose
// nothing and are not named, only a file whose bytes the run changed.
TEST(GenerateSafety, EmptyingNamesOnlyTheFilesTheAlbumDidNotMake)
{
    AlbumFixture album;
    album.addPhoto(QStringLiteral("p.jpg"));
    ASSERT_EQ(album.generate(), GenerateJob::Outcome::Finished);
    const QString moved = album.root() + QStringLiteral("moved/");
    ASSERT_TRUE(QDir().rename(album.outputFolder(), moved));
    album.setOutputFolder(moved);
    ASSERT_TRUE(writeBytes(moved + QStringLiteral("jpg_p.htm"), "the user's own page"));
    album.settings.DeleteFolder = true;
    album.values.RenderNeeded = true;
    album.boxes.clear();
    ASSERT_EQ(album.generate(), GenerateJob::Outcome::Finished);
    ASSERT_EQ(album.boxes.size(), 1);
    EXPECT_TRUE(album.boxes[0].startsWith(
        QStringLiteral("The output folder %1 was not emptied: no generation has recorded the files it wrote there")
            .arg(moved)))
        << album.boxes[0].toStdString();
    EXPECT_TRUE(album.boxes[0].endsWith(QStringLiteral(
        "\r\nThis generation then wrote over this file, so what it held before is gone:\r\n  jpg_p.htm")))
        << album.boxes[0].toStdString();
}

// A page that cannot be written (a full disk, or here a folder in its place) is reported in the
// first box already with the system's reason.
TEST(GenerateSafety, APageThatCannotBeWrittenIsReportedWithTheSystemsReason)
{
    AlbumFixture album;
    album.addPhoto(QStringLiteral("p.jpg"));
    const QString page = album.outputFolder() + QStringLiteral("myalbum.htm");
    ASSERT_TRUE(QDir().mkpath(page + QStringLiteral("/in the way")));
    EXPECT_EQ(album.generate(), GenerateJob::Outcome::Failed);
    ASSERT_FALSE(album.logged.isEmpty());
    EXPECT_TRUE(album.logged[0].startsWith(QStringLiteral("Error creating file - ") + page + QStringLiteral("\r\n")))
        << album.logged[0].toStdString();
    EXPECT_TRUE(album.logged[0].endsWith(QString::fromLocal8Bit(std::strerror(EISDIR))))
        << album.logged[0].toStdString();
}

// A folder that cannot be written is refused before anything is done: the bar never moves.
TEST(GenerateSafety, AnOutputFolderThatCannotBeWrittenIsRefusedBeforeTheBarMoves)
{
    AlbumFixture album;
    for (int i = 0; i < 25; ++i)
        album.addPhoto(QStringLiteral("p%1.jpg").arg(i));
    album.values.RowsPerPage = album.values.ThumbsPerRow = 3;
    album.settings.RowsPerPage = album.settings.ThumbsPerRow = QStringLiteral("3");
    const Unwritable locked(album.outputFolder());
    if (!locked.made())
        GTEST_SKIP() << "the output folder cannot be made read-only here";
    QList<int> percents;
    album.hooks.progress = [&](int percent, const QString &) {
        if (percent >= 0)
            percents << percent;
    };

    EXPECT_EQ(album.generate(), GenerateJob::Outcome::Failed);
    EXPECT_TRUE(percents.isEmpty()) << percents.size();
    ASSERT_EQ(album.boxes.size(), 1);
    EXPECT_TRUE(
        album.boxes[0].startsWith(QStringLiteral("The output folder %1 cannot be written: ").arg(album.outputFolder())))
        << album.boxes[0].toStdString();
    EXPECT_TRUE(QDir(album.outputFolder()).isEmpty());
}

// While a photo is being made the bar counts only the photos made before it; 100% comes once the
// last one is made.
TEST(GenerateSafety, TheBarCountsThePhotosMadeNotTheOneBeingMade)
{
    AlbumFixture album;
    for (int i = 0; i < 4; ++i)
        album.addPhoto(QStringLiteral("p%1.jpg").arg(i));
    QStringList seen; // "label" or percent, in the order reported
    album.hooks.progress = [&](int percent, const QString &label) {
        if (!label.isEmpty())
            seen << label;
        if (percent >= 0)
            seen << QString::number(percent);
    };
    ASSERT_EQ(album.generate(), GenerateJob::Outcome::Finished);
    const qsizetype first = seen.indexOf(QStringLiteral("Rendering photo 1 of 4"));
    ASSERT_GE(first, 0) << seen.join(' ').toStdString();
    EXPECT_EQ(seen.mid(first, 9), QStringList({"Rendering photo 1 of 4", "0", "Rendering photo 2 of 4", "25",
                                               "Rendering photo 3 of 4", "50", "Rendering photo 4 of 4", "75", "100"}))
        << seen.join(' ').toStdString();
}

// Empty Output Folder names the files it left in place that the generation then wrote over.
TEST(GenerateSafety, EmptyingNamesTheFilesItLeftThatTheRunWritesAgain)
{
    AlbumFixture album;
    album.addPhoto(QStringLiteral("p.jpg"));
    const QString out = album.outputFolder();
    ASSERT_TRUE(writeBytes(out + QStringLiteral("myalbum.htm"), "the user's own page"));
    album.settings.DeleteFolder = true;
    ASSERT_EQ(album.generate(), GenerateJob::Outcome::Finished);
    ASSERT_EQ(album.boxes.size(), 1);
    EXPECT_EQ(album.boxes[0], QStringLiteral("The output folder %1 was not emptied: no generation has recorded the "
                                             "files it wrote there.\r\nThis generation then wrote over this file, "
                                             "so what it held before is gone:\r\n  myalbum.htm")
                                  .arg(out));

    // The page edited since, and a note of the user's: the page is written again, the note stays.
    QFile page(out + QStringLiteral("myalbum.htm"));
    ASSERT_TRUE(page.open(QIODevice::Append));
    page.write("<!-- an edit -->");
    page.close();
    ASSERT_TRUE(writeBytes(out + QStringLiteral("notes.txt"), "the user's own"));
    album.values.RenderNeeded = true;
    album.boxes.clear();
    ASSERT_EQ(album.generate(), GenerateJob::Outcome::Finished);
    EXPECT_EQ(readBytes(out + QStringLiteral("notes.txt")), "the user's own");
    EXPECT_FALSE(readBytes(out + QStringLiteral("myalbum.htm")).contains("an edit"));
    ASSERT_EQ(album.boxes.size(), 1);
    EXPECT_EQ(album.boxes[0], QStringLiteral("The output folder %1 was emptied of the files earlier generations wrote "
                                             "there; 1 other file was left in place, since no generation wrote them "
                                             "or they have changed since.\r\nThis generation then wrote over this "
                                             "file, so what it held before is gone:\r\n  myalbum.htm")
                                  .arg(out));
}

} // namespace
