// Prints how long the scan engine takes on a Wine prefix:
//   the quick scan (thirteen registry sections),
//   the deep scan's search of drive C: for broken shortcuts beside `find <drive> -iname '*.lnk'`, and
//   the whole deep scan as the main window runs it (labels, progress rows, the event loop) beside
//   the engine alone; the window should stay within 1.5 times the engine's time.
// Without a display it uses Qt's offscreen platform.
// Usage: scan_bench [prefix]   (without a prefix, a fresh one made by wineboot, whose drive C:
// gets a tree of kTreeFolders x kTreeFiles files, every tenth a shortcut, in a private copy)

#include "cleaner/app/frmmain.h"
#include "cleaner/app/prefixinstallation.h"
#include "cleaner/scan/registryscanner.h"
#include "cleaner/scan/wineprefixenvironment.h"
#include "platform/registry/settingsstore.h"
#include "platform/ui/scripteddialogs.h"
#include "wineprefix.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace app;
using namespace registry;
using namespace scan;
using namespace winenv;

namespace {

constexpr int kRuns = 5;
constexpr int kTreeFolders = 400;
constexpr int kTreeFiles = 50;

// Folders three deep under C:\bench, files of a few bytes; every tenth file is named .lnk
// (a real shortcut made by Wine would do no better: the walk reads each shortcut once).
bool plantTree(TestWinePrefix &prefix)
{
    for (int folder = 0; folder < kTreeFolders; ++folder) {
        const QString dir = QStringLiteral("bench/f%1/g%2/h%3").arg(folder / 100).arg(folder / 10).arg(folder);
        for (int file = 0; file < kTreeFiles; ++file) {
            const QString name = QStringLiteral("%1/file%2.%3")
                                     .arg(dir)
                                     .arg(file)
                                     .arg(file % 10 ? QStringLiteral("txt") : QStringLiteral("lnk"));
            if (!prefix.writeFile(name, "L\0\0\0 not a shortcut"))
                return false;
        }
    }
    return true;
}

double median(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

struct DriveWalk
{
    double ms = 0;
    int shortcuts = 0;
    int files = 0;
};

DriveWalk deepScanDriveWalk(WinePrefixEnvironment &environment)
{
    RegistryScanner scanner(environment);
    scanner.setPendingEventsHook([] {});
    DriveWalk walk;
    QElapsedTimer timer;
    bool inDrive = false;
    QObject::connect(&scanner, &RegistryScanner::sectionStarted, [&](int row) {
        inDrive = scanner.lvwRegistryvaluesScan.at(row).name == QLatin1String("Windows Shortcuts(Drive C:)");
        if (inDrive)
            timer.start();
    });
    QObject::connect(&scanner, &RegistryScanner::sectionFinished, [&](int) {
        if (inDrive)
            walk.ms = double(timer.nsecsElapsed()) / 1e6;
        inDrive = false;
    });
    QObject::connect(&scanner, &RegistryScanner::valueExamined, [&](const QString &path) {
        if (!inDrive)
            return;
        ++walk.files;
        if (path.endsWith(QLatin1String(".lnk"), Qt::CaseInsensitive))
            ++walk.shortcuts;
    });
    scanner.scan(RegistryScanner::Mode::Deep);
    return walk;
}

DriveWalk findShortcuts(const QString &folder)
{
    DriveWalk walk;
    QElapsedTimer timer;
    timer.start();
    QProcess find;
    find.start(QStringLiteral("find"), {folder, QStringLiteral("-iname"), QStringLiteral("*.lnk")});
    find.waitForFinished(-1);
    walk.ms = double(timer.nsecsElapsed()) / 1e6;
    walk.shortcuts = int(find.readAllStandardOutput().count('\n'));
    return walk;
}

double engineDeepScan(WinePrefixEnvironment &environment)
{
    RegistryScanner scanner(environment);
    scanner.setPendingEventsHook([] {});
    QElapsedTimer timer;
    timer.start();
    scanner.scan(RegistryScanner::Mode::Deep);
    return double(timer.nsecsElapsed()) / 1e6;
}

// The Deep Scan button of a shown main window, on a prefix of its own opening.
double windowDeepScan(const QString &prefixDir)
{
    QString error;
    auto environment = WinePrefixEnvironment::open(prefixDir, &error);
    if (!environment)
        return -1;
    QTemporaryDir programFolder;
    SettingsStore settings;
    settings.open(programFolder.filePath(QStringLiteral("settings.reg")));
    PrefixInstallation installation(std::move(environment));
    ui::ScriptedDialogs dialogs; // the report at the end waits for nobody
    frmMain form(installation, settings, programFolder.path(), QStringLiteral("1.25"));
    form.show();
    QApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    form.cmdDeepScan_Click();
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString prefixDir;
    std::unique_ptr<TestWinePrefix> fresh;
    if (argc > 1) {
        prefixDir = QString::fromLocal8Bit(argv[1]);
    } else {
        if (!TestWinePrefix::wineAvailable()) {
            std::fprintf(stderr, "wine is not installed; give a prefix folder\n");
            return 1;
        }
        QString error;
        QElapsedTimer boot;
        boot.start();
        fresh = TestWinePrefix::copyOfFresh(&error);
        if (!fresh || !plantTree(*fresh)) {
            std::fprintf(stderr, "%s\n", qPrintable(error.isEmpty() ? QStringLiteral("cannot plant the tree") : error));
            return 1;
        }
        prefixDir = fresh->path();
        std::printf(
            "fresh prefix copied and planted in %.0f ms (wineboot once per build folder), %d files under C:\\bench\n",
            double(boot.elapsed()), kTreeFolders * kTreeFiles);
    }

    QString error;
    const auto environment = WinePrefixEnvironment::open(prefixDir, &error);
    if (!environment) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::printf("prefix: %s\n\n", qPrintable(prefixDir));

    std::vector<double> quick;
    qsizetype records = 0;
    for (int run = 0; run < kRuns; ++run) {
        RegistryScanner scanner(*environment);
        scanner.setPendingEventsHook([] {});
        QElapsedTimer timer;
        timer.start();
        scanner.scan(RegistryScanner::Mode::Quick);
        quick.push_back(double(timer.nsecsElapsed()) / 1e6);
        records = scanner.lvwErrors.size();
    }
    std::printf("quick scan:            median %8.1f ms of %d runs, %lld records\n", median(quick), kRuns,
                static_cast<long long>(records));

    QString driveC;
    for (const WinDrive &drive : environment->drives())
        if (drive.letter == QLatin1Char('C'))
            driveC = drive.hostRoot;
    if (driveC.isEmpty()) {
        std::printf("no drive C:, no drive walk\n");
        return 0;
    }
    findShortcuts(driveC); // same warm cache for both
    std::vector<double> ours, theirs;
    DriveWalk lastOurs, lastTheirs;
    for (int run = 0; run < kRuns; ++run) {
        lastOurs = deepScanDriveWalk(*environment);
        ours.push_back(lastOurs.ms);
        lastTheirs = findShortcuts(driveC);
        theirs.push_back(lastTheirs.ms);
    }
    std::printf("deep scan, drive C:    median %8.1f ms of %d runs, %d files examined, %d shortcuts read\n",
                median(ours), kRuns, lastOurs.files, lastOurs.shortcuts);
    std::printf("find -iname '*.lnk':   median %8.1f ms of %d runs, %d shortcuts listed\n", median(theirs), kRuns,
                lastTheirs.shortcuts);
    std::printf("\n(the drive walk follows links that stay on the drive as Windows sees it; find follows none)\n\n");

    std::vector<double> window, engine;
    for (int run = 0; run < kRuns; ++run) {
        engine.push_back(engineDeepScan(*environment));
        window.push_back(windowDeepScan(prefixDir));
    }
    std::printf("deep scan, engine:     median %8.1f ms of %d runs\n", median(engine), kRuns);
    std::printf("deep scan, window:     median %8.1f ms of %d runs, %.2f x the engine (aim: within 1.5 x)\n",
                median(window), kRuns, median(window) / median(engine));
    return 0;
}
