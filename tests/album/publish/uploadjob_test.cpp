/*
 * Runs UploadJob end to end and checks what it reports. The servers are real proftpd and pyftpdlib
 * daemons, in passive and active mode, or a scripted server whose replies each test chooses. A
 * test builds UploadSettings, either from a fully generated album or from smallAlbum. upload()
 * then runs one job on the calling thread, while collect() records every signal the job emits into
 * an UploadRun under a mutex, so a job running on another thread can be watched mid-run.
 * Assertions read those recorded lines, the job's final report and, where a daemon serves a real
 * folder, the bytes written on disk. Across several jobs in one test, the list of unfinished
 * photos lives in a JSON file named by UnfinishedFile.
 */
#include "albumfixture.h"
#include "ftpservers.h"
#include "smallalbum.h"

#include "album/publish/uploadjob.h"
#include "album/publish/uploadsettings.h"
#include "tests/support/testfiles.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>

#include <mutex>
#include <thread>

using namespace document;
using namespace ftptest;
using publish::UploadJob;
using publish::UploadReport;
using publish::UploadSettings;
using testsupport::readBytes;
using testsupport::writeBytes;
using Outcome = publish::UploadReport::Outcome;

namespace {

// The status prefix expected for every connect failure. The faults test expects the last status to
// be this text, a newline, and then the report's reason.
const QString ConnectFailed = QStringLiteral("Failed to connect - check user/password in FTP Settings menu");

// What one upload said, in order.
struct UploadRun
{
    // One list per signal of the job, each holding texts in the order they were emitted.
    QStringList console, statuses, failures, logged, warnings;
    UploadReport report;
    // Guards all five lists: the job may emit from a worker thread while the test thread reads
    // console through consoleHas.
    std::mutex lock;

    // Takes the lock so the polling loop in the cancel test can read console while the job may
    // still be appending to it.
    bool consoleHas(const QString &line)
    {
        std::lock_guard guard(lock);
        return console.contains(line);
    }
};

void collect(UploadJob &job, UploadRun &run)
{
    // add returns a fresh lambda for each list, capturing that list by reference. The UploadRun
    // must therefore outlive every signal the job emits.
    auto add = [&run](QStringList &list) {
        return [&run, &list](const QString &text) {
            std::lock_guard guard(run.lock);
            list << text;
        };
    };
    // A functor connected without a context object is called directly on the emitting thread,
    // which is why each append takes run.lock.
    QObject::connect(&job, &UploadJob::consoleLine, add(run.console));
    QObject::connect(&job, &UploadJob::status, add(run.statuses));
    QObject::connect(&job, &UploadJob::failure, add(run.failures));
    QObject::connect(&job, &UploadJob::logged, add(run.logged));
    QObject::connect(&job, &UploadJob::warning, add(run.warnings));
}

// Runs one job to completion on the calling thread and returns what it said. The run is allocated
// on the heap because UploadRun holds a std::mutex, which can be neither copied nor moved.
std::unique_ptr<UploadRun> upload(const UploadSettings &settings)
{
    auto run = std::make_unique<UploadRun>();
    UploadJob job(settings);
    collect(job, *run);
    run->report = job.run();
    return run;
}

// A picture file's bytes (a bitmap, whatever the name says), for the files
// generation copies only when they are pictures.
QByteArray pictureBytes(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(40, 90, 160));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The image is encoded as BMP straight into the in-memory buffer, which grows bytes as it
    // writes.
    image.save(&buffer, "BMP");
    return bytes;
}

// How each kind of file of an album travels: pages as text, which the server
// keeps with its own line ends; everything else byte for byte.
const struct
{
    const char *suffix;
    bool text;
} TransferModes[] = {
    {"htm", true},  {"html", true}, {"css", false}, {"jpg", false}, {"gif", false}, {"png", false},
    {"bmp", false}, {"mp3", false}, {"wav", false}, {"inf", false}, {"ico", false}, {"txt", false},
};

// Reads a file and, for kinds sent as text, folds each CRLF to LF, so a page the server stored
// with its own line ends still matches the local copy. For example, "<html></html>\r\n" becomes
// "<html></html>\n". A suffix missing from TransferModes fails the test rather than being compared
// unchecked.
QByteArray comparable(const QString &path)
{
    QByteArray bytes = readBytes(path);
    const QString suffix = QFileInfo(path).suffix();
    for (const auto &mode : TransferModes) {
        // The suffix match ignores case, so an upper-case suffix finds the same transfer mode.
        if (suffix.compare(QLatin1String(mode.suffix), Qt::CaseInsensitive) == 0)
            return mode.text ? bytes.replace("\r\n", "\n") : bytes;
    }
    ADD_FAILURE() << "no transfer mode for " << path.toStdString();
    return bytes;
}

// Photo-like JPEGs of a camera's size, made with ImageMagick.
void makePhotos(const QString &folder, const QStringList &names)
{
    // The photos are made by ImageMagick's convert, found on PATH; the first assertion reports its
    // absence.
    const QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
    ASSERT_FALSE(convert.isEmpty()) << "ImageMagick's convert makes the photos";
    const QString base = folder + QStringLiteral("base.jpg");
    // One 1600x1200 noisy plasma base image at quality 90 is made first, and every named photo is
    // derived from it.
    ASSERT_EQ(QProcess::execute(convert,
                                {QStringLiteral("-size"), QStringLiteral("1600x1200"), QStringLiteral("plasma:"),
                                 QStringLiteral("-attenuate"), QStringLiteral("0.3"), QStringLiteral("+noise"),
                                 QStringLiteral("Gaussian"), QStringLiteral("-quality"), QStringLiteral("90"), base}),
              0);
    // Photo i is the base with its hue set to 80 + 15 * i, giving 80, 95 and 110 for three names,
    // so no two photos have the same content.
    for (int i = 0; i < names.size(); ++i)
        ASSERT_EQ(QProcess::execute(convert, {base, QStringLiteral("-modulate"),
                                              QStringLiteral("100,100,%1").arg(80 + 15 * i), folder + names[i]}),
                  0);
    // The base is removed so only the named photos stay in the photos folder.
    QFile::remove(base);
}

