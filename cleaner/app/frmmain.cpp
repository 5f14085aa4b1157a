/*
 * Builds the main window and runs the scan, repair and restore flows. The constructor assembles a
 * command column, a stack of start, scanning and results screens, the menus and a tray icon. It
 * creates a RegistryScanner only when the installation has a scan environment. Scan results land
 * in lvwErrors and lvwRegistryvaluesScan, which the repair and Restore Now read later; m_busy, set
 * through whileBusy, allows one long job at a time and blocks exit meanwhile. Closing, the exit
 * menus and logoff all pass through closeConfirmed and end in shutdown.
 */
#include "cleaner/app/frmmain.h"
#include "cleaner/app/productname.h"

#include "cleaner/app/backupnames.h"
#include "cleaner/app/clstray.h"
#include "cleaner/app/commandcolumn.h"
#include "cleaner/app/frminitailizingdrivers.h"
#include "cleaner/app/frmrestore.h"
#include "cleaner/app/handler.h"
#include "cleaner/app/messageboxes.h"
#include "cleaner/app/installation.h"
#include "cleaner/app/repairjob.h"
#include "cleaner/app/restorejob.h"
#include "cleaner/app/resultspage.h"
#include "cleaner/app/scanpage.h"
#include "cleaner/app/startpage.h"
#include "cleaner/app/toolmenus.h"
#include "cleaner/scan/recheck.h"
#include "cleaner/scan/registryscanner.h"
#include "cleaner/scan/scancontext.h"
#include "platform/registry/settingsstore.h"
#include "platform/ui/dialoggeometry.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "platform/ui/named.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QSessionManager>
#include <QStackedWidget>
#include <QTimer>

using namespace registry;
using namespace scan;
using namespace ui;

namespace app {

frmMain::frmMain(Installation &installation, SettingsStore &settings, const QString &programFolder,
                 const QString &strVersion, QWidget *parent)
    : QMainWindow(parent), m_installation(installation), m_settings(settings), m_programFolder(programFolder),
      m_strVersion(strVersion)
{
    setObjectName(QStringLiteral("frmMain"));
    // This fixed-size hint works together with setFixedSize(780, 540) in Form_Load.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setWindowIcon(QIcon(programFolder + QStringLiteral("/saltrune.png")));

    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("frmMainBody"));
    central->setStyleSheet(QStringLiteral("#frmMainBody { background: rgb(216, 229, 238); }"));
    setCentralWidget(central);
    buildLeftColumn();
    buildScreens();
    auto *layout = new QHBoxLayout(central);
    layout->addWidget(leftColumn);
    layout->addWidget(screens, 1);

    // The timer lets shutdown run from the event loop after the close or logoff handler has
    // returned, rather than inside it.
    tmrUnload = named(new QTimer(this), "tmrUnload");
    tmrUnload->setInterval(100);
    connect(tmrUnload, &QTimer::timeout, this, handler("tmrUnload_Timer of frmMain", [this] {
                tmrUnload->stop();
                shutdown();
            }));

    buildMenus();
    m_tray = new clsTray(this);
    connect(m_tray, &clsTray::restoreRequested, this, handler("MouseMove of frmMain", [this] {
                // Tray restore requests are ignored unless the window is living in the tray.
                if (!m_tray->bRunningInTray())
                    return;
                mnuShowSaltrune_Click();
                mnuTray->hide();
            }));
    // The initializing notice is created as a child here but is never shown by this form.
    m_initializing = new frmInitailizingDrivers(this);

    // The scanner is connected before Form_Load; without an environment m_scanner stays null, and
    // each scan reports the installation's problem instead.
    connectScanner();
    trapErrors(QStringLiteral("Form_Load  of frmMain"), [this] { Form_Load(); });

    // Logging off asks the same question as closing the window and is refused either way;
    // after Yes the program ends by itself.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &manager) {
        ui::guard([&] {
            trapErrors(QStringLiteral("Form_QueryUnload of frmMain"), [&] {
                // When no interaction is allowed, no question is asked and the timer is not
                // started.
                if (manager.allowsInteraction()) {
                    if (closeConfirmed())
                        tmrUnload->start();
                    manager.release();
                }
                manager.cancel();
            });
        });
    });
}

