/*
 * Runs the scan of the registry and the hard disks. scan() rebuilds the section table in
 * lvwRegistryvaluesScan, adding one shortcut row per fixed drive in a deep scan, clears the cancel
 * flag and lvwErrors, then calls ScanRegistryAndHardDisk. That reloads the hive files, resets
 * m_context, and walks each checked row in order: registry rows go through the enumerate functions
 * over each registry view, and drive rows go through the shortcut search. The checks append
 * problems to lvwErrors through m_context. blnCancelScan is tested between steps, and progress
 * goes out as signals, some of them throttled by timers.
 */
#include "cleaner/scan/registryscanner.h"

#include "cleaner/scan/errorlog.h"
#include "cleaner/scan/registrywalk.h"
#include "cleaner/scan/shortcutsearch.h"

#include <QCoreApplication>

using namespace registry;
using namespace winenv;

namespace scan {

namespace {

// Rows 0 to 12 are registry sections and rows 13 to 17 are drive rows; a checked row from 18 on
// runs nothing but is still marked finished.
constexpr int kRegistryRows = 13;
constexpr int kLastDriveRow = 18;

const QString kAppPaths = QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths");
const QString kRun = QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run");

// Wine keeps the areas both views share as link keys in the 32-bit view; walking through one
// would report the same values twice.
bool passesThroughLink(Registry &registry, const QString &machinePath)
{
    // Only the hive rooted at REGISTRY\Machine is searched, and a link on any key along the path,
    // the last one included, counts.
    for (HiveFile *hive : registry.hives()) {
        if (hive->rootPath().compare(QLatin1String("REGISTRY\\Machine"), Qt::CaseInsensitive) != 0)
            continue;
        HiveFile::Key *key = hive->rootKey();
        for (const QString &name : machinePath.split(QLatin1Char('\\'), Qt::SkipEmptyParts)) {
            // Once a component is missing, key stays null for the rest of the path, so no link is
            // found past it.
            key = key ? hive->child(key, name) : nullptr;
            if (key && hive->isLink(key))
                return true;
        }
    }
    return false;
}

// The keys a walk of path covers: the path itself and, on a 64-bit installation, the same
// area of the 32-bit view, where 32-bit installers register. Classes other than CLSID are
// shared between the views (Wine links them), so only CLSID gets its 32-bit twin there.
QStringList viewsOf(ScanEnvironment &environment, RegRoot root, const QString &path)
{
    // The path itself always comes first, so its own view is walked before the 32-bit twin.
    QStringList views{path};
    if (!environment.is64Bit())
        return views;
    const QString software = QStringLiteral("SOFTWARE\\");
    QString twin;
    // Example: HKLM "SOFTWARE\Microsoft\Windows\CurrentVersion\Run" gets the twin
    // "SOFTWARE\Wow6432Node\Microsoft\Windows\CurrentVersion\Run"; other classes-root paths get no
    // twin.
    if (root == RegRoot::ClassesRoot && path.compare(QLatin1String("CLSID"), Qt::CaseInsensitive) == 0)
        twin = QStringLiteral("Wow6432Node\\CLSID");
    else if (root == RegRoot::LocalMachine
             && path.compare(QLatin1String("SOFTWARE\\Classes\\CLSID"), Qt::CaseInsensitive) == 0)
        twin = QStringLiteral("SOFTWARE\\Classes\\Wow6432Node\\CLSID");
    else if (root == RegRoot::LocalMachine && path.startsWith(software, Qt::CaseInsensitive)
             && !path.startsWith(QLatin1String("SOFTWARE\\Classes"), Qt::CaseInsensitive))
        twin = software + QStringLiteral("Wow6432Node\\") + path.mid(software.size());
    // passesThroughLink walks the machine hive, so a classes-root twin is given its place there:
    // "Wow6432Node\CLSID" becomes "SOFTWARE\Classes\Wow6432Node\CLSID".
    const QString machinePath = root == RegRoot::ClassesRoot ? QStringLiteral("SOFTWARE\\Classes\\") + twin : twin;
    // The twin is walked only when it exists and no key on the way to it is a link.
    if (!twin.isEmpty() && environment.registry().keyExists(root, twin)
        && !passesThroughLink(environment.registry(), machinePath))
        views.append(twin);
    return views;
}

} // namespace

RegistryScanner::RegistryScanner(ScanEnvironment &environment, QObject *parent)
    : QObject(parent), m_environment(environment), m_context(environment, lvwErrors)
{
    // These hooks route the checks' progress back to the scanner; valueExamined fires for every
    // value, but valueShown fires at most once per kShowEveryMs.
    m_context.letPendingEventsRun = [this] { letPendingEventsRun(); };
    m_context.showKey = [this](const QString &text) { showKey(text, false); };
    m_context.showValue = [this](const QString &text) {
        Q_EMIT valueExamined(text);
        if (!m_sinceShown.isValid() || m_sinceShown.hasExpired(kShowEveryMs)) {
            m_sinceShown.start();
            Q_EMIT valueShown(text);
        }
    };
}

void RegistryScanner::setPendingEventsHook(std::function<void()> hook)
{
    // Once set, the hook replaces the processEvents call in letPendingEventsRun and runs on every
    // call, with no throttling.
    m_pendingEvents = std::move(hook);
}

void RegistryScanner::showKey(const QString &text, bool always)
{
    Q_EMIT keyVisited(text);
    // Passing always skips the interval and forces keyShown, as runDriveStep does for
    // "Scanning...".
    if (always || !m_sinceKeyShown.isValid() || m_sinceKeyShown.hasExpired(kShowEveryMs)) {
        m_sinceKeyShown.start();
        Q_EMIT keyShown(text);
    }
}

void RegistryScanner::letPendingEventsRun()
{
    if (m_pendingEvents) {
        m_pendingEvents();
    } else if (QCoreApplication::instance() && (!m_sinceEvents.isValid() || m_sinceEvents.hasExpired(kShowEveryMs))) {
        QCoreApplication::processEvents();
        m_sinceEvents.start();
    }
}

void RegistryScanner::LoadRegistryValues()
{
    // A quick scan gets only the built-in rows and no drive rows.
    trapErrors(QStringLiteral("LoadRegistryValues"), [&] { lvwRegistryvaluesScan = ScanSectionTable(); });
}

void RegistryScanner::LoadRegistryValuesDeep()
{
    trapErrors(QStringLiteral("LoadRegistryValues"), [&] {
        lvwRegistryvaluesScan = ScanSectionTable();
        GetFixedDrives();
    });
}

void RegistryScanner::GetFixedDrives()
{
    trapErrors(QStringLiteral("GetFixedDrives"), [&] {
        // Each fixed drive adds a row, checked, in the order the environment lists the drives.
        for (const WinDrive &drive : m_environment.drives()) {
            if (drive.type == WinDrive::Type::Fixed)
                lvwRegistryvaluesScan.append(
                    {shortcutSectionName(drive.letter), QString(), QString(), QStringLiteral("High"), true});
            letPendingEventsRun();
        }
    });
}

void RegistryScanner::scan(Mode mode)
{
    if (mode == Mode::Quick)
        LoadRegistryValues();
    else
        LoadRegistryValuesDeep();
    // The table is rebuilt before the flag and the error list are cleared, so a cancelled earlier
    // scan does not stop this one.
    blnCancelScan = false;
    lvwErrors.clear();
    ScanRegistryAndHardDisk();
}

qint32 RegistryScanner::GetProblemsinActiveEx(const QString &section)
{
    qint32 count = 0;
    const bool counted = trapErrors(QStringLiteral("GetProblemsinActiveEx of frmMain"), [&] {
        for (qsizetype i = 0; i < lvwErrors.size(); ++i) {
            // Records with an empty MainKey are left out of the count.
            if (lvwErrors.at(i).Section == section && !lvwErrors.at(i).MainKey.isEmpty())
                ++count;
            letPendingEventsRun();
        }
    });
    // If trapErrors reports a failure, a partial count is dropped and 0 is returned.
    return counted ? count : 0;
}

void RegistryScanner::countSection(int row)
{
    ScanSection &section = lvwRegistryvaluesScan[row];
    section.problems = problemsText(GetProblemsinActiveEx(section.name));
    section.status = QStringLiteral("Finished");
    Q_EMIT sectionCounted(row);
}

bool RegistryScanner::runRegistryRow(int row)
{
    const QString section = lvwRegistryvaluesScan.at(row).name;
    ScanContext &c = m_context;
    const RegRoot hkcr = RegRoot::ClassesRoot;
    const RegRoot hkcu = RegRoot::CurrentUser;
    const RegRoot hklm = RegRoot::LocalMachine;
    // Both lambdas walk each view of the path and stop between views on cancel; the caller still
    // has to test the flag after them.
    const auto keys = [&](RegRoot root, const QString &path) {
        for (const QString &view : viewsOf(m_environment, root, path)) {
            EnumerateRegKeys(c, root, view, section);
            if (blnCancelScan)
                return;
        }
    };
    const auto values = [&](RegRoot root, const QString &path) {
        for (const QString &view : viewsOf(m_environment, root, path)) {
            EnumerateRegKeyValues(c, root, view, section);
            if (blnCancelScan)
                return;
        }
    };
    // Adding 1 gives section numbers from 1; numbers 6 and 13 have no case and reach default, so
    // they are counted without a walk.
    switch (row + 1) {
    case 1:
        // Key names are enumerated only in the classes-root CLSID key itself, not in its 32-bit
        // twin.
        EnumerateRegKeyNames(c, hkcr, QStringLiteral("CLSID"));
        if (blnCancelScan)
            return false;
        keys(hkcr, QStringLiteral("TypeLib"));
        break;
    case 2:
        keys(hkcr, QStringLiteral("CLSID"));
        if (blnCancelScan)
            return false;
        break;
    case 3:
        keys(hklm, QStringLiteral("SOFTWARE\\Classes\\CLSID"));
        if (blnCancelScan)
            return false;
        keys(hkcr, QStringLiteral("Applications"));
        break;
    // Cases with no cancel test after their last walk still count the section when cancelled;
    // ScanRegistryAndHardDisk stops after the row.
    case 4: keys(hkcu, QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts")); break;
    case 5:
        keys(hklm, kAppPaths);
        values(hkcu, QStringLiteral("Software\\Microsoft\\Windows\\ShellNoRoam\\MUICache"));
        break;
    case 7:
        // Version 2 reads the Windows NT fonts key; any other version reads the Windows one.
        if (c.version() == 2)
            values(hklm, QStringLiteral("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts"));
        else
            values(hklm, QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Fonts"));
        if (blnCancelScan)
            return false;
        break;
    case 8:
        values(hklm, QStringLiteral("SOFTWARE\\Microsoft\\Windows\\Help"));
        if (blnCancelScan)
            return false;
        values(hklm, QStringLiteral("SOFTWARE\\Microsoft\\Windows\\HTML Help"));
        break;
    case 9:
        keys(hklm, QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools"));
        if (blnCancelScan)
            return false;
        values(hklm, QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs"));
        break;
    case 10:
        // The machine root is walked before the user root, and under each root the subkeys before
        // the values.
        for (const RegRoot root : {hklm, hkcu}) {
            keys(root, kRun);
            if (blnCancelScan)
                return false;
            values(root, kRun);
            if (blnCancelScan)
                return false;
        }
        keys(hkcu,
             QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\MenuOrder\\Start Menu\\Programs"));
        break;
    case 11:
        keys(hklm, QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall"));
        if (blnCancelScan)
            return false;
        break;
    case 12:
        values(hklm, QStringLiteral("SYSTEM\\CurrentControlSet\\Control\\VirtualDeviceDrivers"));
        if (blnCancelScan)
            return false;
        break;
    default: // "Device Drivers" and "MS-Dos Shortcuts" walk nothing
        break;
    }
    // A row is counted only when it was not left early on cancel.
    countSection(row);
    return true;
}

bool RegistryScanner::runDriveStep(int row)
{
    showKey(QStringLiteral("Scanning..."), true);
    // Only the section names for drives C to G are matched; a row for any other letter runs no
    // search yet returns true.
    for (const char letter : {'C', 'D', 'E', 'F', 'G'}) {
        if (blnCancelScan)
            return false;
        const QString name = shortcutSectionName(QLatin1Char(letter));
        if (lvwRegistryvaluesScan.at(row).name == name) {
            // The search is given the whole section table along with this row's name.
            GetAllHardDrives(m_context, lvwRegistryvaluesScan, name);
            countSection(row);
        }
    }
    // False tells the caller to stop when the search was cancelled.
    return !blnCancelScan;
}

void RegistryScanner::ScanRegistryAndHardDisk()
{
    trapErrors(QStringLiteral("ScanRegistryAndHardDisk of frmMain"), [&] {
        // Every scan starts from the hive files as they are now: Wine or another program may
        // have written them since they were read. One that cannot be read again would be walked
        // as an empty registry, in which nothing is ever broken.
        registryRead.clear();
        registryUnreadable.clear();
        Registry &registry = m_environment.registry();
        // If the hives cannot be reloaded, the error text is kept and no row runs; the statuses
        // from the last scan are not cleared.
        if (!registry.reloadChanged()) {
            registryUnreadable = registry.errorString();
            return;
        }
        // The stamp is taken only after a successful reload, and the file-system cache and context
        // are reset so no earlier results carry over.
        registryRead = registry.readStamp();
        m_environment.dropFileSystemCache();
        m_context.reset();
        for (ScanSection &section : lvwRegistryvaluesScan) {
            section.status.clear();
            section.problems.clear();
            letPendingEventsRun();
        }
        const int rows = int(lvwRegistryvaluesScan.size());
        for (int row = 0; row < rows; ++row) {
            if (lvwRegistryvaluesScan.at(row).checked) {
                // Cancel is tested before each checked row starts, so a cancelled scan leaves
                // later rows with cleared statuses.
                if (blnCancelScan)
                    return;
                lvwRegistryvaluesScan[row].status = QStringLiteral("Scanning");
                Q_EMIT sectionStarted(row);
                // row picks the kind of work: below kRegistryRows a registry walk, below
                // kLastDriveRow a drive search, otherwise none.
                if (row < kRegistryRows) {
                    if (blnCancelScan || !runRegistryRow(row))
                        return;
                } else if (row < kLastDriveRow) {
                    if (!runDriveStep(row))
                        return;
                }
                lvwRegistryvaluesScan[row].status = QStringLiteral("FINISHED");
                Q_EMIT sectionFinished(row);
            }
            if (blnCancelScan)
                return;
            // The running problem count is sent after every row, checked or not.
            Q_EMIT problemCountChanged(int(lvwErrors.size()));
            letPendingEventsRun();
        }
    });
}

} // namespace scan