// A generated album with frames, a style sheet from disk, a button set, both
// tiles and a sound, its pictures outside the output folder and with blanks in
// their names; the output folder is named like a page ("site.html").
class GeneratedAlbum
{
public:
    GeneratedAlbum()
    {
        const QString root = album.root();
        // The trailing slash matters: tests form paths by appending file names directly to
        // OutputFolder.
        album.setOutputFolder(root + QStringLiteral("site.html/"));
        QDir().mkpath(album.values.OutputFolder);
        const QStringList names{QStringLiteral("Beach Day.jpg"), QStringLiteral("harbour & boats.jpg"),
                                QStringLiteral("sunset.jpg")};
        makePhotos(album.photosFolder(), names);
        // Records are appended in the order the names are listed, so record(0) below is "Beach
        // Day.jpg".
        for (const QString &name : names)
            album.photos.append(name, PhotoList::makeRecord(album.photosFolder() + name));
        const QString sound = root + QStringLiteral("sounds/my song.mp3");
        EXPECT_TRUE(writeBytes(sound, randomBytes(40000)));
        // The sound sits outside the output folder and its name contains a blank; the first upload
        // test expects it on the server as my_song.mp3.
        album.photos.record(0)->AudioFile = sound;

        album.settings.MultipleFrames = 0;
        album.settings.StyleSheet = 1;
        album.settings.StyleSheetPath = root + QStringLiteral("styles/my style.css");
        // The style-sheet path goes into both the album settings and the values, and the file is
        // written before generation runs.
        album.values.StyleSheetFile = album.settings.StyleSheetPath;
        EXPECT_TRUE(writeBytes(album.settings.StyleSheetPath, "BODY { color: black }\r\n"));
        album.settings.ButtonSelection = 1;
        album.settings.HomeButton = true;
        // Each pair ties a button field to its stem; for example "next" gives root +
        // "buttons/set1/button next.gif", which holds a 15x20 bitmap.
        for (auto [value, name] : {std::pair{&album.values.ButtonIndexImage, "index"},
                                   {&album.values.ButtonNextImage, "next"},
                                   {&album.values.ButtonPrevImage, "prev"},
                                   {&album.values.ButtonHomeImage, "home"}}) {
            *value = root + QStringLiteral("buttons/set1/button %1.gif").arg(QLatin1String(name));
            EXPECT_TRUE(writeBytes(*value, pictureBytes(15, 20)));
        }
        album.values.PhotoTileBgFileName = root + QStringLiteral("tiles/photo tile.gif");
        album.values.IndexPageBgFileName = root + QStringLiteral("tiles/index tile.gif");
        // The two tiles get different sizes, so their files' bytes differ and one cannot pass for
        // the other in the byte comparison.
        EXPECT_TRUE(writeBytes(album.values.PhotoTileBgFileName, pictureBytes(20, 20)));
        EXPECT_TRUE(writeBytes(album.values.IndexPageBgFileName, pictureBytes(21, 21)));
        // Generation must finish; if it does not, its log is printed with the failure.
        EXPECT_EQ(album.generate(), generate::GenerateJob::Outcome::Finished) << album.logged.join('\n').toStdString();
    }

    // Derives upload settings from the generated album through UploadSettingsFor. It then points
    // them at the test account on host, with the server's root as the home folder and MyAlbum
    // under it. The fixed Now keeps anything derived from it identical on every run.
    UploadSettings settings(const QString &host) const
    {
        UploadSettings s = publish::UploadSettingsFor(album.values, album.values, album.values, album.settings,
                                                      album.photos, album.generator->framePageFile());
        s.FTPHost = host;
        s.FTPUser = Account().user;
        s.FTPPassword = Account().password;
        s.FTPHomeDirectory = QStringLiteral("/");
        s.UploadDirectory = QStringLiteral("MyAlbum");
        s.Now = QStringLiteral("12/12/2026 10:00:00 PM");
        return s;
    }

    QString outputFolder() const { return album.values.OutputFolder; }

    AlbumFixture album;
};

// The two real daemons; PeerCase pairs one of them with passive or active transfers.
enum class Peer { Proftpd, Pyftpdlib };

struct PeerCase
{
    Peer peer;
    bool passive;
};

// Makes the home folder before the daemon serves it. proftpd also takes the work folder, while
// pyftpdlib takes only home. Both are returned behind Daemon so tests can ask either one for its
// port.
std::unique_ptr<Daemon> startPeer(Peer peer, const QString &work, const QString &home)
{
    QDir().mkpath(home);
    if (peer == Peer::Proftpd)
        return std::make_unique<Proftpd>(work, home);
    return std::make_unique<Pyftpdlib>(home);
}

class AlbumUploadTest : public ::testing::TestWithParam<PeerCase>
{
};

TEST_P(AlbumUploadTest, RemoteFolderHoldsTheAlbumByteForByteAndASecondUploadSkipsThePhotos)
{
    GeneratedAlbum generated;
    QTemporaryDir work;
    const QString home = work.path() + QStringLiteral("/home");
    const auto daemon = startPeer(GetParam().peer, work.path(), home);
    UploadSettings settings = generated.settings(QStringLiteral("127.0.0.1:%1").arg(daemon->port()));
    settings.PassiveMode = GetParam().passive;

    const auto first = upload(settings);
    // This is an ASSERT because comparing folders is meaningless once the first upload has failed.
    ASSERT_EQ(first->report.outcome, Outcome::Finished) << first->failures.join('\n').toStdString();
    EXPECT_TRUE(first->failures.isEmpty() && first->warnings.isEmpty()) << first->failures.join('\n').toStdString();
    EXPECT_EQ(first->statuses.last(), QStringLiteral("FTP finished."));

    // The remote folder is the output folder, file for file and byte for byte.
    const QString remote = home + QStringLiteral("/MyAlbum/");
    // FilesUnder gives names relative to the folder, so both lists compare directly and each name
    // can be appended to either root.
    const QStringList sent = FilesUnder(remote);
    EXPECT_EQ(sent, FilesUnder(generated.outputFolder()));
    for (const QString &name : sent)
        EXPECT_EQ(comparable(remote + name), comparable(generated.outputFolder() + name)) << name.toStdString();
    // Blanks and '&' each become one underscore, so "harbour & boats.jpg" turns into
    // "harbour___boats.jpg". The match ignores case because names keep their capitals, as
    // "Beach_Day.jpg" below shows.
    for (const char *name : {"beach_day.jpg", "harbour___boats.jpg", "my_song.mp3", "my_style.css", "photo_tile.gif"})
        EXPECT_TRUE(sent.contains(QString::fromLatin1(name), Qt::CaseInsensitive)) << name;

    // With "Overwrite" unchecked a photo already there whole is skipped; one
    // cut short (as a server that died leaves it) and one missing are sent.
    // The pages and pictures are sent again.
    const QString cut = remote + QStringLiteral("harbour___boats.jpg");
    const QByteArray whole = readBytes(cut);
    // Halving leaves a server copy shorter than the local photo, which must cause it to be sent
    // again.
    ASSERT_TRUE(writeBytes(cut, whole.left(whole.size() / 2)));
    ASSERT_TRUE(QFile::remove(remote + QStringLiteral("sunset.jpg")));
    settings.OverwritePhotos = false;
    const auto second = upload(settings);
    EXPECT_EQ(second->report.outcome, Outcome::Finished);
    EXPECT_TRUE(second->statuses.contains(QStringLiteral("File [Beach_Day.jpg] already exists")));
    // QStringList::contains compares whole lines, so this checks that no console line is exactly
    // the PUT of that photo.
    EXPECT_FALSE(second->console.contains(QStringLiteral("PUT Beach_Day.jpg")));
    for (const QString &photo : {QStringLiteral("harbour___boats.jpg"), QStringLiteral("sunset.jpg")}) {
        EXPECT_FALSE(second->statuses.contains(QStringLiteral("File [%1] already exists").arg(photo)));
        EXPECT_TRUE(second->console.contains(QStringLiteral("PUT ") + photo)) << photo.toStdString();
        EXPECT_EQ(readBytes(remote + photo), readBytes(generated.outputFolder() + photo)) << photo.toStdString();
    }
    // Pages are sent again even when photos are skipped.
    EXPECT_TRUE(second->console.contains(QStringLiteral("PUT myalbum.htm")));
}

// Four combinations are run; the name generator turns each one into a suffix such as
// "proftpd_passive".
INSTANTIATE_TEST_SUITE_P(Peers, AlbumUploadTest,
                         ::testing::Values(PeerCase{Peer::Proftpd, true}, PeerCase{Peer::Proftpd, false},
                                           PeerCase{Peer::Pyftpdlib, true}, PeerCase{Peer::Pyftpdlib, false}),
                         [](const auto &info) {
                             return std::string(info.param.peer == Peer::Proftpd ? "proftpd" : "pyftpdlib")
                                    + (info.param.passive ? "_passive" : "_active");
                         });

