// A whole generation of an album of real photos with the usual web settings (fit into 640 x 480
// with Lanczos3, quality 90, 80-pixel thumbnails), beside three peers over the same photos on all
// cores: djpeg (a plain decode: the floor), vipsthumbnail and ImageMagick. Each is a process of
// its own, run in turns (ours, djpeg, vips, ImageMagick, then starting one further along), so that
// a load that comes and goes falls on all alike; the report gives each one's median wall time,
// the median of ours / peer taken round by round, and the peak resident memory of our generation
// (the largest of its runs). Then the peak of a generation whose photos are only turned (whole
// size), and our run's breakdown.
//
//   generate_bench [--runs N] [folder of JPEG photos]    the comparison (5 rounds by default)
//   generate_bench --ours [--turned] folder              one generation, with its breakdown
//   generate_bench --peer djpeg|djpeg-largest|vips|magick folder
//                                                        one peer over the folder on all cores
//   generate_bench --replay folder                       one generation's schedule, replayed
//   generate_bench --quality folder                      each rendered photo's PSNR and time
//
// The floors are djpeg of every photo, whole, on all cores: in name order, and the stricter one that
// starts the largest file first. Each photo's quality is its PSNR against ImageMagick's
// "-filter Lanczos -resize" of the whole decode, for the photo as the album renders it now and as
// the route of a whole decode followed by Lanczos3 renders it.
//
// BENCH_WORKERS=N in the environment makes our generation make N photos at once.
//
// Without a folder, 24 photos of 4000 x 3000 are made with ImageMagick. The output goes to a
// temporary folder beside the system's others (on a disk, so the writes' syncs count).

#include "album/document/photolist.h"
#include "album/document/programvalues.h"
#include "album/generate/generatejob.h"
#include "album/generate/indexthumbnails.h"
#include "album/generate/photorenderhook.h"
#include "album/generate/renderpass.h"
#include "album/generate/renderqueue.h"
#include "album/render/decodescale.h"
#include "album/render/photorenderer.h"
#include "album/render/resample.h"
#include "album/render/resamplestream.h"
#include "platform/core/memory.h"
#include "platform/picture/jpegcodec.h"

#include "bench/benchalbum.h"
#include "bench/benchphotos.h"
#include "bench/benchquality.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

extern char **environ;

using namespace document;
using namespace generate;
using namespace render;

