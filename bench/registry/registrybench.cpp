// Times reading, walking and saving a prefix's registry beside Wine's own tools on the same
// prefix, and prints the ratios:
//   one key of 1,000 to 16,000 values read from its text, beside `wine reg query` of that key;
//   the prefix opened, walked and saved, beside `wine reg query /s` and `wine reg export`;
//   a large copy of the prefix (the fresh registry plus a key of 16,000 values and 1,775 keys of
//   45 values, about 132,000 keys and values) opened, and Saltrune started on it: when its
//   splash is first painted and when its main window is, beside the splash's own two seconds.
// Without a display the start uses Qt's offscreen platform.
// Usage: registry_bench [prefix]; without one it makes a fresh prefix with wineboot.

#include "cleaner/app/frmmain.h"
#include "cleaner/app/programstart.h"
#include "platform/registry/registry.h"
#include "platform/registry/settingsstore.h"

#include "bench/benchphotos.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace registry;

namespace {

constexpr int kBigKeyValues = 16000;
constexpr int kManyKeys = 1775;
constexpr int kValuesPerKey = 45;
const QString kBigKey = QStringLiteral("Software\\SaltruneBench\\Big");

QProcessEnvironment wineEnvironment(const QString &prefix)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("WINEDEBUG"), QStringLiteral("-all"));
    env.insert(QStringLiteral("WINEPREFIX"), prefix);
    env.insert(QStringLiteral("WINEDLLOVERRIDES"), QStringLiteral("mscoree,mshtml=;winemenubuilder.exe=d"));
    return env;
}

void wine(const QString &prefix, const QStringList &args)
{
    QProcess p;
    p.setProcessEnvironment(wineEnvironment(prefix));
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(args.first(), args.mid(1));
    p.waitForFinished(-1);
}

// Wine's tools start a server when none runs; one kept running while they are timed makes only
// their work count.
class WineServer
{
public:
    explicit WineServer(const QString &prefix) : m_prefix(prefix)
    {
        m_server.setProcessEnvironment(wineEnvironment(prefix));
        m_server.start(QStringLiteral("wineserver"), {QStringLiteral("-f"), QStringLiteral("-p")});
        m_server.waitForStarted();
    }
    ~WineServer()
    {
        wine(m_prefix, {QStringLiteral("wineserver"), QStringLiteral("-k")});
        m_server.waitForFinished(-1);
    }

private:
    QString m_prefix;
    QProcess m_server;
};

// Every key and value of a root, as a scan reads them.
qint64 walk(const Registry &reg, RegRoot root, const QString &path)
{
    qint64 count = 0;
    count += reg.values(root, path).size();
    for (const QString &sub : reg.subKeyNames(root, path))
        count += 1 + walk(reg, root, path.isEmpty() ? sub : path + QLatin1Char('\\') + sub);
    return count;
}

QByteArray keyLine(const QString &path)
{
    return "\n[" + QByteArray(path.toLatin1()).replace("\\", "\\\\") + "] 1797100104\n#time=1dd8a6692d45dfc\n";
}

// n values as a program that logs its files into one key leaves them.
QByteArray valuesText(int n, int salt)
{
    QByteArray text;
    for (int i = 0; i < n; ++i)
        text += QStringLiteral("\"File%1\"=\"C:\\\\Program Files\\\\App%2\\\\lib%1.dll\"\n")
                    .arg(i, 5, 10, QLatin1Char('0'))
                    .arg(salt)
                    .toLatin1();
    return text;
}

QByteArray hiveWithKeyOfValues(int n)
{
    return "WINE REGISTRY Version 2\n;; All keys relative to REGISTRY\\\\Machine\n\n#arch=win64\n" + keyLine(kBigKey)
           + valuesText(n, 0);
}

// A copy of the prefix (hard links; Wine replaces what it changes) whose system.reg also holds
// the key of kBigKeyValues values and kManyKeys keys of kValuesPerKey values.
bool makeLargePrefix(const QString &prefix, const QString &copy)
{
    if (!RunProgram(QStringLiteral("cp"), {QStringLiteral("-al"), prefix, copy}))
        return false;
    QFile original(prefix + QStringLiteral("/system.reg"));
    if (!original.open(QIODevice::ReadOnly))
        return false;
    QByteArray text = original.readAll();
    if (!text.endsWith('\n'))
        text += '\n';
    text += keyLine(kBigKey) + valuesText(kBigKeyValues, 0);
    for (int k = 0; k < kManyKeys; ++k)
        text += keyLine(QStringLiteral("Software\\SaltruneBench\\Apps\\App%1").arg(k, 4, 10, QLatin1Char('0')))
                + valuesText(kValuesPerKey, k);
    QFile::remove(copy + QStringLiteral("/system.reg")); // a link to the original
    QFile out(copy + QStringLiteral("/system.reg"));
    return out.open(QIODevice::WriteOnly) && out.write(text) == text.size();
}

struct StartTimes
{
    double splashPainted = -1;
    double windowPainted = -1;
};