TEST(AlbumUpload, ConsoleOfAWholeUpload)
{
    GeneratedAlbum generated;
    QTemporaryDir work;
    const QString home = work.path() + QStringLiteral("/home");
    const auto daemon = startPeer(Peer::Pyftpdlib, work.path(), home);
    const QString host = QStringLiteral("127.0.0.1:%1").arg(daemon->port());
    const auto run = upload(generated.settings(host));
    const QString console = run->console.join(QLatin1Char('\n')).replace(host, QStringLiteral("127.0.0.1:PORT"));
    const QString expected = QString::fromUtf8(readBytes(QStringLiteral(TEST_SOURCE_DIR "/expected/console.txt")));
    EXPECT_EQ((console + QLatin1Char('\n')).toStdString(), expected.toStdString());
}

TEST(AlbumUploadFaults, ConnectFailuresKeepTheStatusAndLogTheReason)
{
    // This server accepts the connection and never speaks, so only the read timeout ends the
    // client's wait.
    ScriptedServer silent([](ScriptedSession &s) { s.waitForStop(); });
    QTemporaryDir work;
    const QString home = work.path() + QStringLiteral("/home");
    const auto daemon = startPeer(Peer::Pyftpdlib, work.path(), home);
    struct Case
    {
        QString host;
        QString password;
        QString reason;
    };
    // Four ways of failing to connect: a port with no listener, a silent server, a wrong password
    // answered with 530, and a name under ".invalid" that never resolves.
    const QList<Case> cases = {
        {QStringLiteral("127.0.0.1:%1").arg(FreePort()), Account().password, QStringLiteral("Connection refused")},
        {QStringLiteral("127.0.0.1:%1").arg(silent.port()), Account().password,
         QStringLiteral("Timed out waiting for the server after 0.5 seconds")},
        {QStringLiteral("127.0.0.1:%1").arg(daemon->port()), QStringLiteral("wrong"), QStringLiteral("530 ")},
        {QStringLiteral("no-such-host.invalid"), Account().password, QStringLiteral("Host not found")},
    };
    for (const Case &c : cases) {
        UploadSettings s = smallAlbum(work.path() + QStringLiteral("/out/"), c.host);
        s.FTPPassword = c.password;
        // Only the silent server's case shortens the read timeout, to 500 ms, which is where its
        // expected "0.5 seconds" comes from.
        if (c.host.endsWith(QString::number(silent.port())))
            s.ReadTimeoutMs = 500;
        const auto run = upload(s);
        EXPECT_EQ(run->report.outcome, Outcome::ConnectFailed) << c.host.toStdString();
        // The status gives the reason too: the console is hidden by default.
        EXPECT_EQ(run->statuses.last(), ConnectFailed + QLatin1Char('\n') + run->report.Reason);
        EXPECT_TRUE(run->report.Reason.contains(c.reason)) << run->report.Reason.toStdString();
        // Exactly one log line is expected for each failed connect, and it must name the reason.
        ASSERT_EQ(run->logged.size(), 1);
        EXPECT_TRUE(run->logged[0].contains(c.reason)) << run->logged[0].toStdString();
        // The wrong password typed for the third case must never reach the log.
        EXPECT_FALSE(run->logged[0].contains(QLatin1String("wrong")));
        EXPECT_TRUE(run->console.contains(QStringLiteral("CONNECT FAILED: ") + run->report.Reason));
        // The console holds the failure line but no line that is the bare word CONNECT, and it
        // still ends with DISCONNECT.
        EXPECT_FALSE(run->console.contains(QStringLiteral("CONNECT")));
        EXPECT_EQ(run->console.last(), QStringLiteral("DISCONNECT"));
        // A failed connect does not raise the failure box; the status carries the reason instead.
        EXPECT_TRUE(run->failures.isEmpty());
    }
}

TEST(AlbumUploadFaults, FolderThatCannotBeMadeSkipsEveryGroupAndSaysSoOnce)
{
    QTemporaryDir work;
    const QString home = work.path() + QStringLiteral("/home");
    QDir().mkpath(home);
    Pyftpdlib daemon(home, {}, {QStringLiteral("elrw"), 0}); // no "m": MKD is refused
    const auto run = upload(
        smallAlbum(work.path() + QStringLiteral("/out/"), QStringLiteral("127.0.0.1:%1").arg(daemon.port())));
    // The server's own replies say why, in the box (and error.log), the console and the status.
    ASSERT_EQ(run->failures.size(), 1);
    const QString failure = run->failures[0];
    // The failure is CRLF-separated: a header naming the folder after two blanks, then the MKD
    // reply, then the CWD reply, each introduced by its command.
    EXPECT_TRUE(failure.startsWith(QLatin1String("Change Directory failed:  MyAlbum\r\nMKD MyAlbum: 550 ")))
        << failure.toStdString();
    EXPECT_TRUE(failure.contains(QLatin1String("\r\nCWD MyAlbum: 550 "))) << failure.toStdString();
    // The console and the status show the failure on one line, with each CRLF replaced by " - ".
    const QString oneLine = QString(failure).replace(QLatin1String("\r\n"), QLatin1String(" - "));
    EXPECT_TRUE(run->console.contains(QStringLiteral("SKIPPED: ") + oneLine));
    // Nothing reached the server's home folder, and no PUT was attempted.
    EXPECT_TRUE(FilesUnder(home).isEmpty()) << FilesUnder(home).join(' ').toStdString();
    EXPECT_FALSE(run->console.filter(QStringLiteral("PUT")).size());
    // It ends saying so, not "FTP finished.".
    EXPECT_EQ(run->report.outcome, Outcome::Incomplete);
    // The status ends with the one-line reason and "nothing was sent".
    EXPECT_EQ(run->statuses.last(), QStringLiteral("FTP incomplete: %1; nothing was sent").arg(oneLine));
}

TEST(AlbumUploadFaults, EmptyUploadFolderUnderTheHomeFolderIsTheHomeFolder)
{
    QTemporaryDir work;
    const QString home = work.path() + QStringLiteral("/home");
    const auto daemon = startPeer(Peer::Proftpd, work.path(), home);
    UploadSettings s = smallAlbum(work.path() + QStringLiteral("/out/"),
                                  QStringLiteral("127.0.0.1:%1").arg(daemon->port()));
    // With UploadDirectory empty, the files go straight into the home folder, as the big.jpg check
    // shows.
    s.UploadDirectory.clear();
    const auto run = upload(s);
    EXPECT_EQ(run->report.outcome, Outcome::Finished) << run->failures.join('\n').toStdString();
    EXPECT_TRUE(QFile::exists(home + QStringLiteral("/big.jpg")));
    // proftpd starts the user in the home folder's real path, so the hint shows.
    EXPECT_TRUE(run->console.contains(QStringLiteral("FTP profile.  It is used implicitly.")));
}

// How the scripted server below answers.
struct FakeServer
{
    // Defaults describe a server with no files listed and without SIZE; each test overrides only
    // the fields it needs.
    QString nlstReply = QStringLiteral("450 No files found"); // empty: 150, the listing, 226
    QByteArray listing;
    bool nlstHangs = false;  // 150, then nothing until ABOR
    bool nlstCloses = false; // 150, then the connection closed
    QString failingFile;     // its store is answered with storeFailure
    QString storeFailure;
    QString sizeReply = QStringLiteral("502 Command not implemented");
};