// Defaulted here, where RegistryScanner is a complete type, so that the unique_ptr in m_scanner
// can destroy it.
frmMain::~frmMain() = default;

void frmMain::buildLeftColumn()
{
    leftColumn = new CommandColumn(m_programFolder, centralWidget());
    connect(leftColumn, &CommandColumn::quickScanClicked, this, ui::guarded([this] { cmdQuickScan_Click(); }));
    connect(leftColumn, &CommandColumn::deepScanClicked, this, ui::guarded([this] { cmdDeepScan_Click(); }));
    connect(leftColumn, &CommandColumn::restoreClicked, this, ui::guarded([this] { cmdRestore_Click(); }));
}

void frmMain::buildScreens()
{
    screens = named(new QStackedWidget(centralWidget()), "screens");
    picMain = new StartPage(m_programFolder);
    picScanning = new ScanPage(m_programFolder);
    PicResults = new ResultsPage(lvwErrors, m_programFolder);
    screens->addWidget(picMain);
    screens->addWidget(picScanning);
    screens->addWidget(PicResults);
    connect(picScanning, &ScanPage::cancelClicked, this, ui::guarded([this] { cmdCancel_Click(); }));
    connect(PicResults, &ResultsPage::repairClicked, this, ui::guarded([this] { cmdRepairCorruptFiles_Click(); }));
    connect(PicResults, &ResultsPage::restoreNowClicked, this, ui::guarded([this] { cmdRestoreNow_Click(); }));
}

void frmMain::buildMenus()
{
    QMenuBar *bar = menuBar();
    mnuAction = named(bar->addMenu(QStringLiteral("Action")), "mnuAction");
    mnuAQuickScan = named(mnuAction->addAction(QStringLiteral("&Quick Scan")), "mnuAQuickScan");
    mnuADeepScan = named(mnuAction->addAction(QStringLiteral("&Deep Scan")), "mnuADeepScan");
    mnuARestore = named(mnuAction->addAction(QStringLiteral("&Restore")), "mnuARestore");
    mnuAInternetSystemCleaner = named(mnuAction->addAction(QStringLiteral("Internet && System &Cleaner")),
                                      "mnuAInternetSystemCleaner");
    // The action stays hidden but is still handed to ToolMenus with the others.
    mnuAInternetSystemCleaner->setVisible(false);
    mnuAction->addSeparator();
    mnuExit = named(mnuAction->addAction(QStringLiteral("E&xit")), "mnuExit");

    mnuTools = named(bar->addMenu(QStringLiteral("&Settings")), "mnuTools");
    mnuTOptionsAndSettings = named(mnuTools->addAction(QStringLiteral("Options")), "mnuTOptionsAndSettings");

    mnuFile = named(bar->addMenu(QStringLiteral("File")), "mnuFile");
    mnuFile->menuAction()->setVisible(false); // kept, never shown
    mnuFileScanforProblems = named(mnuFile->addAction(QStringLiteral("Scan for problems")), "mnuFileScanforProblems");
    MnuFileSpeedUpMyComputer = named(mnuFile->addAction(QStringLiteral("Speed Up My Computer")),
                                     "MnuFileSpeedUpMyComputer");
    mnuFileSpeedUpMyInternet = named(mnuFile->addAction(QStringLiteral("Speed Up My Internet")),
                                     "mnuFileSpeedUpMyInternet");
    mnuFilePrintListofErrors = named(mnuFile->addAction(QStringLiteral("Print List of Errors")),
                                     "mnuFilePrintListofErrors");
    mnuFile->addSeparator();
    mnuFileExit = named(mnuFile->addAction(QStringLiteral("Exit")), "mnuFileExit");

    mnuHelp = named(bar->addMenu(QStringLiteral("Help")), "mnuHelp");
    // Both help items start without text; Form_Load names them after the product.
    mnuHOnlineHelp = named(mnuHelp->addAction(QString()), "mnuHOnlineHelp");
    mnuHelp->addSeparator();
    mnuHelpAboutThisProgram = named(mnuHelp->addAction(QString()), "mnuHelpAboutThisProgram");

    mnuTray = named(new QMenu(QStringLiteral("Tray Menu"), this), "mnuTray");
    mnuShowSaltrune = named(mnuTray->addAction(QString()), "mnuShowSaltrune");
    mnuCloseThisMenu = named(mnuTray->addAction(QStringLiteral("Close this menu")), "mnuCloseThisMenu");
    mnuTray->addSeparator();
    mnuTrayExit = named(mnuTray->addAction(QStringLiteral("Exit")), "mnuTrayExit");

    connect(mnuAQuickScan, &QAction::triggered, this, ui::guarded([this] { cmdQuickScan_Click(); }));
    connect(mnuADeepScan, &QAction::triggered, this, ui::guarded([this] { cmdDeepScan_Click(); }));
    connect(mnuARestore, &QAction::triggered, this, ui::guarded([this] { cmdRestore_Click(); }));
    connect(mnuExit, &QAction::triggered, this, ui::guarded([this] { ExitApplication(); }));
    connect(mnuTrayExit, &QAction::triggered, this, ui::guarded([this] { ExitApplication(); }));
    connect(mnuShowSaltrune, &QAction::triggered, this, ui::guarded([this] { mnuShowSaltrune_Click(); }));
    // lvwErrors is passed through a lambda, so ToolMenus gets the error list as it is when asked,
    // not as it was at construction.
    auto *tools = new ToolMenus(
        this,
        {mnuTOptionsAndSettings, MnuFileSpeedUpMyComputer, mnuFileSpeedUpMyInternet, mnuFilePrintListofErrors,
         mnuAInternetSystemCleaner, mnuHOnlineHelp, mnuHelpAboutThisProgram},
        m_installation, m_settings, m_programFolder, m_strVersion, [this] { return lvwErrors; });
    tools->setObjectName(QStringLiteral("toolMenus"));
}

