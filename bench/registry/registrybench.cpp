// Times reading, walking and saving a prefix's registry beside Wine's own tools on the same
// prefix, and prints the ratios.
// Usage: registry_bench [prefix]; without one it makes a fresh prefix with wineboot.

#include "platform/registry/registry.h"

#include "bench/benchphotos.h"

#include <QElapsedTimer>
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

QString g_prefix;

void wine(const QStringList &args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("WINEDEBUG"), QStringLiteral("-all"));
    env.insert(QStringLiteral("WINEPREFIX"), g_prefix);
    p.setProcessEnvironment(env);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(args.first(), args.mid(1));
    p.waitForFinished(-1);
}

// Every key and value of a root, as a scan reads them.
qint64 walk(const Registry &reg, RegRoot root, const QString &path)
{
    qint64 count = 0;
    count += reg.values(root, path).size();
    for (const QString &sub : reg.subKeyNames(root, path))
        count += 1 + walk(reg, root, path.isEmpty() ? sub : path + QLatin1Char('\\') + sub);
    return count;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir temp;
    if (argc > 1) {
        g_prefix = QString::fromLocal8Bit(argv[1]);
    } else {
        if (QStandardPaths::findExecutable(QStringLiteral("wineboot")).isEmpty()) {
            std::fprintf(stderr, "wineboot is not installed; give a prefix\n");
            return 1;
        }
        g_prefix = temp.filePath(QStringLiteral("prefix"));
        wine({QStringLiteral("wineboot"), QStringLiteral("-i")});
        wine({QStringLiteral("wineserver"), QStringLiteral("-w")});
    }
    const QString system = g_prefix + QStringLiteral("/system.reg");
    std::printf("prefix %s, system.reg %lld bytes\n", qPrintable(g_prefix), (long long)QFile(system).size());

    Registry reg;
    const double open = timeIt([&] { reg.openPrefix(g_prefix); });
    qint64 items = 0;
    const double ourWalk = timeIt([&] { items = walk(reg, HKEY_LOCAL_MACHINE, {}); });
    HiveFile hive;
    hive.load(system);
    const QString copy = temp.filePath(QStringLiteral("copy.reg"));
    QFile::copy(system, copy);
    HiveFile copyHive;
    copyHive.load(copy);
    const double save = timeIt([&] {
        copyHive.setValue(copyHive.rootKey(), RegValue::fromDWord(QStringLiteral("bench"), 1));
        copyHive.save();
    });

    // Wine's tools start a server when none runs; keep one running so only the work counts.
    QProcess server;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("WINEPREFIX"), g_prefix);
    server.setProcessEnvironment(env);
    server.start(QStringLiteral("wineserver"), {QStringLiteral("-f"), QStringLiteral("-p")});
    server.waitForStarted();
    const double wineQuery = timeIt(
        [&] {
            wine({QStringLiteral("wine"), QStringLiteral("reg"), QStringLiteral("query"), QStringLiteral("HKLM"),
                  QStringLiteral("/s")});
        },
        1);
    const QString exported = temp.filePath(QStringLiteral("export.reg"));
    const double wineExport = timeIt(
        [&] {
            wine({QStringLiteral("wine"), QStringLiteral("reg"), QStringLiteral("export"), QStringLiteral("HKLM"),
                  exported, QStringLiteral("/y")});
        },
        1);
    wine({QStringLiteral("wineserver"), QStringLiteral("-k")});
    server.waitForFinished(-1);

    std::printf("open prefix (parse system.reg + user.reg)   %9.1f ms\n", open);
    std::printf("walk HKLM, %lld keys and values              %9.1f ms   wine reg query HKLM /s %9.1f ms  (%.1fx)\n",
                (long long)items, ourWalk, wineQuery, wineQuery / ourWalk);
    std::printf("change one value and save system.reg         %9.1f ms   wine reg export HKLM   %9.1f ms  (%.1fx)\n",
                save, wineExport, wineExport / save);
    return 0;
}