// A small FTP server, by default without SIZE: folders always made and
// entered (and named by PWD in their clean form), files received, NLST, SIZE
// and STOR answered as the test says.
ScriptedServer::Script fakeServer(const FakeServer &f)
{
    // f is captured by copy, so the script keeps its answers even after the FakeServer it came
    // from is gone.
    return [=](ScriptedSession &s) {
        GreetAndLogin(s);
        QString folder = QStringLiteral("/");
        // An empty command ends the loop and with it the session.
        for (QString line = s.command(); !line.isEmpty(); line = s.command()) {
            if (line == QLatin1String("PWD")) {
                s.reply(QStringLiteral("257 \"%1\" is the current directory").arg(folder));
            } else if (line.startsWith(QLatin1String("CWD "))) {
                const QString to = line.mid(4);
                // A relative CWD is joined onto the current folder, then cleanPath folds it. For
                // example, from "/" the command "CWD x/../MyAlbum" cleans "//x/../MyAlbum" to
                // "/MyAlbum", which PWD then reports.
                folder = QDir::cleanPath(to.startsWith(QLatin1Char('/')) ? to : folder + QLatin1Char('/') + to);
                s.reply(QStringLiteral("250 ok"));
            } else if (line == QLatin1String("EPSV")) {
                // Data connections are offered only through EPSV.
                s.reply(s.openPassivePort());
            } else if (line.startsWith(QLatin1String("SIZE"))) {
                s.reply(f.sizeReply);
            } else if (line.startsWith(QLatin1String("NLST")) && (f.nlstHangs || f.nlstCloses)) {
                s.reply(QStringLiteral("150 here it comes"));
                if (f.nlstCloses)
                    return;
                // After the 150 nothing more is sent until the client aborts; ABOR is answered
                // with 426 and then 226.
                if (s.command() == QLatin1String("ABOR")) {
                    s.reply(QStringLiteral("426 Transfer aborted"));
                    s.reply(QStringLiteral("226 ABOR successful"));
                }
            } else if (line.startsWith(QLatin1String("NLST")) && f.nlstReply.isEmpty()) {
                s.reply(QStringLiteral("150 here it comes"));
                // An empty nlstReply means a listing is sent over the data connection, framed by
                // 150 and 226.
                s.dripData(f.listing, 0);
                s.reply(QStringLiteral("226 listed"));
            } else if (line.startsWith(QLatin1String("NLST"))) {
                s.reply(f.nlstReply);
            } else if (line.startsWith(QLatin1String("STOR"))) {
                s.reply(QStringLiteral("150 send it"));
                s.receiveData();
                // Only the STOR of exactly failingFile is answered with storeFailure, after its
                // data has been received; every other store succeeds.
                s.reply(line == QLatin1String("STOR ") + f.failingFile ? f.storeFailure : QStringLiteral("226 stored"));
            } else {
                // Every other command, MKD and DELE included, is answered 250.
                s.reply(QStringLiteral("250 ok"));
            }
        }
    };
}

TEST(AlbumUploadFaults, DiskFullReplyToAStoreStopsTheUpload)
{
    // The failing file is the photo's page, so the upload stops partway through its files.
    ScriptedServer server(fakeServer({.nlstReply = QStringLiteral("450 No files found"),
                                      .failingFile = QStringLiteral("jpg_big.htm"),
                                      .storeFailure = QStringLiteral("552 Disk\x1b[2J full")}));
    QTemporaryDir work;
    const auto run = upload(
        smallAlbum(work.path() + QStringLiteral("/"), QStringLiteral("127.0.0.1:%1").arg(server.port())));
    EXPECT_EQ(run->report.outcome, Outcome::Stopped);
    // The server's control characters reach the error box and error.log visibly.
    EXPECT_EQ(run->failures, QStringList{QStringLiteral("Error uploading file jpg_big.htm\r\n552 Disk\\x1B[2J full")});
    // Two PUT lines: the one file that was stored and the failing page, which is not counted,
    // hence "1 file was sent".
    EXPECT_EQ(run->console.filter(QRegularExpression(QStringLiteral("^PUT "))).size(), 2);
    EXPECT_EQ(run->console.last(), QStringLiteral("DISCONNECT"));
    EXPECT_EQ(run->statuses.last(),
              QStringLiteral("FTP stopped: Error uploading file jpg_big.htm - 552 Disk\\x1B[2J full; 1 file was sent"));
}

// A reply of several lines (pure-ftpd's to a full disk) reaches the box and
// error.log whole, but for the line of timings; the status shows its first line.
TEST(AlbumUploadFaults, EveryLineOfTheServersReasonIsShown)
{
    // A reply of three lines whose first two carry the "451-" continuation prefix.
    ScriptedServer server(fakeServer({.failingFile = QStringLiteral("big.jpg"),
                                      .storeFailure = QStringLiteral("451-Error during write to file\r\n"
                                                                     "451-Transfer aborted\r\n"
                                                                     "451 0.027 seconds (measured here), 4.57 Mbytes "
                                                                     "per second")}));
    QTemporaryDir work;
    const auto run = upload(
        smallAlbum(work.path() + QStringLiteral("/"), QStringLiteral("127.0.0.1:%1").arg(server.port())));
    EXPECT_EQ(run->report.outcome, Outcome::Stopped);
    // The code appears once and the continuation prefixes are dropped; the two reason lines are
    // joined by CRLF, and the timings line is left out.
    EXPECT_EQ(run->failures, QStringList{QStringLiteral("Error uploading file big.jpg\r\n451 Error during write to "
                                                        "file\r\nTransfer aborted")});
    EXPECT_EQ(run->statuses.last().toStdString(),
              std::string("FTP stopped: Error uploading file big.jpg - 451 Error during write "
                          "to file; 8 files were sent"));
}