void frmMain::connectScanner()
{
    ScanEnvironment *environment = m_installation.environment();
    if (!environment)
        return;
    m_scanner = std::make_unique<RegistryScanner>(*environment);
    connect(m_scanner.get(), &RegistryScanner::sectionStarted, this,
            [this](int row) { picScanning->addProgressRow(row, m_scanner->lvwRegistryvaluesScan.at(row)); });
    connect(m_scanner.get(), &RegistryScanner::sectionCounted, this,
            [this](int row) { picScanning->updateProgressRow(row, m_scanner->lvwRegistryvaluesScan.at(row)); });
    connect(m_scanner.get(), &RegistryScanner::keyShown, picScanning, &ScanPage::showKey);
    connect(m_scanner.get(), &RegistryScanner::valueShown, picScanning, &ScanPage::showValue);
    connect(m_scanner.get(), &RegistryScanner::problemCountChanged, PicResults, &ResultsPage::showProblemCount);
}

void frmMain::Form_Load()
{
    setWindowTitle(productName);
    showScreen(picMain);
    mnuHelpAboutThisProgram->setText(QStringLiteral("About ") + productName);
    mnuHOnlineHelp->setText(productName + QStringLiteral(" Online Help..."));
    m_tray->ShowIcon(*this, mnuTray);
    m_tray->ChangeToolTip(*this, trayCaption());
    mnuShowSaltrune->setText(trayCaption());
    mnuFileScanforProblems->setEnabled(false);
    setFixedSize(QSize(780, 540));
    // Only the exact text "True" minimises the window at start; "true" or any other value leaves
    // it normal.
    if (m_settings.getSetting(productName, QStringLiteral("Options"), QStringLiteral("chkMinimizeToSysTray"),
                              QStringLiteral("False"))
        == QLatin1String("True"))
        setWindowState(Qt::WindowMinimized);
}

