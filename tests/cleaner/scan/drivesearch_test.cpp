// The deep scan's search of a drive, without Wine: a hand-made prefix whose drive C: holds
// shortcut files (their targets given by the test) and the user-folder links Wine makes, and
// what a deep scan tells a window while it runs.
#include "cleaner/scan/drivefolders.h"
#include "cleaner/scan/registryscanner.h"
#include "cleaner/scan/scancontext.h"
#include "cleaner/scan/shortcutsearch.h"
#include "cleaner/scan/wineprefixenvironment.h"
#include "tests/support/handmadeprefix.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

using namespace registry;
using namespace scan;
using namespace winenv;
using testsupport::writeBytes;

namespace {

// The prefix as the program reads it, but each shortcut's target is the one the test gives
// by file name (a file without one reads as no shortcut).
class GivenTargets : public ScanEnvironment
{
public:
    GivenTargets(WinePrefixEnvironment &prefix, QHash<QString, QString> targets)
        : m_prefix(prefix), m_targets(std::move(targets))
    {
    }
    Registry &registry() override { return m_prefix.registry(); }
    PathState pathState(const QString &path) override { return m_prefix.pathState(path); }
    bool isFile(const QString &path) override { return m_prefix.isFile(path); }
    QString windowsDirectory() override { return m_prefix.windowsDirectory(); }
    QString systemDirectory() override { return m_prefix.systemDirectory(); }
    QString hostPath(const QString &path) override { return m_prefix.hostPath(path); }
    QList<WinDrive> drives() override { return m_prefix.drives(); }
    QString shortcutTarget(const QString &hostPath) override { return m_targets.value(QFileInfo(hostPath).fileName()); }
    void dropFileSystemCache() override { m_prefix.dropFileSystemCache(); }

private:
    WinePrefixEnvironment &m_prefix;
    QHash<QString, QString> m_targets;
};

// The first bytes of a shortcut file.
const QByteArray ShortcutStart("L\0\0\0", 4);

} // namespace

TEST(DriveSearch, ReportsOnlyMissingTargetsOnTheDriveAsWindowsSeesIt)
{
    QTemporaryDir dir;
    const QString home = dir.path() + "/home", outside = dir.path() + "/outside";
    QDir().mkpath(dir.path() + "/prefix");
    testsupport::HandMadePrefix made(dir.path() + "/prefix");
    ASSERT_TRUE(made.ok());
    const QString c = made.driveC();
    for (const QString &file :
         {c + "/apps/gone.lnk", c + "/apps/short.lnk", c + "/apps/variable.lnk", c + "/apps/here.lnk",
          c + "/apps/here.txt", home + "/Desktop/desk.lnk", home + "/stray.lnk", outside + "/out.lnk"})
        ASSERT_TRUE(writeBytes(file, ShortcutStart)) << file.toStdString();
    // Wine's user folders: the desktop has a folder of its own, the documents do not.
    ASSERT_TRUE(QFile::link(home + "/Desktop", c + "/users/me/Desktop"));
    ASSERT_TRUE(QFile::link(home, c + "/users/me/Documents"));
    ASSERT_TRUE(QFile::link(outside, c + "/tools")); // a link that leads off the drive

    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(home));
    QString error;
    const auto prefix = WinePrefixEnvironment::open(made.path(), &error);
    ASSERT_TRUE(prefix) << error.toStdString();
    GivenTargets environment(*prefix, {{"gone.lnk", "C:\\gone\\app.exe"},
                                       {"short.lnk", "C:\\PROGRA~1\\App\\app.exe"},
                                       {"variable.lnk", "%ProgramFiles%\\App\\app.exe"},
                                       {"here.lnk", "C:\\apps\\here.txt"},
                                       {"desk.lnk", "C:\\gone\\desk.exe"},
                                       {"stray.lnk", "C:\\gone\\stray.exe"},
                                       {"out.lnk", "C:\\gone\\out.exe"}});
    QList<ProblemRecord> records;
    ScanContext context(environment, records);
    for (const WinDrive &drive : environment.drives())
        ScanDrive(context, drive, shortcutSectionName(drive.letter));
    qputenv("HOME", oldHome);

    QStringList found;
    for (const ProblemRecord &r : records)
        found.append(r.KeyValue);
    // A short name and a variable left unexpanded cannot be judged: never reported. The home
    // folder is searched only where a user-folder link leads to its own folder in it.
    EXPECT_EQ(found.join('\n').toStdString(), "C:\\gone\\app.exe -> C:\\apps\\gone.lnk\n"
                                              "C:\\gone\\desk.exe -> C:\\users\\me\\Desktop\\desk.lnk");
}