namespace {

// The real thumbnail steps, timed.
class TimedThumbnails final : public IndexPictures
{
public:
    QSize templateSize(const QString &path) override { return m_real.templateSize(path); }
    // On the pool, as part of the render pass.
    QByteArray makeAhead(const PageContext &c, int i, const render::ThumbnailSource &source) override
    {
        return m_real.makeAhead(c, i, source);
    }
    bool beginPage(PageContext &c) override
    {
        return timed([&] { return m_real.beginPage(c); });
    }
    bool decode(PageContext &c, int i, QString *reason) override
    {
        return timed([&] { return m_real.decode(c, i, reason); });
    }
    QSize decodedSize() const override { return m_real.decodedSize(); }
    bool thumbnail(PageContext &c, int i, int x, int y, QRect *area, QString *reason) override
    {
        return timed([&] { return m_real.thumbnail(c, i, x, y, area, reason); });
    }
    bool saveComposite(PageContext &c, const QString &path, QString *reason) override
    {
        return timed([&] { return m_real.saveComposite(c, path, reason); });
    }
    qint64 nanoseconds = 0;

private:
    template <typename Step>
    bool timed(Step step)
    {
        QElapsedTimer timer;
        timer.start();
        const bool ok = step();
        nanoseconds += timer.nsecsElapsed();
        return ok;
    }
    IndexThumbnails m_real;
};

double ms(qint64 ns)
{
    return double(ns) / 1e6;
}

// The lines a generation prints for the comparison to read: when the last photo started, the last
// render ended and the album was done (ms); the cores busy in each 100 ms.
constexpr const char *TailLine = "tail:";
constexpr const char *CoresLine = "cores:";
// Each photo: album position, the CPU time of its render (ms), its memory need. Then the time from
// the last render's end to the album's (ms). The reader reckons each photo's work itself, outside
// the timed run.
constexpr const char *PhotoLine = "photo:";
constexpr const char *AfterLine = "after:";

qint64 threadNanoseconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

qint64 earlierWork(const QString &photo)
{
    const QSize size = picture::readJpegSize(photo);
    return qint64(size.width()) * size.height() * (picture::readJpegScanBufferBytes(photo) > 0 ? 3 : 1);
}

double processSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// How many cores the process keeps busy, on average in each 100 ms from its making to stop().
class CoresBusy
{
public:
    CoresBusy()
        : m_thread([this] {
              std::unique_lock lock(m_lock);
              double cpu = processSeconds();
              auto wall = std::chrono::steady_clock::now();
              while (!m_stop) {
                  m_changed.wait_until(lock, wall + std::chrono::milliseconds(100), [this] { return m_stop; });
                  const double cpuNow = processSeconds();
                  const auto wallNow = std::chrono::steady_clock::now();
                  const double span = std::chrono::duration<double>(wallNow - wall).count();
                  if (span > 0.01) // a last sample cut short says little
                      m_busy.push_back((cpuNow - cpu) / span);
                  cpu = cpuNow;
                  wall = wallNow;
              }
          })
    {
    }
    std::vector<double> stop()
    {
        {
            std::lock_guard lock(m_lock);
            m_stop = true;
        }
        m_changed.notify_all();
        m_thread.join();
        return m_busy;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_stop = false;
    std::vector<double> m_busy;
    std::thread m_thread;
};

double cpuSeconds(const rusage &usage)
{
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

QStringList jpegsIn(const QString &folder)
{
    QStringList photos;
    const QDir dir(folder);
    for (const QString &f : dir.entryList(
             {QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"), QStringLiteral("*.JPG"), QStringLiteral("*.JPEG")},
             QDir::Files, QDir::Name))
        photos << dir.absoluteFilePath(f);
    return photos;
}

// One whole generation of photos into out with the usual web settings, or with every photo only
// turned a quarter (no resizing: the route that decodes and encodes whole-size pictures). Prints
// its breakdown.
bool generateAlbum(const QStringList &photos, const QString &programFolder, const QString &out, bool turnedOnly)
{
    ProgramValues values = BenchAlbumValues(programFolder, out);
    PhotoList list;
    for (const QString &name : photos) {
        auto record = PhotoList::makeRecord(name);
        record->Caption = QStringLiteral("Photo %1").arg(list.count() + 1);
        if (turnedOnly)
            record->Rotation = 1 + list.count() % 3;
        list.append(QFileInfo(name).fileName(), std::move(record));
    }
    GenerateSettings settings;
    settings.AlbumTitle = QStringLiteral("Benchmark");

    RenderSettings renderSettings;
    renderSettings.ProgramFolder = programFolder;
    renderSettings.OutputFolder = out;
    renderSettings.RemoteResize = turnedOnly ? 0 : 1;
    renderSettings.RemotePhotoWidth = 640;
    renderSettings.RemotePhotoHeight = 480;
    renderSettings.Resample = true;
    renderSettings.CompressionRatio = 90;

    TimedThumbnails pictures;
    GenerateJob generator(values.files, values.machine, values.mirrors, values.generated, values.state, list, pictures);
    QElapsedTimer clock;
    qint64 render = 0;
    GenerateHooks hooks;
    hooks.progress = [&](int, const QString &label) {
        if (label == QLatin1String("Generating Photo Album"))
            render = clock.nsecsElapsed();
    };
    // When each photo's render starts and ends: the last start shows whether the costliest photo
    // ran last, alone.
    std::vector<std::atomic<qint64>> starts(size_t(list.count())), ends(size_t(list.count()));
    std::vector<std::atomic<qint64>> cpu(size_t(list.count())), needs(size_t(list.count()));
    hooks.renderPhoto = [&, real = RenderPhotoHook(list, renderSettings)](
                            int i, render::OutputFiles &output, const MayReplaceFunction &mayReplace,
                            const ReportFunction &report, ThumbnailSource *thumbnail) {
        starts[size_t(i)] = clock.nsecsElapsed();
        const qint64 cpuBefore = threadNanoseconds();
        const QString failure = real(i, output, mayReplace, report, thumbnail);
        cpu[size_t(i)] = threadNanoseconds() - cpuBefore;
        ends[size_t(i)] = clock.nsecsElapsed();
        return failure;
    };
    // The need the queue reckoned at the start, not what a photo gave back once its scans were read.
    hooks.memoryNeed = [&, real = RenderMemoryHook(list, renderSettings)](int i, QSize size, qint64 decoderBytes) {
        const qint64 need = real(i, size, decoderBytes);
        qint64 unset = 0;
        needs[size_t(i)].compare_exchange_strong(unset, need);
        return need;
    };
    generator.setHooks(hooks);
    if (qEnvironmentVariableIsSet("BENCH_WORKERS"))
        generator.setWorkers(qEnvironmentVariableIntValue("BENCH_WORKERS"));

    CoresBusy busy;
    clock.start();
    const GenerateReport report = generator.generate(settings);
    const qint64 total = clock.nsecsElapsed();
    const std::vector<double> cores = busy.stop();
    for (const GenerateMessage &message : report.messages)
        std::fprintf(stderr, "%s\n", qPrintable(message.text));
    qint64 firstStart = total, lastStart = 0, lastEnd = 0;
    for (size_t i = 0; i < starts.size(); ++i) {
        firstStart = std::min<qint64>(firstStart, starts[i]);
        lastStart = std::max<qint64>(lastStart, starts[i]);
        lastEnd = std::max<qint64>(lastEnd, ends[i]);
    }
    std::printf("    render-and-copy pass                       %9.1f ms\n", ms(render));
    std::printf("    thumbnails                                 %9.1f ms\n", ms(pictures.nanoseconds));
    std::printf("    pages and the closing sync                 %9.1f ms\n", ms(total - render - pictures.nanoseconds));
    std::printf("    the first photo started at %.0f ms, the last at %.0f ms; the last render ended at %.0f ms, "
                "the album at %.0f ms\n",
                ms(firstStart), ms(lastStart), ms(lastEnd), ms(total));
    std::printf("%s %.1f %.1f %.1f\n", TailLine, ms(lastStart), ms(lastEnd), ms(total));
    for (int i = 0; i < list.count(); ++i)
        std::printf("%s %d %.3f %lld\n", PhotoLine, i, ms(cpu[size_t(i)]), qlonglong(needs[size_t(i)]));
    std::printf("%s %.1f\n", AfterLine, ms(total - lastEnd));
    std::printf("    cores busy, each 100 ms:");
    for (double c : cores)
        std::printf(" %.1f", c);
    std::printf("\n%s", CoresLine);
    for (double c : cores)
        std::printf(" %.2f", c);
    std::printf("\n");
    return report.outcome == GenerateJob::Outcome::Finished;
}

// How a child is started: waited for, or left to run on in a session of its own (so that whatever
// ends this run's process group leaves it to finish), its error output going nowhere.
enum class Child { Waited, Detached };

// Starts program with arguments as a child of its own, its standard output into output (or
// nowhere); its process id, or -1 when it could not be started.
pid_t spawnProgram(const QString &program, const QStringList &arguments, const QString &output = {},
                   Child child = Child::Waited)
{
    std::vector<QByteArray> storage{QFile::encodeName(program)};
    for (const QString &a : arguments)
        storage.push_back(QFile::encodeName(a));
    std::vector<char *> argv;
    for (QByteArray &a : storage)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray out = QFile::encodeName(output.isEmpty() ? QStringLiteral("/dev/null") : output);
    posix_spawn_file_actions_addopen(&actions, 1, out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (child == Child::Detached) {
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    }
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
}

// Deletes folder by a process of its own, at the lowest priority, which this one does not wait
// for: deleting the album a timed run made is not making it (on ext4 it takes 10 - 15 ms for an
// album of 30 photos). False when that process could not be started.
bool removeLater(const QString &folder)
{
    const QString nice = QStandardPaths::findExecutable(QStringLiteral("nice"));
    return !nice.isEmpty()
           && spawnProgram(
                  nice,
                  {QStringLiteral("-n19"), QStringLiteral("rm"), QStringLiteral("-rf"), QStringLiteral("--"), folder},
                  {}, Child::Detached)
                  >= 0;
}

int ours(const QStringList &photos, bool turnedOnly)
{
    QTemporaryDir dir;
    const QString out = dir.path() + QStringLiteral("/out/");
    QDir().mkpath(out);
    const int code = generateAlbum(photos, dir.path() + QStringLiteral("/"), out, turnedOnly) ? 0 : 1;
    dir.setAutoRemove(!removeLater(dir.path()));
    return code;
}

// Runs program once per photo, as many at once as the machine has cores, starting the next as soon
// as any one ends; 0, or 1 when the program is missing or a run fails. Standard output goes nowhere.
int runOnAllCores(const QString &name, const QStringList &photos,
                  const std::function<QStringList(const QString &photo, int i)> &arguments)
{
    const QString program = QStandardPaths::findExecutable(name);
    if (program.isEmpty())
        return 1;
    const int cores = std::max(1, QThread::idealThreadCount());
    int running = 0;
    bool failed = false;
    // Waits for whichever child ends first: these are the only children of a peer's process.
    auto reapOne = [&] {
        int status = 0;
        pid_t pid;
        while ((pid = ::wait(&status)) < 0 && errno == EINTR) {
        }
        if (pid < 0) {
            failed = true;
            running = 0;
            return;
        }
        --running;
        failed |= !WIFEXITED(status) || WEXITSTATUS(status) != 0;
    };
    for (int i = 0; i < photos.size(); ++i) {
        while (running >= cores)
            reapOne();
        if (spawnProgram(program, arguments(photos[i], i)) < 0)
            failed = true;
        else
            ++running;
    }
    while (running > 0)
        reapOne();
    return failed ? 1 : 0;
}

// The photos, the largest file first (name order among equals).
QStringList largestFirst(QStringList photos)
{
    std::stable_sort(photos.begin(), photos.end(),
                     [](const QString &a, const QString &b) { return QFileInfo(a).size() > QFileInfo(b).size(); });
    return photos;
}

int peer(const QString &which, const QStringList &photos)
{
    QTemporaryDir dir;
    const QString out = dir.path() + QStringLiteral("/");
    const auto djpeg = [](const QString &photo, int) {
        return QStringList{QStringLiteral("-outfile"), QProcess::nullDevice(), photo};
    };
    if (which == QLatin1String("djpeg"))
        return runOnAllCores(QStringLiteral("djpeg"), photos, djpeg);
    if (which == QLatin1String("djpeg-largest"))
        return runOnAllCores(QStringLiteral("djpeg"), largestFirst(photos), djpeg);
    if (which == QLatin1String("vips"))
        return runOnAllCores(QStringLiteral("vipsthumbnail"), photos, [&](const QString &photo, int i) {
            return QStringList{photo, QStringLiteral("-s"), QStringLiteral("640x480"), QStringLiteral("-o"),
                               out + QStringLiteral("vips%1.jpg[Q=90]").arg(i)};
        });
    if (which == QLatin1String("magick"))
        return runOnAllCores(QStringLiteral("convert"), photos, [&](const QString &photo, int i) {
            return QStringList{photo,
                               QStringLiteral("-filter"),
                               QStringLiteral("Lanczos"),
                               QStringLiteral("-resize"),
                               QStringLiteral("640x480"),
                               QStringLiteral("-quality"),
                               QStringLiteral("90"),
                               out + QStringLiteral("magick%1.jpg").arg(i)};
        });
    std::fprintf(stderr, "No peer %s.\n", qPrintable(which));
    return 2;
}

// One finished child process: its wall time, processor time and peak resident memory.
struct Run
{
    double wall = 0; // seconds
    double cpu = 0;  // seconds, all its threads and children
    double peakMiB = 0;
    bool ok = false;
};

// Runs this program with arguments as a child of its own, its standard output into output (or
// nowhere), and measures it as the kernel accounted it.
Run runProgram(const QString &program, const QStringList &arguments, const QString &output = {})
{
    Run run;
    timespec start{}, end{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    const pid_t pid = spawnProgram(program, arguments, output);
    if (pid < 0)
        return run;
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    clock_gettime(CLOCK_MONOTONIC, &end);
    run.wall = double(end.tv_sec - start.tv_sec) + double(end.tv_nsec - start.tv_nsec) / 1e9;
    run.cpu = cpuSeconds(usage);
    run.peakMiB = double(usage.ru_maxrss) / 1024.0;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

Run runChild(const QStringList &arguments, const QString &output = {})
{
    return runProgram(QCoreApplication::applicationFilePath(), arguments, output);
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2);
}

// What one of our generations printed about its schedule.
struct Schedule
{
    double lastStart = 0, lastEnd = 0, total = 0; // ms
    std::vector<double> busy;                     // cores, each 100 ms
    std::vector<RenderQueue::Photo> photos;       // work as the queue reckons it
    std::vector<qint64> earlierWork;              // as it reckoned it before
    std::vector<double> cpu;                      // each photo's, ms
    double after = 0;                             // ms from the last render's end to the album's
    double meanBusy(double fromMs, double toMs) const
    {
        double sum = 0;
        int n = 0;
        for (size_t i = size_t(fromMs / 100); i < busy.size() && double(i) * 100 < toMs; ++i, ++n)
            sum += busy[i];
        return n ? sum / n : 0;
    }
};

// The schedule of a generation of photos from what it printed into output, with each photo's work as
// the queue reckons it and as it reckoned it before (a progressive photo three times its pixels).
Schedule readSchedule(const QString &output, const QStringList &photos)
{
    Schedule s;
    QFile file(output);
    if (!file.open(QIODevice::ReadOnly))
        return s;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QList<QByteArray> words = line.simplified().split(' ');
        if (words.value(0) == TailLine && words.size() == 4) {
            s.lastStart = words[1].toDouble();
            s.lastEnd = words[2].toDouble();
            s.total = words[3].toDouble();
        } else if (words.value(0) == PhotoLine && words.size() == 4) {
            const int index = words[1].toInt();
            if (index < 0 || index >= photos.size())
                continue;
            s.photos.push_back({index, words[3].toLongLong(), -1, PhotoWork(photos[index])});
            s.cpu.push_back(words[2].toDouble());
            s.earlierWork.push_back(earlierWork(photos[index]));
        } else if (words.value(0) == AfterLine && words.size() == 2) {
            s.after = words[1].toDouble();
        } else if (words.value(0) == CoresLine) {
            for (qsizetype i = 1; i < words.size(); ++i)
                s.busy.push_back(words[i].toDouble());
        }
    }
    return s;
}

// When the last of photos is done on workers cores of an idle machine, each taking its given time
// (ms, by album position): in the render queue's order and memory budget, or else one after the
// other in album order as the floor's processes start.
struct Replayed
{
    double end = 0;       // ms
    double earlyBusy = 0; // cores busy in the first 400 ms, on average
};

Replayed replay(std::vector<RenderQueue::Photo> photos, const std::vector<double> &ms, int workers, bool queued,
                qint64 budget = RenderQueue::DefaultBudget)
{
    if (queued)
        RenderQueue::costliestFirst(photos);
    struct Running
    {
        double end;
        int index;
        qint64 bytes;
    };
    std::vector<Running> running;
    std::vector<char> done(photos.size() + 1, 0);
    double now = 0, early = 0;
    qint64 bytes = 0;
    while (!photos.empty() || !running.empty()) {
        while (int(running.size()) < workers && !photos.empty()) {
            const int k = queued ? RenderQueue::pick(photos, done, int(running.size()), bytes, budget) : 0;
            if (k < 0)
                break;
            const RenderQueue::Photo p = photos[size_t(k)];
            photos.erase(photos.begin() + k);
            running.push_back({now + ms[size_t(p.index)], p.index, p.bytes});
            bytes += p.bytes;
        }
        const auto first = std::min_element(running.begin(), running.end(),
                                            [](const Running &a, const Running &b) { return a.end < b.end; });
        early += double(running.size()) * std::max(0.0, std::min(first->end, 400.0) - now);
        now = first->end;
        done[size_t(first->index)] = 1;
        bytes -= first->bytes;
        running.erase(first);
    }
    return {now, early / 400};
}

// Each photo's djpeg alone, its CPU time in ms.
std::vector<double> djpegTimes(const QStringList &photos)
{
    const QString djpeg = QStandardPaths::findExecutable(QStringLiteral("djpeg"));
    std::vector<double> times;
    for (const QString &photo : photos)
        times.push_back(runProgram(djpeg, {QStringLiteral("-outfile"), QProcess::nullDevice(), photo}).cpu * 1e3);
    return times;
}

// The schedule of the generation that printed output, replayed on an idle machine: each photo
// takes the CPU time it took there (djpeg's, alone, for the floor), placed as the render queue
// places it, or as the floor starts them.
void printReplay(const QString &output, const QStringList &photos)
{
    const Schedule s = readSchedule(output, photos);
    if (s.photos.size() == size_t(photos.size())) {
        const int cores = std::max(1, QThread::idealThreadCount());
        const std::vector<double> floorTimes = djpegTimes(photos);
        std::vector<RenderQueue::Photo> earlier = s.photos;
        for (size_t i = 0; i < earlier.size(); ++i)
            earlier[i].work = s.earlierWork[i];
        // The floor starts the largest file first.
        std::vector<RenderQueue::Photo> inOrder = s.photos;
        std::stable_sort(inOrder.begin(), inOrder.end(), [&](const auto &a, const auto &b) {
            return QFileInfo(photos[a.index]).size() > QFileInfo(photos[b.index]).size();
        });
        const Replayed queue = replay(s.photos, s.cpu, cores, true), earlierQueue = replay(earlier, s.cpu, cores, true);
        const Replayed floorRun = replay(inOrder, floorTimes, cores, false);
        const double ours = queue.end + s.after, before = earlierQueue.end + s.after, floor = floorRun.end;
        double sumOurs = 0, sumFloor = 0, longest = 0;
        for (size_t i = 0; i < s.cpu.size(); ++i) {
            sumOurs += s.cpu[i];
            sumFloor += floorTimes[i];
            longest = std::max(longest, s.cpu[i]);
        }
        std::printf("replayed on %d idle cores from each photo's CPU time (ours %.0f ms in all, the longest %.0f; "
                    "djpeg's %.0f):\n",
                    cores, sumOurs, longest, sumFloor);
        std::printf("  ours, the queue as it is       %6.0f ms (%.0f of them after the renders)  / floor %.2f;"
                    " %.1f cores busy in the first 400 ms\n",
                    ours, s.after, ours / floor, queue.earlyBusy);
        std::printf("  ours, the order before         %6.0f ms  / floor %.2f; %.1f cores busy in the first 400 ms\n",
                    before, before / floor, earlierQueue.earlyBusy);
        // What the memory budget costs: the same queue with no budget at all.
        const Replayed unbounded = replay(s.photos, s.cpu, cores, true, std::numeric_limits<qint64>::max() / 4);
        std::printf("  ours, with no memory budget    %6.0f ms  / floor %.2f; %.1f cores busy in the first 400 ms\n",
                    unbounded.end + s.after, (unbounded.end + s.after) / floor, unbounded.earlyBusy);
        std::printf("  djpeg, largest first (floor)   %6.0f ms\n", floor);
    }
}

// The bench's render settings: fit into 640 x 480 with Lanczos3, quality 90.
RenderSettings webSettings(const QString &out)
{
    RenderSettings s;
    s.ProgramFolder = out;
    s.OutputFolder = out;
    s.RemoteResize = 1;
    s.RemotePhotoWidth = 640;
    s.RemotePhotoHeight = 480;
    s.Resample = true;
    s.CompressionRatio = 90;
    return s;
}

// Each photo rendered as the album renders it now, and by the route of a whole decode followed by
// Lanczos3, each on one core: the time, the decode's scale and the PSNR of both against
// ImageMagick's reduction. True when no photo is more than 0.5 dB below the whole-decode route.
bool printQuality(const QStringList &photos)
{
    QTemporaryDir dir;
    const QString out = dir.path() + QStringLiteral("/");
    const RenderSettings settings = webSettings(out);
    const render::ResampleStream::HelperLimit alone(render::ResampleStream::HelperLimit::None);
    std::printf("each photo on one core, fit 640x480, Lanczos3, quality 90: PSNR (dB) against ImageMagick's\n"
                "-filter Lanczos -resize of the whole decode; 'whole' decodes every pixel, then Lanczos3:\n");
    std::printf("  %-14s %11s %5s %9s %9s %8s %8s %7s\n", "photo", "size", "scale", "whole ms", "now ms", "whole dB",
                "now dB", "change");
    double worst = 1e9, sumWhole = 0, sumNow = 0, msWhole = 0, msNow = 0;
    int count = 0;
    for (const QString &photo : photos) {
        picture::Orientation orientation;
        const QSize stored = picture::readJpegSize(photo, &orientation);
        const QString name = QFileInfo(photo).fileName();
        if (!orientation.isUpright()) {
            std::printf("  %-14s turned by its file: left out\n", qPrintable(name));
            continue;
        }
        const QSize size = RenderedSize(stored, 0, settings);
        QImage whole;
        const double wholeMs = timeIt(
            [&] {
                QImage resized(size, QImage::Format_RGB32);
                StretchAndResample(picture::readJpeg(photo), resized, Lanczos3Filter, 3.0f);
                whole = picture::decodeJpeg(picture::encodeJpeg(resized, settings.CompressionRatio));
            },
            1);
        auto record = PhotoList::makeRecord(photo);
        RenderResult result;
        const double nowMs = timeIt([&] { result = RenderPhoto(*record, settings, {}); }, 1);
        const QImage reference = MagickLanczos(photo, size, out + QStringLiteral("reference.png"));
        if (!result.ok() || reference.isNull()) {
            std::printf("  %-14s %s\n", qPrintable(name),
                        result.ok() ? "ImageMagick's convert is needed for the reference" : qPrintable(result.Message));
            continue;
        }
        const double before = Psnr(whole, reference), now = Psnr(picture::readJpeg(result.Target), reference);
        std::printf("  %-14s %5dx%-5d   1/%d %9.1f %9.1f %8.2f %8.2f %+7.2f%s\n", qPrintable(name), stored.width(),
                    stored.height(), render::DecodeDenominator(stored, {size}), wholeMs, nowMs, before, now,
                    now - before, now < before - 0.5 ? "  MORE THAN 0.5 dB BELOW" : "");
        std::fflush(stdout);
        worst = std::min(worst, now - before);
        sumWhole += before;
        sumNow += now;
        msWhole += wholeMs;
        msNow += nowMs;
        ++count;
    }
    if (count == 0)
        return false;
    std::printf("  %d photos: %.0f ms whole, %.0f ms now; mean %.2f dB whole, %.2f dB now; the largest drop %+.2f dB\n",
                count, msWhole, msNow, sumWhole / count, sumNow / count, worst);
    return worst >= -0.5;
}

int compare(const QString &folder, int rounds)
{
    struct Contender
    {
        const char *title;
        QStringList arguments;
        std::vector<Run> runs;
    };
    std::vector<Contender> contenders{
        {"our whole generation", {QStringLiteral("--ours"), folder}, {}},
        {"djpeg, largest file first (the floor)",
         {QStringLiteral("--peer"), QStringLiteral("djpeg-largest"), folder},
         {}},
        {"djpeg of every photo in name order", {QStringLiteral("--peer"), QStringLiteral("djpeg"), folder}, {}},
        {"vipsthumbnail -s 640x480", {QStringLiteral("--peer"), QStringLiteral("vips"), folder}, {}},
        {"convert -filter Lanczos -resize 640x480", {QStringLiteral("--peer"), QStringLiteral("magick"), folder}, {}},
    };
    const QStringList photos = jpegsIn(folder);
    qint64 pixels = 0;
    for (const QString &photo : photos) {
        const QSize size = picture::readJpegSize(photo);
        pixels += qint64(size.width()) * size.height();
    }
    std::printf("%lld photos, %.0f Mpx in all; fit 640x480, Lanczos3, quality 90, 80-px thumbnails; %d cores\n",
                qlonglong(photos.size()), double(pixels) / 1e6, QThread::idealThreadCount());
    std::printf("load average before: %s\n", qPrintable(loadAverage()));
    std::fflush(stdout);

    // A warm-up round puts the photos and programs in the page cache; it is not counted.
    for (Contender &c : contenders)
        runChild(c.arguments);
    QTemporaryDir scratch;
    const QString ourOutput = scratch.path() + QStringLiteral("/ours.txt");
    std::vector<Schedule> schedules;
    for (int r = 0; r < rounds; ++r) {
        for (size_t k = 0; k < contenders.size(); ++k) {
            const size_t which = (size_t(r) + k) % contenders.size();
            Contender &c = contenders[which];
            c.runs.push_back(runChild(c.arguments, which == 0 ? ourOutput : QString()));
            if (which == 0)
                schedules.push_back(readSchedule(ourOutput, photos));
        }
    }
    std::printf("load average after:  %s\n", qPrintable(loadAverage()));
    std::printf("%d interleaved rounds; median wall (min - max), CPU, peak resident memory:\n", rounds);
    for (const Contender &c : contenders) {
        std::vector<double> wall, cpu;
        double peak = 0;
        bool ok = true;
        for (const Run &run : c.runs) {
            wall.push_back(run.wall);
            cpu.push_back(run.cpu);
            peak = std::max(peak, run.peakMiB);
            ok = ok && run.ok;
        }
        std::printf("  %-42s %8.0f ms (%5.0f - %5.0f)  %5.1f s CPU  %5.0f MiB%s\n", c.title, median(wall) * 1e3,
                    *std::min_element(wall.begin(), wall.end()) * 1e3,
                    *std::max_element(wall.begin(), wall.end()) * 1e3, median(cpu), peak, ok ? "" : "  (a run failed)");
    }
    std::printf("ours / peer, the median of the rounds' ratios (min - max):\n");
    for (size_t k = 1; k < contenders.size(); ++k) {
        std::vector<double> ratios;
        for (int r = 0; r < rounds; ++r)
            ratios.push_back(contenders[0].runs[size_t(r)].wall / contenders[k].runs[size_t(r)].wall);
        std::printf("  ours / %-36s %6.2f (%.2f - %.2f)\n", contenders[k].title, median(ratios),
                    *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()));
    }
    std::printf("each round: ours / floor; when our last photo started, our last render ended and the album was\n"
                "done; the cores busy in the first 400 ms and up to the last render's end (means):\n");
    for (int r = 0; r < rounds; ++r) {
        const Schedule &s = schedules[size_t(r)];
        std::printf("  round %2d  %5.2f  %6.0f ms  %6.0f ms  %6.0f ms  %4.1f  %4.1f\n", r + 1,
                    contenders[0].runs[size_t(r)].wall / contenders[1].runs[size_t(r)].wall, s.lastStart, s.lastEnd,
                    s.total, s.meanBusy(0, 400), s.meanBusy(0, s.lastEnd));
    }

    const Run turned = runChild({QStringLiteral("--ours"), QStringLiteral("--turned"), folder});
    std::printf("peak resident memory of a generation with the photos only turned (whole size): %.0f MiB%s\n",
                turned.peakMiB, turned.ok ? "" : "  (failed)");
    QTemporaryDir dir;
    const QString breakdown = dir.path() + QStringLiteral("/breakdown.txt");
    const Run last = runChild({QStringLiteral("--ours"), folder}, breakdown);
    QFile file(breakdown);
    file.open(QIODevice::ReadOnly);
    const QByteArray lines = file.readAll();
    std::printf("one more generation, %.0f ms:\n", last.wall * 1e3);
    for (const QByteArray &line : lines.split('\n'))
        if (line.startsWith("    "))
            std::printf("%s\n", line.constData());

    printReplay(breakdown, photos);
    printQuality(photos);
    return 0;
}

// Ends a timed run (ours, or the peer's runner) once its work is done. The program stays open
// after an album, so what tearing down the application costs is neither side's work: Qt loads the
// whole font configuration only to free it.
[[noreturn]] void endWithoutTeardown(int code)
{
    std::fflush(nullptr);
    std::_Exit(code);
}

} // namespace

int main(int argc, char **argv)
{
    core::useOneHeap(); // as the program does
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.value(0) == QLatin1String("--ours")) {
        const bool turned = args.value(1) == QLatin1String("--turned");
        endWithoutTeardown(ours(jpegsIn(args.value(turned ? 2 : 1)), turned));
    }
    if (args.value(0) == QLatin1String("--peer"))
        endWithoutTeardown(peer(args.value(1), jpegsIn(args.value(2))));
    if (args.value(0) == QLatin1String("--quality"))
        return printQuality(jpegsIn(args.value(1))) ? 0 : 1;
    if (args.value(0) == QLatin1String("--replay")) {
        QTemporaryDir dir;
        const QString output = dir.path() + QStringLiteral("/breakdown.txt");
        runChild({QStringLiteral("--ours"), args.value(1)}, output);
        printReplay(output, jpegsIn(args.value(1)));
        return 0;
    }

    int rounds = 5;
    if (args.value(0) == QLatin1String("--runs")) {
        rounds = std::clamp(args.value(1).toInt(), 1, 100);
        args = args.mid(2);
    }
    QTemporaryDir dir;
    QString folder = args.value(0);
    if (folder.isEmpty()) {
        folder = dir.path() + QStringLiteral("/photos/");
        QDir().mkpath(folder);
        MakeBenchPhotos(folder, 24, 4000, 3000);
    }
    if (jpegsIn(folder).isEmpty()) {
        std::fprintf(stderr, "No photos.\n");
        return 1;
    }
    return compare(folder, rounds);
}