QString frmMain::trayCaption() const
{
    // With version "2.1" the caption is productName + " v2.1", used for the tray tooltip and the
    // tray menu item.
    return productName + QStringLiteral(" v") + m_strVersion;
}

void frmMain::showScreen(QWidget *screen)
{
    screens->setCurrentWidget(screen);
}

void frmMain::runQuickScanOnce()
{
    // The flag is set before the scan, so the automatic quick scan runs at most once, even if it
    // fails.
    trapErrors(QStringLiteral("Form_Activate of frmMain"), [this] {
        if (m_blnAutoScanDone)
            return;
        m_blnAutoScanDone = true;
        cmdQuickScan_Click();
    });
}

void frmMain::showAtStart()
{
    // When the window starts minimised and a tray exists, it is not shown; it stays hidden until
    // restored from the tray.
    ui::centreOnScreen(*this);
    if (!isMinimized()) {
        show();
        return;
    }
    if (!m_tray->bRunningInTray())
        showMinimized(); // no notification area to live in
}

void frmMain::cmdQuickScan_Click()
{
    // The label is spelt as the program always wrote it in its error log: keep it.
    trapErrors(QStringLiteral("cmdQucikScan of frmMain"), [this] { startScan(false); });
}

void frmMain::cmdDeepScan_Click()
{
    // If the deep scan throws while nothing is marked busy, EndScan puts the menus and command
    // column back and shows the outcome screen.
    if (!trapErrors(QStringLiteral("cmdDeepScan of frmMain"), [this] { startScan(true); }) && m_busy == Busy::Idle)
        EndScan();
}

// The Idle guard resets m_busy when work returns or throws, and the work's result is passed back
// to the caller.
template <typename Work>
auto frmMain::whileBusy(Busy state, Work work)
{
    m_busy = state;
    struct Idle
    {
        frmMain *form;
        ~Idle() { form->m_busy = Busy::Idle; }
    } idle{this};
    return work();
}

void frmMain::startScan(bool deep)
{
    // Re-entry while busy is ignored, since the processEvents calls during long jobs can deliver
    // further clicks.
    if (m_busy != Busy::Idle)
        return;
    if (!m_scanner) {
        info(m_installation.problem());
        return;
    }
    PicResults->beginScan();
    for (QAction *a : {mnuAQuickScan, mnuADeepScan, mnuARestore})
        a->setEnabled(false);
    showScreen(picScanning);
    lvwErrors.clear();
    picScanning->beginScan();
    leftColumn->setCommandsEnabled(false);

    // The scan runs synchronously, and its errors and sections are copied only after it returns.
    whileBusy(Busy::Scanning, [&] {
        m_scanner->scan(deep ? RegistryScanner::Mode::Deep : RegistryScanner::Mode::Quick);
        lvwErrors = m_scanner->lvwErrors;
        lvwRegistryvaluesScan = m_scanner->lvwRegistryvaluesScan;
    });
    EndScan();
}

void frmMain::cmdCancel_Click()
{
    trapErrors(QStringLiteral("cmdCancel_Click of frmMain"), [this] {
        // The flag also stops EndScan from congratulating when the cancelled scan found nothing.
        blnCancelScan = true;
        picScanning->stopScan();
        leftColumn->setCommandsEnabled(true);
        showScreen(PicResults);
    });
}

void frmMain::EndScan()
{
    trapErrors(QStringLiteral("EndScan of frmMain"), [this] {
        PicResults->endScan();
        picScanning->endScan();
        for (QAction *a : {mnuAQuickScan, mnuADeepScan, mnuARestore})
            a->setEnabled(true);
        leftColumn->setCommandsEnabled(true);
        // An unreadable registry takes precedence over an empty result: the start page is shown
        // with the reason.
        if (m_scanner && !m_scanner->registryUnreadable.isEmpty()) {
            showScreen(picMain);
            info(QStringLiteral("The registry could not be read, so it was not scanned.\r\n\r\n")
                 + m_scanner->registryUnreadable);
            return;
        }
        if (lvwErrors.isEmpty()) {
            showScreen(picMain);
            if (!blnCancelScan)
                info(QStringLiteral("Congratulations!!! No problem found."));
            return;
        }
        // Reaching here means at least one problem was found.
        showScanResults();
    });
}