// Saltrune's start as the program makes it, on the prefix, from the splash's creation.
StartTimes timeStart(const QString &prefix)
{
    qputenv("WINEPREFIX", QFile::encodeName(prefix));
    QTemporaryDir programFolder;
    SettingsStore settings;
    settings.open(programFolder.filePath(QStringLiteral("settings.reg")));

    struct FirstPaints : QObject
    {
        QElapsedTimer clock;
        StartTimes times;
        QEventLoop untilWindowPainted;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() != QEvent::Paint)
                return false;
            const double now = double(clock.nsecsElapsed()) / 1e6;
            if (watched->objectName() == QLatin1String("frmSplash") && times.splashPainted < 0)
                times.splashPainted = now;
            if (watched->objectName() == QLatin1String("frmMain") && times.windowPainted < 0) {
                times.windowPainted = now;
                untilWindowPainted.quit();
            }
            return false;
        }
    } paints;
    qApp->installEventFilter(&paints);
    paints.clock.start();
    const app::StartedProgram started = app::startProgram(settings, programFolder.path(), QStringLiteral("1.25"));
    if (paints.times.windowPainted < 0)
        paints.untilWindowPainted.exec();
    qApp->removeEventFilter(&paints);
    return paints.times;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir temp;
    QString prefix;
    if (argc > 1) {
        prefix = QString::fromLocal8Bit(argv[1]);
    } else {
        if (QStandardPaths::findExecutable(QStringLiteral("wineboot")).isEmpty()) {
            std::fprintf(stderr, "wineboot is not installed; give a prefix\n");
            return 1;
        }
        prefix = temp.filePath(QStringLiteral("prefix"));
        wine(prefix, {QStringLiteral("wineboot"), QStringLiteral("-i")});
        wine(prefix, {QStringLiteral("wineserver"), QStringLiteral("-w")});
    }
    const QString system = prefix + QStringLiteral("/system.reg");
    std::printf("prefix %s, system.reg %lld bytes\n", qPrintable(prefix), (long long)QFile(system).size());
    const QString large = temp.filePath(QStringLiteral("large"));
    if (!makeLargePrefix(prefix, large)) {
        std::fprintf(stderr, "cannot make the large copy of the prefix\n");
        return 1;
    }

    std::printf("\none key of n values, read from its text:\n");
    for (const int n : {1000, 4000, 8000, kBigKeyValues}) {
        const QByteArray text = hiveWithKeyOfValues(n);
        const double read = timeIt([&] {
            HiveFile hive;
            hive.parse(text, QStringLiteral("bench.reg"));
        });
        std::printf("  %6d values  %9.1f ms\n", n, read);
    }

    Registry reg;
    const double open = timeIt([&] { reg.openPrefix(prefix); });
    qint64 items = 0;
    const double ourWalk = timeIt([&] { items = walk(reg, HKEY_LOCAL_MACHINE, {}); });
    const QString copy = temp.filePath(QStringLiteral("copy.reg"));
    QFile::copy(system, copy);
    HiveFile copyHive;
    copyHive.load(copy);
    const double save = timeIt([&] {
        copyHive.setValue(copyHive.rootKey(), RegValue::fromDWord(QStringLiteral("bench"), 1));
        copyHive.save();
    });

    Registry largeReg;
    const double openLarge = timeIt([&] { largeReg.openPrefix(large); });
    const qint64 largeItems = walk(largeReg, HKEY_LOCAL_MACHINE, {}) + walk(largeReg, HKEY_CURRENT_USER, {});
    const StartTimes start = timeStart(large);

    double wineQuery = 0, wineExport = 0, wineBigKey = 0;
    {
        WineServer server(prefix);
        wineQuery = timeIt(
            [&] {
                wine(prefix, {QStringLiteral("wine"), QStringLiteral("reg"), QStringLiteral("query"),
                              QStringLiteral("HKLM"), QStringLiteral("/s")});
            },
            1);
        const QString exported = temp.filePath(QStringLiteral("export.reg"));
        wineExport = timeIt(
            [&] {
                wine(prefix, {QStringLiteral("wine"), QStringLiteral("reg"), QStringLiteral("export"),
                              QStringLiteral("HKLM"), exported, QStringLiteral("/y")});
            },
            1);
    }
    {
        WineServer server(large);
        wineBigKey = timeIt(
            [&] {
                wine(large, {QStringLiteral("wine"), QStringLiteral("reg"), QStringLiteral("query"),
                             QStringLiteral("HKLM\\") + kBigKey});
            },
            1);
    }

    std::printf("  wine reg query of the key of %d values (its server running) %9.1f ms\n\n", kBigKeyValues,
                wineBigKey);
    std::printf("open prefix (parse system.reg + user.reg)   %9.1f ms\n", open);
    std::printf("walk HKLM, %lld keys and values              %9.1f ms   wine reg query HKLM /s %9.1f ms  (%.1fx)\n",
                (long long)items, ourWalk, wineQuery, wineQuery / ourWalk);
    std::printf("change one value and save system.reg         %9.1f ms   wine reg export HKLM   %9.1f ms  (%.1fx)\n",
                save, wineExport, wineExport / save);
    std::printf("\nlarge copy, %lld keys and values: opened in %.1f ms\n", (long long)largeItems, openLarge);
    std::printf("Saltrune on it: splash painted after %.1f ms, main window painted after %.1f ms "
                "(%.1f ms after the splash's own 2000 ms)\n",
                start.splashPainted, start.windowPainted, start.windowPainted - 2000);
    return 0;
}