// With "Overwrite" unchecked a listed photo is skipped only when the server
// gave its size and it is the local file's; a server without SIZE (500, 502)
// leaves it to the list and the unfinished photos. Any other answer (550 for
// a name it cannot read back or a dangling link) says nothing of a whole
// photo: what stands under its name is deleted and the photo sent again.
TEST(AlbumUploadFaults, ListedPhotoWhoseSizeTheServerWillNotTellIsSentAgain)
{
    // What happens to the listed photo in each case: skipped, sent over the copy, or deleted first
    // and then sent.
    enum class Then { Skipped, Sent, DeletedAndSent };
    struct Case
    {
        QString sizeReply;
        Then then;
        QString said;
    };
    const QString noSize = QStringLiteral("The server does not tell the size of big.jpg: a photo it lists is taken as "
                                          "whole unless an earlier upload of it was broken off");
    const QString unsized = QStringLiteral("The server would not tell the size of big.jpg (%1): it is deleted and "
                                           "sent again");
    const QList<Case> cases = {
        {QStringLiteral("550 Can't check for file existence"), Then::DeletedAndSent,
         unsized.arg(QLatin1String("550 Can't check for file existence"))},
        {QStringLiteral("550-big.jpg:\r\n550 No such file or directory"), Then::DeletedAndSent,
         unsized.arg(QLatin1String("550 big.jpg: - No such file or directory"))},
        {QStringLiteral("501 Syntax error"), Then::DeletedAndSent, unsized.arg(QLatin1String("501 Syntax error"))},
        {QStringLiteral("213 many"), Then::DeletedAndSent,
         unsized.arg(QLatin1String("Unreadable SIZE reply: 213 many"))},
        {QStringLiteral("213 4999"), Then::Sent,
         QStringLiteral("big.jpg on the server holds 4999 of 5000 bytes: sent "
                        "again")},
        {QStringLiteral("213 5000"), Then::Skipped, {}},
        {QStringLiteral("500 Unknown command"), Then::Skipped, noSize},
        {QStringLiteral("502 Command not implemented"), Then::Skipped, noSize},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sizeReply.toStdString());
        // The empty nlstReply makes the listing "big.jpg" go out, so the photo looks present on
        // the server.
        ScriptedServer server(fakeServer({.nlstReply = {}, .listing = "big.jpg\r\n", .sizeReply = c.sizeReply}));
        QTemporaryDir work;
        UploadSettings s = smallAlbum(work.path() + QStringLiteral("/"),
                                      QStringLiteral("127.0.0.1:%1").arg(server.port()));
        s.OverwritePhotos = false;
        const auto run = upload(s);
        EXPECT_EQ(run->report.outcome, Outcome::Finished);
        // The skip status appears only in the Skipped case.
        EXPECT_EQ(run->statuses.contains(QStringLiteral("File [big.jpg] already exists")), c.then == Then::Skipped);
        // received() gives the commands the server got, so the STOR and DELE checks see what
        // actually reached the wire.
        const QStringList received = server.received();
        EXPECT_EQ(received.contains(QStringLiteral("STOR big.jpg")), c.then != Then::Skipped);
        EXPECT_EQ(received.contains(QStringLiteral("DELE big.jpg")), c.then == Then::DeletedAndSent);
        if (!c.said.isEmpty()) {
            EXPECT_TRUE(run->console.contains(c.said)) << run->console.join('\n').toStdString();
        }
    }
}

// pyftpdlib lists a dangling link but answers 550 to its SIZE: the photo the
// pages name is sent, and reaches the server whole.
TEST(AlbumUpload, PhotoListedAsADanglingLinkIsSent)
{
    QTemporaryDir work;
    const QString home = work.path() + QStringLiteral("/home");
    QDir().mkpath(home + QStringLiteral("/MyAlbum"));
    // A relative link to a file that does not exist, standing under the photo's name.
    ASSERT_TRUE(QFile::link(QStringLiteral("gone.jpg"), home + QStringLiteral("/MyAlbum/big.jpg")));
    Pyftpdlib daemon(home);
    UploadSettings s = smallAlbum(work.path() + QStringLiteral("/out/"),
                                  QStringLiteral("127.0.0.1:%1").arg(daemon.port()));
    s.OverwritePhotos = false;
    const auto run = upload(s);
    EXPECT_EQ(run->report.outcome, Outcome::Finished);
    EXPECT_FALSE(run->statuses.contains(QStringLiteral("File [big.jpg] already exists")));
    EXPECT_TRUE(run->console.contains(QStringLiteral("PUT big.jpg")));
    // The server now holds the local photo whole.
    EXPECT_EQ(readBytes(home + QStringLiteral("/MyAlbum/big.jpg")),
              readBytes(work.path() + QStringLiteral("/out/big.jpg")));
}