void frmMain::showScanResults()
{
    // Reset first, so that an earlier read is not kept when neither the scanner nor the
    // installation can supply one.
    m_scannedRead.reset();
    // The read the scan walked, not the one held now: the repair must not act on another.
    if (m_scanner && !m_scanner->registryRead.isEmpty())
        m_scannedRead = m_scanner->registryRead;
    else if (RegistryChanges *registry = m_installation.registryChanges())
        m_scannedRead = registry->currentRead();
    LoadResultsTree(QStringLiteral("Results"));
    PicResults->showProblems();
    showScreen(PicResults);
}

void frmMain::LoadResultsTree(const QString &mode)
{
    QList<ScanSection> sections;
    trapErrors(QStringLiteral("LoadResultsTree of frmMain"), [&] {
        // Without a scanner the default section table is built only when none is held yet.
        if (m_scanner) {
            m_scanner->LoadRegistryValuesDeep();
            lvwRegistryvaluesScan = m_scanner->lvwRegistryvaluesScan;
        } else if (lvwRegistryvaluesScan.isEmpty()) {
            lvwRegistryvaluesScan = ScanSectionTable();
        }
        sections = lvwRegistryvaluesScan;
    });
    // The results page is loaded even when gathering failed, with whatever sections were
    // collected, possibly none.
    PicResults->LoadResultsTree(mode, sections);
}

bool frmMain::takeBackup()
{
    // Backups are on by default; any stored value other than "True" turns them off.
    return m_settings.getSetting(productName, QStringLiteral("Options"), QStringLiteral("chkTakeBackup"),
                                 QStringLiteral("True"))
           == QLatin1String("True");
}

void frmMain::cmdRepairCorruptFiles_Click()
{
    if (m_busy != Busy::Idle)
        return;
    // Hides the progress and status and returns to the start page; it is used both when there is
    // nothing to repair and after a finished repair.
    auto finish = [this] {
        picScanning->hideProgress();
        PicResults->hideActionStatus();
        showScreen(picMain);
    };
    if (lvwErrors.isEmpty()) {
        info(QStringLiteral("There are no corrupted Windows Registry entries to be repaired on your PC."));
        finish();
        return;
    }
    // Answering No leaves the results page and lvwErrors as they are.
    if (!confirm(productName
                 + QStringLiteral(" will now fix your Windows Registry problems. Do you want to proceed? ")))
        return;
    RegistryChanges *registry = m_installation.registryChanges();
    if (!registry) {
        info(QStringLiteral("Nothing was repaired.\r\n\r\n") + m_installation.problem());
        return;
    }
    // The progress range is the number of problem records, e.g. 12 rows gives progress 0 to 12.
    PicResults->beginRepair(int(lvwErrors.size()));

    RepairJob job(*registry, *m_installation.paths());
    if (ScanEnvironment *environment = m_installation.environment()) {
        environment->dropFileSystemCache(); // the drives as they are now, not as the scan listed them
        // Each record is checked against the drives as they are now, and only when an environment
        // exists.
        job.stillBroken = [environment](const ProblemRecord &record) { return isStillBroken(*environment, record); };
    }
    // The job is given the read the scan walked, captured in showScanResults or reset by a backup
    // load.
    job.scannedRead = m_scannedRead;
    job.takeBackup = takeBackup();
    // This is the same Backup folder that cmdRestore_Click offers to frmRestore.
    job.backupFolder = m_programFolder + QStringLiteral("/Backup");
    // After each repaired row the progress updates and pending events are handled.
    job.rowDone = [this](int done) {
        PicResults->showRepairProgress(done);
        QCoreApplication::processEvents();
    };
    const RepairReport report = whileBusy(Busy::Repairing, [&] { return job.run(lvwErrors); });
    // A stopped repair stays on the results page with its reason and skips the status clearing
    // below.
    if (report.stoppedAt != RepairReport::Stop::None) {
        PicResults->repairStopped();
        info(report.message());
        return;
    }
    // Each section's status is cleared once the repair has completed without stopping.
    for (ScanSection &section : lvwRegistryvaluesScan) {
        section.status.clear();
        QCoreApplication::processEvents();
    }
    PicResults->hideActionProgress();
    finish();
    info(report.message());
}