TEST(DriveFolders, AUserFolderLinkIsFollowedOnlyToAFolderOfItsOwnBelowAHome)
{
    QTemporaryDir dir;
    const QString home = dir.path() + "/home";
    QDir().mkpath(home + "/Desktop");
    QDir().mkpath(dir.path() + "/prefix");
    testsupport::HandMadePrefix made(dir.path() + "/prefix");
    ASSERT_TRUE(made.ok());
    const QString me = made.driveC() + "/users/me";
    // Wine made the links for an account whose home is not the $HOME the program runs with.
    const passwd *account = ::getpwuid(::getuid());
    ASSERT_NE(account, nullptr);
    const QString accountHome = QFile::decodeName(account->pw_dir);
    const QList<std::pair<QString, QString>> links = {{"Desktop", home + "/Desktop"},
                                                      {"Documents", "/root"},
                                                      {"Music", accountHome},
                                                      {"Pictures", QFileInfo(accountHome).path()},
                                                      {"Videos", home}};
    for (const auto &[name, target] : links)
        ASSERT_TRUE(QFile::link(target, me + "/" + name)) << name.toStdString();

    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(home));
    const DriveFolders folders({made.driveC()});
    qputenv("HOME", oldHome);

    EXPECT_TRUE(folders.contains(QFileInfo(home + "/Desktop").canonicalFilePath()));
    for (const auto &[name, target] : links) {
        const QString real = QFileInfo(target).canonicalFilePath();
        if (name != "Desktop" && !real.isEmpty()) {
            EXPECT_FALSE(folders.contains(real)) << name.toStdString() << " -> " << real.toStdString();
        }
    }
    EXPECT_TRUE(DriveFolders::systemHomeFolders().contains(accountHome));
}

TEST(DriveSearch, TheWindowIsToldOfFilesAtMostTwentyTimesASecond)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.path() + "/prefix");
    testsupport::HandMadePrefix made(dir.path() + "/prefix");
    ASSERT_TRUE(made.ok());
    for (int i = 0; i < 3000; ++i)
        ASSERT_TRUE(
            writeBytes(made.driveC() + QStringLiteral("/many/f%1/file%2.txt").arg(i / 100).arg(i), ShortcutStart));
    QString error;
    const auto prefix = WinePrefixEnvironment::open(made.path(), &error);
    ASSERT_TRUE(prefix) << error.toStdString();

    RegistryScanner scanner(*prefix);
    int examined = 0, shown = 0, keysShown = 0;
    QObject::connect(&scanner, &RegistryScanner::valueExamined, [&] { ++examined; });
    QObject::connect(&scanner, &RegistryScanner::valueShown, [&] { ++shown; });
    QObject::connect(&scanner, &RegistryScanner::keyShown, [&] { ++keysShown; });
    QElapsedTimer timer;
    timer.start();
    scanner.scan(RegistryScanner::Mode::Deep);
    const qint64 elapsed = timer.elapsed();

    EXPECT_GE(examined, 3000);
    // One at the start, then one per interval at most (plus the drive search's own "Scanning...").
    const qint64 intervals = elapsed / RegistryScanner::kShowEveryMs + 1;
    EXPECT_GE(shown, 1);
    EXPECT_LE(shown, intervals) << examined << " files in " << elapsed << " ms";
    EXPECT_LE(keysShown, intervals + 5) << elapsed << " ms";
}
