#pragma once

#include "cleaner/app/backupfile.h"
#include "cleaner/app/registrychanges.h"
#include "cleaner/scan/problemrecord.h"
#include "cleaner/scan/scansection.h"

#include <QList>
#include <QMainWindow>
#include <QString>

#include <memory>
#include <optional>

class QAction;
class QMenu;
class QStackedWidget;
class QTimer;

namespace registry {
class SettingsStore;
}
namespace scan {
class RegistryScanner;
}

namespace app {

class CommandColumn;
class Installation;
class ResultsPage;
class ScanPage;
class StartPage;
class clsTray;
class frmInitailizingDrivers;

struct NewerValue;

// The question the restore asks before it undoes a change made after the repair.
QString newerValueQuestion(const NewerValue &newer);

// The main window of the cleaner: the left column of commands, the three screens (each a
// page that owns its controls), the menus and the notification-area icon. It runs the scan,
// the repair and the restore, and moves between the screens as they go.
class frmMain : public QMainWindow
{
    Q_OBJECT

public:
    enum class Busy { Idle, Scanning, Repairing, Restoring };

    frmMain(Installation &installation, registry::SettingsStore &settings, const QString &programFolder,
            const QString &strVersion, QWidget *parent = nullptr);
    ~frmMain() override;

    // The hidden lists: the problems of the last scan or loaded backup, and the sections.
    QList<scan::ProblemRecord> lvwErrors;
    QList<scan::ScanSection> lvwRegistryvaluesScan;

    Busy busy() const { return m_busy; }
    QString strBackupPath() const { return m_strBackupPath; }
    // Product name + " v" + version: the tray tip and the first tray menu item.
    QString trayCaption() const;
    clsTray &objTray() { return *m_tray; }
    // The "-Quick" start: one quick scan, the first time only.
    void runQuickScanOnce();
    // The first show: none at all when the options say to start in the notification area.
    void showAtStart();
    // What a scan does without the scan engine's walks: for tests that bring their rows.
    void showScanResults();

    // The commands, as their buttons and menu items run them.
    void cmdQuickScan_Click();
    void cmdDeepScan_Click();
    void cmdCancel_Click();
    void cmdRepairCorruptFiles_Click();
    void cmdRestore_Click();
    void cmdRestoreNow_Click();
    void ExitApplication();
    void mnuShowSaltrune_Click();

    // Controls, named as the form names them. The left column and each screen own theirs.
    CommandColumn *leftColumn;
    QStackedWidget *screens;
    StartPage *picMain;
    ScanPage *picScanning;
    ResultsPage *PicResults;
    QTimer *tmrUnload;
    QMenu *mnuAction, *mnuTools, *mnuFile, *mnuHelp, *mnuTray;
    QAction *mnuAQuickScan, *mnuADeepScan, *mnuARestore, *mnuAInternetSystemCleaner, *mnuExit;
    QAction *mnuTOptionsAndSettings;
    QAction *mnuFileScanforProblems, *MnuFileSpeedUpMyComputer, *mnuFileSpeedUpMyInternet, *mnuFilePrintListofErrors,
        *mnuFileExit;
    QAction *mnuHOnlineHelp, *mnuHelpAboutThisProgram;
    QAction *mnuShowSaltrune, *mnuCloseThisMenu, *mnuTrayExit;

Q_SIGNALS:
    void programEnded();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildLeftColumn();
    void buildScreens();
    void buildMenus();
    void connectScanner();
    void Form_Load();
    void showScreen(QWidget *screen);
    void startScan(bool deep);
    void EndScan();
    void LoadResultsTree(const QString &mode);
    bool refuseWhileBusy();
    // The exit roads' test: refused while work runs (saying why), else the user is asked.
    bool closeConfirmed();
    // Runs work with the form busy as state; it is idle again however work ends.
    template <typename Work>
    auto whileBusy(Busy state, Work work);
    void shutdown();
    void hideIntoTray();
    bool takeBackup();

    Installation &m_installation;
    registry::SettingsStore &m_settings;
    QString m_programFolder;
    QString m_strVersion;
    std::unique_ptr<scan::RegistryScanner> m_scanner;
    clsTray *m_tray;
    frmInitailizingDrivers *m_initializing;
    QString m_strBackupPath;
    // The read of the registry the shown scan results come from; the repair keeps to it.
    std::optional<RegistryRead> m_scannedRead;
    // The backup loaded for the restore; its records are the problem list's rows.
    backupfile::Contents m_loadedBackup;
    Busy m_busy = Busy::Idle;
    bool m_blnAutoScanDone = false;
};

} // namespace app