void frmMain::cmdRestore_Click()
{
    if (m_busy != Busy::Idle)
        return;
    trapErrors(QStringLiteral("cmdRestore of frmMain"), [this] {
        const PrefixPaths *paths = m_installation.paths();
        // An installation without paths gives frmRestore an empty prefix folder.
        frmRestore dialog(m_programFolder + QStringLiteral("/Backup"), paths ? paths->prefixFolder() : QString(), this);
        ui::showModal(dialog);
        m_strBackupPath = dialog.strBackupPath();
        // An empty path means the dialog was left without choosing a backup.
        if (m_strBackupPath.isEmpty())
            return;
        PicResults->beginBackupLoad();
        showScreen(PicResults);
        lvwErrors.clear();
        // The loaded records replace the scan results, and the scan's read is dropped, since the
        // list no longer comes from a scan.
        const backupfile::Contents backup = backupfile::read(m_strBackupPath);
        lvwErrors = backup.records;
        m_scannedRead.reset();
        // The whole backup is kept for Restore Now, which pairs it with the current lvwErrors.
        m_loadedBackup = backup;
        // With no records the results page stays in its backup-load state.
        if (lvwErrors.isEmpty()) {
            info(QStringLiteral("No record has been found in the restore file ")
                 + QDir::toNativeSeparators(m_strBackupPath) + QStringLiteral("."));
            return;
        }
        LoadResultsTree(QStringLiteral("Restore"));
        showScreen(PicResults);
        PicResults->showBackupLoaded();
    });
}

void frmMain::cmdRestoreNow_Click()
{
    if (m_busy != Busy::Idle)
        return;
    // The archive path is derived from the chosen backup path.
    const QString archive = backupnames::archivePathFor(m_strBackupPath);
    // The button is turned back on only when there is no registry or the restore is refused or
    // fails; after a success, or with an empty list, it stays off.
    PicResults->setRestoreNowEnabled(false);
    if (lvwErrors.isEmpty()) {
        info(QStringLiteral("No item found to restore."));
        return;
    }
    RegistryChanges *registry = m_installation.registryChanges();
    if (!registry) {
        PicResults->setRestoreNowEnabled(true);
        info(QStringLiteral("Nothing was restored.\r\n\r\n") + m_installation.problem());
        return;
    }
    if (ScanEnvironment *environment = m_installation.environment())
        environment->dropFileSystemCache();
    RestoreJob job(*registry, *m_installation.paths());
    job.rowStarted = [this](const QString &text) {
        PicResults->showActionStatus(text);
        QCoreApplication::processEvents();
    };
    // The user is asked for each value changed after the repair, using newerValueQuestion.
    job.replaceNewer = [](const NewerValue &newer) { return confirm(newerValueQuestion(newer)); };
    // A copy of the loaded backup is sent with its records replaced by the list now held.
    backupfile::Contents backup = m_loadedBackup;
    backup.records = lvwErrors;
    const RestoreReport report = whileBusy(Busy::Restoring, [&] { return job.run(backup, archive); });
    if (report.refused || !report.reason.isEmpty()) {
        PicResults->setRestoreNowEnabled(true);
        info(report.message());
        return;
    }
    info(report.message());
    // After a restore the scanning screen shows the backup's file name and the counts of values
    // and files restored.
    showScreen(picScanning);
    picScanning->showRestored(QFileInfo(m_strBackupPath).fileName(), report.valuesRestored, report.valuesAlready,
                              report.filesRestored);
    PicResults->hideActionProgress();
}