// With "Overwrite" unchecked, a listing that fails in any way says nothing of
// the folder: every photo is sent, and the console says why.
TEST(AlbumUploadFaults, FailedListingSendsEveryPhotoAndSaysWhy)
{
    struct Case
    {
        FakeServer server;
        QString message;
    };
    // Three refusing replies and one listing that hangs after its 150; the hang ends at the 500 ms
    // read timeout set below.
    const QList<Case> cases = {
        {{.nlstReply = QStringLiteral("425 Cannot open data connection")},
         QStringLiteral("425 Cannot open data connection")},
        {{.nlstReply = QStringLiteral("426 Connection closed; transfer aborted")},
         QStringLiteral("426 Connection closed; transfer aborted")},
        {{.nlstReply = QStringLiteral("502 Command not implemented")}, QStringLiteral("502 Command not implemented")},
        {{.nlstHangs = true}, QStringLiteral("Timed out waiting for the server after 0.5 seconds")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        ScriptedServer server(fakeServer(c.server));
        QTemporaryDir work;
        UploadSettings s = smallAlbum(work.path() + QStringLiteral("/"),
                                      QStringLiteral("127.0.0.1:%1").arg(server.port()));
        s.OverwritePhotos = false;
        s.ReadTimeoutMs = 500;
        const auto run = upload(s);
        EXPECT_EQ(run->report.outcome, Outcome::Finished) << run->report.Reason.toStdString();
        // The same message is expected twice among the warnings.
        EXPECT_EQ(run->warnings, (QStringList{c.message, c.message}));
        EXPECT_TRUE(run->console.contains(QStringLiteral("PUT big.jpg")));
        EXPECT_TRUE(run->console.contains(
            QStringLiteral("The remote folder could not be listed (%1): every photo is sent").arg(c.message)));
        // A failed listing still ends the upload as finished.
        EXPECT_EQ(run->statuses.last(), QStringLiteral("FTP finished."));
    }
}

TEST(AlbumUploadFaults, ListingThatDropsTheConnectionEndsWithItsOwnReason)
{
    // After the 150 the script returns, ending the session in the middle of the listing.
    ScriptedServer server(fakeServer({.nlstCloses = true}));
    QTemporaryDir work;
    const auto run = upload(
        smallAlbum(work.path() + QStringLiteral("/"), QStringLiteral("127.0.0.1:%1").arg(server.port())));
    EXPECT_EQ(run->report.outcome, Outcome::Failed);
    EXPECT_FALSE(run->report.Reason.isEmpty());
    // The reason must say what happened rather than a generic "Not connected".
    EXPECT_FALSE(run->report.Reason.contains(QLatin1String("Not connected"))) << run->report.Reason.toStdString();
    EXPECT_TRUE(run->warnings.isEmpty());
    // Nothing was sent, and the status says so after the reason.
    EXPECT_EQ(run->statuses.last(), QStringLiteral("FTP failed: %1; nothing was sent").arg(run->report.Reason));
}

// A server without SIZE: a listed photo is skipped unless a transfer of it
// began and never ended whole, as the list of unfinished photos (kept in a
// file, so through a restart) says. Names are compared whole.
TEST(AlbumUploadFaults, WithoutSizeUnfinishedPhotosAreSentAgainAfterARestart)
{
    QTemporaryDir work;
    const QString unfinished = work.path() + QStringLiteral("/unfinished.json");
    // One server, answering as `answers` says at each upload.
    FakeServer answers;
    // An empty nlstReply makes the server send the listing below.
    answers.nlstReply.clear();
    answers.listing = "other/big.jpg\r\n"; // another folder's photo is not this one
    answers.failingFile = QStringLiteral("big.jpg");
    answers.storeFailure = QStringLiteral("451 Local error in processing");
    // The script reads answers by reference when each session begins, so changing answers between
    // uploads changes what the next session replies.
    ScriptedServer server([&answers](ScriptedSession &s) { fakeServer(answers)(s); });
    const auto uploadAgain = [&] {
        // Each job reads the list anew, as the program does after a restart.
        UploadSettings s = smallAlbum(work.path() + QStringLiteral("/"),
                                      QStringLiteral("127.0.0.1:%1").arg(server.port()));
        s.OverwritePhotos = false;
        s.UnfinishedFile = unfinished;
        return upload(s);
    };

    // The store of big.jpg fails with 451, so the job stops and leaves big.jpg in the unfinished
    // list.
    const auto failed = uploadAgain();
    EXPECT_EQ(failed->report.outcome, Outcome::Stopped);
    EXPECT_TRUE(failed->console.contains(QStringLiteral("PUT big.jpg")));
    EXPECT_TRUE(readBytes(unfinished).contains("big.jpg"));

    // Now big.jpg is listed and SIZE is still refused, so only the unfinished list shows the copy
    // on the server is not whole.
    answers.listing = "big.jpg\r\n";
    answers.failingFile.clear();
    const auto again = uploadAgain();
    EXPECT_EQ(again->report.outcome, Outcome::Finished);
    // Skipping rests on the list now, and the console says so.
    EXPECT_TRUE(again->console.contains(QStringLiteral("The server does not tell the size of big.jpg: a photo it "
                                                       "lists is taken as whole unless an earlier upload of it was "
                                                       "broken off")));
    EXPECT_TRUE(again->console.contains(QStringLiteral("big.jpg was broken off by an earlier upload: sent again")));
    EXPECT_TRUE(again->console.contains(QStringLiteral("PUT big.jpg")));
    // The transfer completed whole, so its name leaves the list.
    EXPECT_FALSE(readBytes(unfinished).contains("big.jpg"));

    // Listed and no longer in the list, the photo is taken as whole and skipped.
    const auto third = uploadAgain();
    EXPECT_TRUE(third->statuses.contains(QStringLiteral("File [big.jpg] already exists")));
    EXPECT_FALSE(third->console.contains(QStringLiteral("PUT big.jpg")));
}

// The list knows a server by one spelling of it, however the host is
// written: a photo cut short under one spelling is sent again under another.
// Lists written before, keyed by the host as typed, are read too.
TEST(AlbumUploadFaults, UnfinishedPhotosAreKnownUnderEverySpellingOfTheHost)
{
    FakeServer answers;
    answers.nlstReply.clear();
    ScriptedServer server([&answers](ScriptedSession &s) { fakeServer(answers)(s); });
    const QString port = QString::number(server.port());
    QTemporaryDir work;
    const QString unfinished = work.path() + QStringLiteral("/unfinished.json");
    const auto uploadAs = [&](const QString &host) {
        UploadSettings s = smallAlbum(work.path() + QStringLiteral("/"), host);
        s.OverwritePhotos = false;
        s.UnfinishedFile = unfinished;
        return upload(s);
    };
    // An empty listing makes the first upload send big.jpg, whose store then fails and marks it
    // unfinished.
    answers.listing.clear();
    answers.failingFile = QStringLiteral("big.jpg");
    answers.storeFailure = QStringLiteral("451 Local error in processing");
    EXPECT_EQ(uploadAs(QStringLiteral("127.0.0.1:") + port)->report.outcome, Outcome::Stopped);
    answers.listing = "big.jpg\r\n";
    answers.failingFile.clear();
    // Each spelling meets the same list; a whole transfer clears it.
    const QByteArray cut = readBytes(unfinished);
    for (const QString &host : {QStringLiteral("LOCALHOST:") + port, QStringLiteral("localhost:") + port}) {
        SCOPED_TRACE(host.toStdString());
        ASSERT_TRUE(writeBytes(unfinished, cut));
        const auto run = uploadAs(host);
        EXPECT_TRUE(run->console.contains(QStringLiteral("big.jpg was broken off by an earlier upload: sent again")));
        EXPECT_FALSE(readBytes(unfinished).contains("big.jpg"));
    }
    // A list written before, under the host as it was typed.
    ASSERT_TRUE(writeBytes(unfinished, "{\"alice@127.0.0.1:" + port.toLatin1() + "/MyAlbum\": [\"big.jpg\"]}"));
    const auto former = uploadAs(QStringLiteral("127.0.0.1:") + port);
    EXPECT_TRUE(former->console.contains(QStringLiteral("big.jpg was broken off by an earlier upload: sent again")));
    EXPECT_FALSE(readBytes(unfinished).contains("big.jpg"));
}

// The list knows a folder as the server names it once entered: a photo cut
// short in "MyAlbum" is sent again whichever way the folder is written.
// Lists written before, keyed by the folder as typed, are read too.
TEST(AlbumUploadFaults, UnfinishedPhotosAreKnownUnderEverySpellingOfTheFolder)
{
    FakeServer answers;
    answers.nlstReply.clear();
    ScriptedServer server([&answers](ScriptedSession &s) { fakeServer(answers)(s); });
    QTemporaryDir work;
    const QString unfinished = work.path() + QStringLiteral("/unfinished.json");
    const auto uploadTo = [&](const QString &folder) {
        UploadSettings s = smallAlbum(work.path() + QStringLiteral("/"),
                                      QStringLiteral("127.0.0.1:%1").arg(server.port()));
        // The folder is sent as typed; the fake server reports it in clean form through PWD.
        s.UploadDirectory = folder;
        s.OverwritePhotos = false;
        s.UnfinishedFile = unfinished;
        return upload(s);
    };
    answers.failingFile = QStringLiteral("big.jpg");
    answers.storeFailure = QStringLiteral("451 Local error in processing");
    EXPECT_EQ(uploadTo(QStringLiteral("MyAlbum"))->report.outcome, Outcome::Stopped);
    answers.listing = "big.jpg\r\n";
    answers.failingFile.clear();
    const QByteArray cut = readBytes(unfinished);
    // Every spelling cleans to "/MyAlbum" on the fake server, so each must find the photo marked.
    for (const QString &folder : {QStringLiteral("MyAlbum/"), QStringLiteral("MyAlbum//"), QStringLiteral("./MyAlbum"),
                                  QStringLiteral("x/../MyAlbum"), QStringLiteral("/MyAlbum")}) {
        SCOPED_TRACE(folder.toStdString());
        ASSERT_TRUE(writeBytes(unfinished, cut));
        const auto run = uploadTo(folder);
        EXPECT_EQ(run->report.outcome, Outcome::Finished);
        EXPECT_TRUE(run->console.contains(QStringLiteral("big.jpg was broken off by an earlier upload: sent again")));
        EXPECT_FALSE(readBytes(unfinished).contains("big.jpg"));
    }
    // Another folder's photo of that name is not the cut one.
    ASSERT_TRUE(writeBytes(unfinished, cut));
    // "Other" is a different folder, so the marked name does not apply: big.jpg is listed, SIZE is
    // refused and the photo is skipped.
    EXPECT_TRUE(uploadTo(QStringLiteral("Other"))->statuses.contains(QStringLiteral("File [big.jpg] already exists")));
    // A list written before, under the folder as it was typed.
    const QByteArray former = "{\"alice@127.0.0.1:" + QByteArray::number(server.port())
                              + "/./MyAlbum/\": [\"big.jpg\"]}";
    ASSERT_TRUE(writeBytes(unfinished, former));
    const auto run = uploadTo(QStringLiteral("./MyAlbum/"));
    EXPECT_TRUE(run->console.contains(QStringLiteral("big.jpg was broken off by an earlier upload: sent again")));
    EXPECT_FALSE(readBytes(unfinished).contains("big.jpg"));
}

// A list of unfinished photos that cannot be read (damaged, not a list, too large) is never written
// over, so no other folder's names are lost, and it cannot vouch for any photo: each is sent again.
TEST(AlbumUploadFaults, AnUnreadableListOfUnfinishedPhotosIsLeftAsItIsAndEveryPhotoIsSentAgain)
{
    // A cut-off object, an array instead of an object, and one byte over 4 MiB of blanks.
    const QByteArray unreadable[] = {"{\"user@host/other\": [\"cut.jpg\"", "[\"big.jpg\"]",
                                     QByteArray(4 * 1024 * 1024 + 1, ' ')};
    for (const QByteArray &bytes : unreadable) {
        QTemporaryDir work;
        const QString unfinished = work.path() + QStringLiteral("/unfinished.json");
        ASSERT_TRUE(writeBytes(unfinished, bytes));
        FakeServer answers;
        answers.nlstReply.clear();
        answers.listing = "big.jpg\r\n";
        ScriptedServer server(fakeServer(answers));
        UploadSettings s = smallAlbum(work.path() + QStringLiteral("/"),
                                      QStringLiteral("127.0.0.1:%1").arg(server.port()));
        s.OverwritePhotos = false;
        s.UnfinishedFile = unfinished;
        const auto run = upload(s);
        EXPECT_EQ(run->report.outcome, Outcome::Finished) << bytes.left(20).constData();
        // The photo is listed, yet it is sent because the list cannot vouch for it.
        EXPECT_TRUE(run->console.contains(QStringLiteral("big.jpg was broken off by an earlier upload: sent again")));
        EXPECT_TRUE(run->console.contains(QStringLiteral("PUT big.jpg")));
        EXPECT_TRUE(run->console.contains(QStringLiteral("The list of unfinished photos could not be written: ")
                                          + unfinished + QStringLiteral(" cannot be read; it is left as it is")));
        // The unreadable file is left byte for byte as it was.
        EXPECT_EQ(readBytes(unfinished), bytes);
    }
}

// A server that takes a photo at a trickle holds the upload no longer than
// the pace allows (here 1 KB a second over one second), and what arrived goes.
TEST(AlbumUploadFaults, PhotoTakenAtATrickleIsBrokenOffWithAClearMessage)
{
    QTemporaryDir work;
    const QString home = work.path() + QStringLiteral("/home");
    QDir().mkpath(home);
    Pyftpdlib daemon(home, {}, {QStringLiteral("elradfmw"), 512});
    UploadSettings s = smallAlbum(work.path() + QStringLiteral("/out/"),
                                  QStringLiteral("127.0.0.1:%1").arg(daemon.port()), 16 * 1024 * 1024);
    // The pace is 1024 bytes per 1000 ms, matching the "1 KB a second for 1 second" in the
    // expected message.
    s.MinimumPace = {1024, 1000};
    const auto run = upload(s);
    EXPECT_EQ(run->report.outcome, Outcome::Stopped);
    EXPECT_EQ(run->failures, QStringList{QStringLiteral("Error uploading file big.jpg\r\nThe transfer moved less than "
                                                        "1 KB a second for 1 second; it was broken off")});
    // The part that did arrive is removed from the server.
    EXPECT_FALSE(QFile::exists(home + QStringLiteral("/MyAlbum/big.jpg")));
}

TEST(AlbumUploadFaults, LineBreakInTheUploadFolderIsNeverSent)
{
    ScriptedServer server(fakeServer({.nlstReply = QStringLiteral("450 No files found")}));
    QTemporaryDir work;
    UploadSettings s = smallAlbum(work.path() + QStringLiteral("/"), QStringLiteral("127.0.0.1:%1").arg(server.port()));
    // Sent as is, the CRLF would end the CWD line and turn "DELE index.htm" into a command of its
    // own.
    s.UploadDirectory = QStringLiteral("MyAlbum\r\nDELE index.htm");
    const auto run = upload(s);
    // The failure shows the line break escaped as \x0D\x0A and says why the folder was not sent.
    EXPECT_EQ(run->failures,
              QStringList{QStringLiteral("Change Directory failed:  MyAlbum\\x0D\\x0ADELE index.htm\r\n"
                                         "The Photo Album Directory contains a line break; it was not sent")});
    // The server received neither the embedded DELE nor any STOR.
    EXPECT_TRUE(server.received().filter(QStringLiteral("DELE")).isEmpty());
    EXPECT_TRUE(server.received().filter(QStringLiteral("STOR")).isEmpty());
}

// A NUL in a folder is named as what it is and where it is, and is written
// visibly, never raw into the box and error.log.
TEST(AlbumUploadFaults, NulInAFolderIsNamed)
{
    ScriptedServer server(fakeServer({.nlstReply = QStringLiteral("450 No files found")}));
    QTemporaryDir work;
    const QString nul = QStringLiteral("My") + QChar(0) + QStringLiteral("Album");
    // The NUL goes into the home folder on one pass and into the upload folder on the other; the
    // message names whichever field holds it.
    for (const bool home : {false, true}) {
        UploadSettings s = smallAlbum(work.path() + QStringLiteral("/"),
                                      QStringLiteral("127.0.0.1:%1").arg(server.port()));
        (home ? s.FTPHomeDirectory : s.UploadDirectory) = nul;
        const auto run = upload(s);
        EXPECT_EQ(run->failures,
                  QStringList{
                      QStringLiteral("Change Directory failed:  My\\x00Album\r\nThe %1 contains a NUL "
                                     "character; it was not sent")
                          .arg(home ? QStringLiteral("FTP home directory") : QStringLiteral("Photo Album Directory"))});
        EXPECT_EQ(run->report.outcome, Outcome::Incomplete);
    }
    // Neither pass stored anything.
    EXPECT_TRUE(server.received().filter(QStringLiteral("STOR")).isEmpty());
}

// A refusal before any password was sent is the server's: its reply leads.
TEST(AlbumUploadFaults, RefusalBeforeThePasswordLeadsWithTheServersReply)
{
    const QString tls = QStringLiteral("530 Non-anonymous sessions must use encryption.");
    const QString busy = QStringLiteral("421 Too many users, try again later");
    for (const QString &refusal : {busy, tls}) {
        // In the 421 case the greeting itself refuses and the session ends. In the other case the
        // server greets with 220, reads the first command, refuses it with 530, and then reads one
        // more command.
        ScriptedServer server([&](ScriptedSession &s) {
            if (refusal.startsWith(QLatin1String("421"))) {
                s.reply(refusal);
                return;
            }
            s.reply(QStringLiteral("220 ready"));
            s.command();
            s.reply(refusal);
            s.command();
        });
        QTemporaryDir work;
        const auto run = upload(
            smallAlbum(work.path() + QStringLiteral("/"), QStringLiteral("127.0.0.1:%1").arg(server.port())));
        EXPECT_EQ(run->report.outcome, Outcome::ConnectFailed);
        EXPECT_EQ(run->statuses.last(),
                  refusal + QStringLiteral("\nFailed to connect - the server refused before the password was sent"));
        // The refusal came before the password, so PASS was never sent.
        EXPECT_TRUE(server.received().filter(QStringLiteral("PASS")).isEmpty());
    }
    // A host the client will not read leads with why, too.
    QTemporaryDir work;
    // A bare IPv6 address followed by a port is ambiguous; the status says how to write it and
    // that nothing was sent.
    const auto bare = upload(smallAlbum(work.path() + QStringLiteral("/"), QStringLiteral("::1:2207")));
    EXPECT_EQ(bare->statuses.last(), QStringLiteral("\"::1:2207\" reads as an IPv6 address and a port; write the "
                                                    "address in brackets, as [::1]:2207\nFailed to connect - nothing "
                                                    "was sent"));
}

// With "Overwrite" unchecked only the very name to be stored, there whole
// (the same size), is skipped: not a name that differs in case, not a larger
// file.
TEST(AlbumUpload, OnlyTheVeryFileThereWholeIsSkipped)
{
    struct Case
    {
        const char *onServer;
        int extraBytes;
        bool skipped;
    };
    // The exact name at the same size is skipped. Names differing only in case, or a file one byte
    // longer or one byte shorter, are not, and the photo is sent.
    for (const Case &c : {Case{"big.jpg", 0, true}, Case{"BIG.JPG", 0, false}, Case{"Big.jpg", 0, false},
                          Case{"big.jpg", 1, false}, Case{"big.jpg", -1, false}}) {
        SCOPED_TRACE(std::string(c.onServer) + " " + std::to_string(c.extraBytes));
        QTemporaryDir work;
        const QString home = work.path() + QStringLiteral("/home");
        QDir().mkpath(home + QStringLiteral("/MyAlbum"));
        Pyftpdlib daemon(home);
        UploadSettings s = smallAlbum(work.path() + QStringLiteral("/out/"),
                                      QStringLiteral("127.0.0.1:%1").arg(daemon.port()));
        s.OverwritePhotos = false;
        const QByteArray photo = readBytes(work.path() + QStringLiteral("/out/big.jpg"));
        // A negative extraBytes chops one byte off; otherwise that many 'x' bytes are appended.
        const QByteArray there = c.extraBytes >= 0 ? photo + QByteArray(c.extraBytes, 'x') : photo.chopped(1);
        ASSERT_TRUE(writeBytes(home + QStringLiteral("/MyAlbum/") + QLatin1String(c.onServer), there));
        const auto run = upload(s);
        EXPECT_EQ(run->report.outcome, Outcome::Finished);
        EXPECT_EQ(run->statuses.contains(QStringLiteral("File [big.jpg] already exists")), c.skipped);
        EXPECT_EQ(run->console.contains(QStringLiteral("PUT big.jpg")), !c.skipped);
        // A skipped photo leaves the server copy untouched; otherwise the local photo replaces it.
        EXPECT_EQ(readBytes(home + QStringLiteral("/MyAlbum/big.jpg")), c.skipped ? there : photo);
    }
}

// A cancel whose part the server will not delete says so, and why: in the
// report the window shows, the console and error.log.
TEST(AlbumUploadFaults, PartACancelLeftIsSaid)
{
    // Atomic because the server thread reads it inside its callback while the test thread sets it.
    std::atomic<UploadJob *> running = nullptr;
    ScriptedServer server([&](ScriptedSession &s) {
        GreetAndLogin(s);
        for (QString line = s.command(); !line.isEmpty(); line = s.command()) {
            if (line == QLatin1String("PWD")) {
                s.reply(QStringLiteral("257 \"/\" is the current directory"));
            } else if (line == QLatin1String("EPSV")) {
                s.reply(s.openPassivePort());
            } else if (line.startsWith(QLatin1String("NLST"))) {
                s.reply(QStringLiteral("450 No files found"));
            } else if (line == QLatin1String("STOR big.jpg")) {
                s.reply(QStringLiteral("150 send it"));
                // The callback handed to this call cancels the running job from the server's
                // thread; the store is then answered 426.
                s.receiveDataEndsInReset(
                    256 * 1024, [&] { running.load()->cancel(); }, 300);
                s.reply(QStringLiteral("426 Connection closed; transfer aborted"));
            } else if (line.startsWith(QLatin1String("STOR"))) {
                s.reply(QStringLiteral("150 send it"));
                s.receiveData();
                s.reply(QStringLiteral("226 stored"));
            } else if (line == QLatin1String("ABOR")) {
                s.reply(QStringLiteral("226 ABOR successful"));
            } else if (line.startsWith(QLatin1String("DELE"))) {
                // Every DELE is refused, so the part that arrived cannot be removed and the reason
                // has to say so.
                s.reply(QStringLiteral("550 big.jpg: Permission denied"));
            } else {
                s.reply(QStringLiteral("250 ok"));
            }
        }
    });
    QTemporaryDir work;
    UploadJob job(smallAlbum(work.path() + QStringLiteral("/"), QStringLiteral("127.0.0.1:%1").arg(server.port()),
                             8 * 1024 * 1024));
    // Set before run() so the callback finds the job.
    running = &job;
    UploadRun run;
    collect(job, run);
    run.report = job.run();
    const QString left = QStringLiteral("big.jpg: Transfer aborted; the part of big.jpg that arrived may still be on "
                                        "the server (DELE was refused: 550 big.jpg: Permission denied)");
    EXPECT_EQ(run.report.outcome, Outcome::Cancelled);
    // The reason names the photo, the abort and the refused DELE with the server's own reply.
    EXPECT_EQ(run.report.Reason, left);
    // The log carries the same reason behind "Upload cancelled; ", while the failure box stays
    // empty.
    EXPECT_TRUE(run.logged.contains(QStringLiteral("Upload cancelled; ") + left))
        << run.logged.join('\n').toStdString();
    EXPECT_TRUE(run.failures.isEmpty());
}

TEST(AlbumUploadFaults, CancelInTheMiddleOfA20MegabytePhoto)
{
    QTemporaryDir work;
    const QString home = work.path() + QStringLiteral("/home");
    QDir().mkpath(home);
    Pyftpdlib daemon(home, {}, {QStringLiteral("elradfmw"), 2 * 1024 * 1024});
    UploadSettings s = smallAlbum(work.path() + QStringLiteral("/out/"),
                                  QStringLiteral("127.0.0.1:%1").arg(daemon.port()), 20 * 1024 * 1024);
    UploadRun run;
    UploadJob job(s);
    collect(job, run);
    // The job runs on a worker thread so the test thread can watch the server's folder and cancel
    // mid-transfer.
    std::thread worker([&] { run.report = job.run(); });
    // In the middle of the photo: a part of it is on the server.
    while (!run.consoleHas(QStringLiteral("DISCONNECT"))
           && QFileInfo(home + QStringLiteral("/MyAlbum/big.jpg")).size() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Cancels from the test thread while the job is still running on the worker.
    job.cancel();
    worker.join();
    EXPECT_EQ(run.report.outcome, Outcome::Cancelled);
    EXPECT_TRUE(run.failures.isEmpty()) << run.failures.join('\n').toStdString();
    // Even a cancelled upload disconnects last.
    EXPECT_EQ(run.console.last(), QStringLiteral("DISCONNECT"));
    EXPECT_NE(run.statuses.last(), QStringLiteral("FTP finished."));
    // The part of the photo that arrived is gone, so an upload that skips
    // the photos already there sends it whole.
    EXPECT_FALSE(QFile::exists(home + QStringLiteral("/MyAlbum/big.jpg")));
    // Overwrite is off, so a leftover part would have been taken as the photo; the second upload
    // must send all 20 MiB.
    s.OverwritePhotos = false;
    const auto again = upload(s);
    EXPECT_EQ(again->report.outcome, Outcome::Finished);
    EXPECT_EQ(QFileInfo(home + QStringLiteral("/MyAlbum/big.jpg")).size(), 20 * 1024 * 1024);
}

} // namespace
