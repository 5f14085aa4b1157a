// Uploads a generated album of real-size photos to a proftpd on a loopback
// port and prints our time beside the peers' on the same files in the same
// run: lftp's "mirror -R" and one "curl -T" of every file, each into its own
// remote folder. Each upload runs twice and the better time counts.
//
//   upload_bench [photo count = 36] [width = 3000] [height = 2000]

#include "album/document/photolist.h"
#include "album/document/programvalues.h"
#include "album/generate/generatejob.h"
#include "album/generate/indexthumbnails.h"
#include "album/generate/photorenderhook.h"
#include "album/publish/uploadjob.h"
#include "album/publish/uploadsettings.h"
#include "album/render/photorenderer.h"
#include "ftpservers.h"

#include "bench/benchalbum.h"
#include "bench/benchphotos.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

using namespace document;
using namespace generate;

namespace {

// The better of two runs, in ms; negative when a run failed.
double best(const std::function<bool()> &upload)
{
    // Starts negative, so the first successful run's time is taken as it is and the second run can
    // only lower it.
    double result = -1;
    for (int k = 0; k < 2; ++k) {
        QElapsedTimer timer;
        timer.start();
        // One failed run drops any earlier time: the whole result becomes -1, which print reports
        // as failed.
        if (!upload())
            return -1;
        // Nanoseconds over 1e6 give milliseconds with a fraction, e.g. 1234567 ns is 1.23 ms.
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        result = result < 0 ? ms : std::min(result, ms);
    }
    return result;
}

// The ratio divides by our time, so a value above 1 means the peer took longer than UploadJob;
// main returns before calling this when our time is negative.
void print(const char *who, double ms, double ours)
{
    if (ms < 0)
        std::printf("  %-34s  failed or not installed\n", who);
    else
        std::printf("  %-34s %9.1f ms  (%.2fx ours)\n", who, ms, ms / ours);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // std::atoi gives 0 for text that is not a number, and none of the three values is checked.
    const int count = argc > 1 ? std::atoi(argv[1]) : 36;
    const int width = argc > 2 ? std::atoi(argv[2]) : 3000;
    const int height = argc > 3 ? std::atoi(argv[3]) : 2000;
    // Everything made below lives in this temporary folder, which is removed when main returns.
    QTemporaryDir dir;
    const QString photos = dir.path() + QStringLiteral("/photos/");
    const QString out = dir.path() + QStringLiteral("/out/");
    const QString home = dir.path() + QStringLiteral("/home");
    for (const QString &folder : {photos, out, home, dir.path() + QStringLiteral("/NAVBUTS")})
        QDir().mkpath(folder);
    // Without photos there is nothing to generate or upload.
    const QStringList made = MakeBenchPhotos(photos, count, width, height);
    if (made.isEmpty())
        return 1;
    ProgramValues values = BenchAlbumValues(dir.path() + QStringLiteral("/"), out);
    PhotoList list;
    // Each photo is listed under its file name, with a record made from its full path.
    for (const QString &name : made) {
        list.append(QFileInfo(name).fileName(), PhotoList::makeRecord(name));
    }
    // Each navigation image setting is pointed at a gif in NAVBUTS, which convert then draws as a
    // plain gray 24 x 24 picture.
    for (auto [path, name] : {std::pair{&values.generated.NavHomeImage, "home"},
                              {&values.generated.NavFirstImage, "first"},
                              {&values.generated.NavPrevImage, "prev"},
                              {&values.generated.NavNextImage, "next"},
                              {&values.generated.NavLastImage, "last"},
                              {&values.generated.SpeakerImage, "speaker"}}) {
        *path = dir.path() + QStringLiteral("/NAVBUTS/%1.gif").arg(QLatin1String(name));
        RunProgram(QStandardPaths::findExecutable(QStringLiteral("convert")),
                   {QStringLiteral("-size"), QStringLiteral("24x24"), QStringLiteral("xc:gray"), *path});
    }
    GenerateSettings settings;
    settings.AlbumTitle = QStringLiteral("Benchmark");
    render::RenderSettings renderSettings;
    renderSettings.ProgramFolder = values.files.ProgramFolder;
    renderSettings.OutputFolder = out;
    IndexThumbnails pictures;
    GenerateJob generator(values.files, values.machine, values.mirrors, values.generated, values.state, list, pictures);
    GenerateHooks hooks;
    // The render hook writes the album's photos with renderSettings, whose output folder is out,
    // the folder uploaded below.
    hooks.renderPhoto = RenderPhotoHook(list, renderSettings);
    generator.setHooks(hooks);
    std::printf("Generating ...\n");
    std::fflush(stdout);
    // Only the Failed outcome stops the bench; any other outcome goes on to the upload.
    if (generator.generate(settings).outcome == GenerateJob::Outcome::Failed) {
        std::fprintf(stderr, "generation failed\n");
        return 1;
    }
    qint64 bytes = 0;
    QStringList files;
    // Without the Subdirectories flag only files directly in out are counted; bytes is their total
    // size, printed in MB of 1e6 bytes.
    for (QDirIterator it(out, QDir::Files); it.hasNext();) {
        files << it.next();
        bytes += it.fileInfo().size();
    }

    ftptest::Proftpd daemon(dir.path(), home);
    const ftptest::Account account;
    const QString host = QStringLiteral("127.0.0.1:%1").arg(daemon.port());
    const QString url = QStringLiteral("ftp://127.0.0.1:%1/").arg(daemon.port());
    const QString login = account.user + QLatin1Char(':') + account.password;

    // Settings come from the album as the program would make them, then the server fields are
    // replaced so the upload goes to the local daemon, into the remote folder ours.
    publish::UploadSettings upload = publish::UploadSettingsFor(values.upload, values.generated, values.mirrors,
                                                                settings, list, generator.framePageFile());
    upload.FTPHost = host;
    upload.FTPUser = account.user;
    upload.FTPPassword = account.password;
    upload.FTPHomeDirectory = QStringLiteral("/");
    upload.UploadDirectory = QStringLiteral("ours");
    // A new UploadJob for every run, and only the Finished outcome counts as success.
    const double ours = best([&] {
        publish::UploadJob job(upload);
        return job.run().outcome == publish::UploadReport::Outcome::Finished;
    });

    const QString lftp = QStandardPaths::findExecutable(QStringLiteral("lftp"));
    // mirror -R sends the local out folder to the remote folder lftp; --overwrite lets the second
    // run replace the first run's files, and TLS is turned off for the loopback daemon.
    const double mirror = lftp.isEmpty() ? -1 : best([&] {
        return RunProgram(lftp, {QStringLiteral("-c"), QStringLiteral("set ftp:ssl-allow no; set ftp:passive-mode on; "
                                                                      "open -u %1,%2 %3; mirror -R --overwrite %4 lftp")
                                                           .arg(account.user, account.password, url, out)});
    });
    const QString curlProgram = QStandardPaths::findExecutable(QStringLiteral("curl"));
    // curl's {a,b,c} list uploads every file in one command into curl/, which --ftp-create-dirs
    // makes when missing.
    const double curl = curlProgram.isEmpty() ? -1 : best([&] {
        return RunProgram(curlProgram,
                          {QStringLiteral("-s"), QStringLiteral("--ftp-create-dirs"), QStringLiteral("-u"), login,
                           QStringLiteral("-T"), QLatin1Char('{') + files.join(QLatin1Char(',')) + QLatin1Char('}'),
                           url + QStringLiteral("curl/")});
    });

    std::printf("%d photos of %d x %d: %lld files, %.1f MB, to proftpd on loopback (passive)\n", count, width, height,
                static_cast<long long>(files.size()), double(bytes) / 1e6);
    // Without our own time no peer ratio can be computed, so the bench ends as failed.
    if (ours < 0) {
        std::printf("  our upload failed\n");
        return 1;
    }
    std::printf("  %-34s %9.1f ms\n", "ours (UploadJob)", ours);
    print("lftp mirror -R", mirror, ours);
    print("curl -T {every file}", curl, ours);
    return 0;
}