QString newerValueQuestion(const NewerValue &newer)
{
    // For example, deletes false and backupData "1" give the put text: The backup holds "1".
    // followed by a space.
    const QString put = newer.deletes ? QStringLiteral("The backup says it was not there before the repair. ")
                                      : QStringLiteral("The backup holds \"%1\". ").arg(newer.backupData);
    switch (newer.change) {
    case NewerValue::Change::Rewritten:
        // A rewritten value that the backup would delete uses the put text; otherwise only the
        // replace question follows, and put is not used.
        return QStringLiteral("%1 was written again after the repair: it holds \"%2\" now.\r\n\r\n")
                   .arg(newer.value, newer.nowData)
               + (newer.deletes ? put + QStringLiteral("Delete it?")
                                : QStringLiteral("Replace it with \"%1\" from the backup?").arg(newer.backupData));
    case NewerValue::Change::Removed:
        return QStringLiteral("%1 was removed after the repair.\r\n\r\n").arg(newer.value) + put
               + QStringLiteral("Write it again?");
    case NewerValue::Change::KeyRemoved:
        return QStringLiteral("The key of %1 was removed after the repair (an uninstaller may have removed it, or "
                              "it was renamed).\r\n\r\n")
                   .arg(newer.value)
               + put + QStringLiteral("Make the key again to hold it?");
    }
    // A change outside the three cases gives an empty question.
    return QString();
}

bool frmMain::refuseWhileBusy()
{
    switch (m_busy) {
    case Busy::Idle: return false;
    // While busy, each state explains what the user must wait for, and the exit is refused.
    case Busy::Scanning: info(QStringLiteral("Stop scanning and then exit.")); return true;
    case Busy::Repairing: info(QStringLiteral("Wait until the repair has finished and then exit.")); return true;
    case Busy::Restoring: info(QStringLiteral("Wait until the restore has finished and then exit.")); return true;
    }
    // A state that matches no case counts as busy.
    return true;
}

bool frmMain::closeConfirmed()
{
    // The confirmation is asked only when no job is running.
    return !refuseWhileBusy() && confirm(QStringLiteral("Are you sure want to close this application?"));
}

void frmMain::closeEvent(QCloseEvent *event)
{
    // The close is always ignored; the window ends only through the timer's shutdown after a
    // confirmed close.
    event->ignore();
    ui::guard([this] {
        trapErrors(QStringLiteral("Form_QueryUnload of frmMain"), [this] {
            if (closeConfirmed())
                tmrUnload->start();
        });
    });
}

void frmMain::ExitApplication()
{
    trapErrors(QStringLiteral("ExitApplication"), [this] {
        // The exit menus call shutdown directly, without the timer.
        if (closeConfirmed())
            shutdown();
    });
}

void frmMain::shutdown()
{
    // Setting the cancel flag also covers a scan still held in the event loop when exit is
    // requested.
    blnCancelScan = true;
    m_tray->RemoveIcon(*this);
    Q_EMIT programEnded();
    // This ends the event loop with exit code 0.
    QCoreApplication::exit(0);
}

void frmMain::changeEvent(QEvent *event)
{
    // Only a change into the minimised state goes further; every other change just gets the base
    // handling.
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !isMinimized())
        return;
    ui::guard([this] {
        trapErrors(QStringLiteral("Form_Resize of frmMain"), [this] {
            mnuTrayExit->setEnabled(true);
            mnuShowSaltrune->setText(trayCaption());
            // Without a notification area the window stays an ordinary minimised window.
            if (m_tray->bRunningInTray())
                QTimer::singleShot(0, this, [this] { hideIntoTray(); });
        });
    });
}

void frmMain::hideIntoTray()
{
    if (isMinimized() && m_tray->bRunningInTray())
        hide();
}

void frmMain::mnuShowSaltrune_Click()
{
    trapErrors(QStringLiteral("mnuShowSaltrune_Click of frmMain"), [this] {
        // The minimised flag is cleared and the other state flags kept, e.g. a maximised window
        // comes back maximised.
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        show();
        raise();
        activateWindow();
    });
}

} // namespace app
