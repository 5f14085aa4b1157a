#include "cleaner/scan/registryscanner.h"

#include "cleaner/scan/errorlog.h"
#include "cleaner/scan/registrywalk.h"
#include "cleaner/scan/shortcutsearch.h"

#include <QCoreApplication>

namespace {

constexpr int kRegistryRows = 13;
constexpr int kLastDriveRow = 18;

const QString kAppPaths = QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths");
const QString kRun = QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run");

} // namespace

RegistryScanner::RegistryScanner(ScanEnvironment &environment, QObject *parent)
    : QObject(parent), m_environment(environment), m_context(environment, lvwErrors)
{
    m_context.letPendingEventsRun = [this] { letPendingEventsRun(); };
    m_context.showKey = [this](const QString &text) { Q_EMIT keyVisited(text); };
    m_context.showValue = [this](const QString &text) { Q_EMIT valueExamined(text); };
}

void RegistryScanner::setPendingEventsHook(std::function<void()> hook)
{
    m_pendingEvents = std::move(hook);
}

void RegistryScanner::letPendingEventsRun()
{
    if (m_pendingEvents)
        m_pendingEvents();
    else if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

void RegistryScanner::LoadRegistryValues()
{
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
        for (const WinDrive &drive : m_environment.drives()) {
            if (drive.type == WinDrive::Type::Fixed)
                lvwRegistryvaluesScan.append({shortcutSectionName(drive.letter), QString(), QString(),
                                              QStringLiteral("High"), true});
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
    blnCancelScan = false;
    lvwErrors.clear();
    ScanRegistryAndHardDisk();
}

qint32 RegistryScanner::GetProblemsinActiveEx(const QString &section)
{
    qint32 count = 0;
    const bool counted = trapErrors(QStringLiteral("GetProblemsinActiveEx of frmMain"), [&] {
        for (qsizetype i = 0; i < lvwErrors.size(); ++i) {
            if (lvwErrors.at(i).Section == section && !lvwErrors.at(i).MainKey.isEmpty())
                ++count;
            letPendingEventsRun();
        }
    });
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
    switch (row + 1) {
    case 1:
        EnumerateRegKeyNames(c, hkcr, QStringLiteral("CLSID"));
        if (blnCancelScan)
            return false;
        EnumerateRegKeys(c, hkcr, QStringLiteral("TypeLib"), section);
        break;
    case 2:
        EnumerateRegKeys(c, hkcr, QStringLiteral("CLSID"), section);
        if (blnCancelScan)
            return false;
        break;
    case 3:
        EnumerateRegKeys(c, hklm, QStringLiteral("SOFTWARE\\Classes\\CLSID"), section);
        if (blnCancelScan)
            return false;
        EnumerateRegKeys(c, hkcr, QStringLiteral("Applications"), section);
        break;
    case 4:
        EnumerateRegKeys(c, hkcu, QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts"),
                         section);
        break;
    case 5:
        EnumerateRegKeys(c, hklm, kAppPaths, section);
        EnumerateRegKeyValues(c, hkcu, QStringLiteral("Software\\Microsoft\\Windows\\ShellNoRoam\\MUICache"), section);
        break;
    case 7:
        if (c.version() == 2)
            EnumerateRegKeyValues(c, hklm, QStringLiteral("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts"),
                                  section);
        else
            EnumerateRegKeyValues(c, hklm, QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Fonts"),
                                  section);
        if (blnCancelScan)
            return false;
        break;
    case 8:
        EnumerateRegKeyValues(c, hklm, QStringLiteral("SOFTWARE\\Microsoft\\Windows\\Help"), section);
        if (blnCancelScan)
            return false;
        EnumerateRegKeyValues(c, hklm, QStringLiteral("SOFTWARE\\Microsoft\\Windows\\HTML Help"), section);
        break;
    case 9:
        EnumerateRegKeys(c, hklm, QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools"), section);
        if (blnCancelScan)
            return false;
        EnumerateRegKeyValues(c, hklm, QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs"),
                              section);
        break;
    case 10:
        for (const RegRoot root : {hklm, hkcu}) {
            EnumerateRegKeys(c, root, kRun, section);
            if (blnCancelScan)
                return false;
            EnumerateRegKeyValues(c, root, kRun, section);
            if (blnCancelScan)
                return false;
        }
        EnumerateRegKeys(c, hkcu,
                         QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\MenuOrder\\Start Menu\\Programs"),
                         section);
        break;
    case 11:
        EnumerateRegKeys(c, hklm, QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall"), section);
        if (blnCancelScan)
            return false;
        break;
    case 12:
        EnumerateRegKeyValues(c, hklm, QStringLiteral("SYSTEM\\CurrentControlSet\\Control\\VirtualDeviceDrivers"),
                              section);
        if (blnCancelScan)
            return false;
        break;
    default: // "Device Drivers" and "MS-Dos Shortcuts" walk nothing
        break;
    }
    countSection(row);
    return true;
}

bool RegistryScanner::runDriveStep(int row)
{
    Q_EMIT keyVisited(QStringLiteral("Scanning..."));
    for (const char letter : {'C', 'D', 'E', 'F', 'G'}) {
        if (blnCancelScan)
            return false;
        const QString name = shortcutSectionName(QLatin1Char(letter));
        if (lvwRegistryvaluesScan.at(row).name == name) {
            GetAllHardDrives(m_context, lvwRegistryvaluesScan, name);
            countSection(row);
        }
    }
    return !blnCancelScan;
}

void RegistryScanner::ScanRegistryAndHardDisk()
{
    trapErrors(QStringLiteral("ScanRegistryAndHardDisk of frmMain"), [&] {
        m_environment.beginScan();
        m_context.reset();
        for (ScanSection &section : lvwRegistryvaluesScan) {
            section.status.clear();
            section.problems.clear();
            letPendingEventsRun();
        }
        const int rows = int(lvwRegistryvaluesScan.size());
        for (int row = 0; row < rows; ++row) {
            if (lvwRegistryvaluesScan.at(row).checked) {
                if (blnCancelScan)
                    return;
                lvwRegistryvaluesScan[row].status = QStringLiteral("Scanning");
                Q_EMIT sectionStarted(row);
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
            Q_EMIT problemCountChanged(int(lvwErrors.size()));
            letPendingEventsRun();
        }
    });
}
