#include "cleaner/app/frmmain.h"
#include "cleaner/app/productname.h"

#include "cleaner/app/backupnames.h"
#include "cleaner/app/clstray.h"
#include "cleaner/app/frminitailizingdrivers.h"
#include "cleaner/app/frmrestore.h"
#include "cleaner/app/installation.h"
#include "cleaner/app/repairjob.h"
#include "cleaner/app/restorejob.h"
#include "cleaner/app/toolmenus.h"
#include "cleaner/scan/errorlog.h"
#include "cleaner/scan/registryscanner.h"
#include "cleaner/scan/scancontext.h"
#include "platform/registry/settingsstore.h"
#include "platform/ui/named.h"
#include "platform/ui/dialoggeometry.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QSessionManager>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace core;
using namespace registry;
using namespace scan;
using namespace ui;
using namespace winenv;

namespace app {

namespace {

const QString startText = QStringLiteral(
    "Saltrune can safely clean and repair your Windows registry problems. It uses an intelligent and "
    "high-performance detection engine to quickly identify missing and invalid references in your Windows "
    "registry. By using Saltrune regularly to clean your registry, your system should not only be more stable "
    "but it will also help Windows and your software run faster.");

void info(const QString &text)
{
    ui::showInformation(text, productName);
}

// A slot body: any failure is logged under the procedure's label and the program goes on.
template <typename Work>
auto handler(const char *label, Work work)
{
    return ui::guarded([label, work]() mutable { trapErrors(QString::fromLatin1(label), work); });
}

QToolButton *imageButton(QWidget *parent, const char *name, const QString &text, const QIcon &icon)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(text);
    button->setIcon(icon);
    button->setIconSize(QSize(48, 48));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoRaise(true);
    return button;
}

} // namespace

frmMain::frmMain(Installation &installation, SettingsStore &settings, const QString &programFolder,
                 const QString &strVersion, QWidget *parent)
    : QMainWindow(parent), m_installation(installation), m_settings(settings), m_programFolder(programFolder),
      m_strVersion(strVersion)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setWindowIcon(QIcon(programFolder + QStringLiteral("/saltrune.png")));
    m_icons = {QIcon(programFolder + QStringLiteral("/100.ico")), QIcon(programFolder + QStringLiteral("/101.ico")),
               QIcon(programFolder + QStringLiteral("/102.ico")), QIcon(programFolder + QStringLiteral("/103.ico"))};

    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("frmMainBody"));
    central->setStyleSheet(QStringLiteral("#frmMainBody { background: rgb(216, 229, 238); }"));
    setCentralWidget(central);
    buildLeftColumn();
    screens = named(new QStackedWidget(central), "screens");
    screens->addWidget(buildStartScreen());
    screens->addWidget(buildScanScreen());
    screens->addWidget(buildResultsScreen());
    auto *left = new QVBoxLayout;
    left->addWidget(cmdQuickScan);
    left->addWidget(cmdDeepScan);
    left->addWidget(cmdRestore);
    left->addStretch();
    auto *logo = named(new QLabel(central), "imgLogo");
    logo->setPixmap(QPixmap(programFolder + QStringLiteral("/saltrune-64.png")));
    logo->setAlignment(Qt::AlignCenter);
    left->addWidget(logo);
    auto *layout = new QHBoxLayout(central);
    layout->addLayout(left);
    layout->addWidget(screens, 1);

    TmrIncrementProgressBar = named(new QTimer(this), "TmrIncrementProgressBar");
    TmrIncrementProgressBar->setInterval(50);
    connect(TmrIncrementProgressBar, &QTimer::timeout, this,
            handler("TmrIncrementProgressBar_Timer of frmMain",
                    [this] { PgbScanning->setValue(PgbScanning->value() >= 99 ? 0 : PgbScanning->value() + 1); }));
    tmrUnload = named(new QTimer(this), "tmrUnload");
    tmrUnload->setInterval(100);
    connect(tmrUnload, &QTimer::timeout, this, handler("tmrUnload_Timer of frmMain", [this] {
                tmrUnload->stop();
                shutdown();
            }));

    buildMenus();
    m_tray = new clsTray(this);
    connect(m_tray, &clsTray::restoreRequested, this, handler("MouseMove of frmMain", [this] {
                if (!m_tray->bRunningInTray())
                    return;
                mnuShowSaltrune_Click();
                mnuTray->hide();
            }));
    m_initializing = new frmInitailizingDrivers(this);

    if (ScanEnvironment *environment = m_installation.environment()) {
        m_scanner = std::make_unique<RegistryScanner>(*environment);
        connect(m_scanner.get(), &RegistryScanner::sectionStarted, this, [this](int row) { addProgressRow(row); });
        connect(m_scanner.get(), &RegistryScanner::sectionCounted, this, [this](int row) { updateProgressRow(row); });
        connect(m_scanner.get(), &RegistryScanner::keyShown, lblRegistryScan, &QLabel::setText);
        connect(m_scanner.get(), &RegistryScanner::valueShown, this, [this](const QString &text) {
            lblRegistryFilesScan->setText(
                lblRegistryFilesScan->fontMetrics().elidedText(text, Qt::ElideMiddle, lblRegistryFilesScan->width()));
        });
        connect(m_scanner.get(), &RegistryScanner::problemCountChanged, this,
                [this](int count) { lblTotalErrors->setText(QString::number(count)); });
    }
    trapErrors(QStringLiteral("Form_Load  of frmMain"), [this] { Form_Load(); });

    // Logging off asks the same question as closing the window and is refused either way;
    // after Yes the program ends by itself.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &manager) {
        ui::guard([&] {
            trapErrors(QStringLiteral("Form_QueryUnload of frmMain"), [&] {
                if (manager.allowsInteraction()) {
                    if (!refuseWhileBusy()
                        && ui::askYesNo(ui::BoxKind::Confirmation,
                                        QStringLiteral("Are you sure want to close this application?"), productName))
                        tmrUnload->start();
                    manager.release();
                }
                manager.cancel();
            });
        });
    });
}

frmMain::~frmMain() = default;

void frmMain::buildLeftColumn()
{
    QWidget *body = centralWidget();
    cmdQuickScan = imageButton(body, "cmdQuickScan", QStringLiteral("Quick Scan"),
                               QIcon(m_programFolder + QStringLiteral("/quickscan.png")));
    cmdDeepScan = imageButton(body, "cmdDeepScan", QStringLiteral("Deep Scan"),
                              QIcon(m_programFolder + QStringLiteral("/deepscan.png")));
    cmdRestore = imageButton(body, "cmdRestore", QStringLiteral("Restore"),
                             QIcon(m_programFolder + QStringLiteral("/restore.png")));
    for (QToolButton *b : {cmdQuickScan, cmdDeepScan, cmdRestore})
        b->setMinimumWidth(120);
    connect(cmdQuickScan, &QToolButton::clicked, this, ui::guarded([this] { cmdQuickScan_Click(); }));
    connect(cmdDeepScan, &QToolButton::clicked, this, ui::guarded([this] { cmdDeepScan_Click(); }));
    connect(cmdRestore, &QToolButton::clicked, this, ui::guarded([this] { cmdRestore_Click(); }));
}

QWidget *frmMain::buildStartScreen()
{
    picMain = named(new QWidget, "picMain");
    auto *title = named(new QLabel(QStringLiteral("Saltrune registry cleaner"), picMain), "lblTitle");
    QFont big = title->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    title->setFont(big);
    auto *text = named(new QLabel(startText, picMain), "lblIntroduction");
    text->setWordWrap(true);
    auto *picture = named(new QLabel(picMain), "imgStart");
    picture->setPixmap(QPixmap(m_programFolder + QStringLiteral("/banner.png")));
    auto *layout = new QVBoxLayout(picMain);
    layout->addWidget(picture);
    layout->addWidget(title);
    layout->addWidget(text);
    layout->addStretch();
    return picMain;
}

QWidget *frmMain::buildScanScreen()
{
    picScanning = named(new QWidget, "picScanning");
    lvwResultProgress = named(new QTreeWidget(picScanning), "lvwResultProgress");
    lvwResultProgress->setRootIsDecorated(false);
    lvwResultProgress->setHeaderLabels(
        {QStringLiteral("Registry Section"), QStringLiteral("Status"), QStringLiteral("Problems")});
    lvwResultProgress->setColumnWidth(0, 260);
    lvwResultProgress->setColumnWidth(1, 90);
    PgbScanning = named(new QProgressBar(picScanning), "PgbScanning");
    PgbScanning->setRange(0, 100);
    PgbScanning->setTextVisible(false);
    lblRegistryScan = named(new QLabel(picScanning), "lblRegistryScan");
    lblRegistryFilesScan = named(new QLabel(picScanning), "lblRegistryFilesScan");
    for (QLabel *l : {lblRegistryScan, lblRegistryFilesScan})
        l->setMinimumWidth(200), l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    cmdCancel = imageButton(picScanning, "cmdCancel", QStringLiteral("Cancel"),
                            QIcon(m_programFolder + QStringLiteral("/cancel.png")));
    cmdCancel->setIconSize(QSize(24, 24));
    cmdCancel->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    cmdCancel->setToolTip(QStringLiteral("Click this button if you are sure you want to cancel the scan."));
    connect(cmdCancel, &QToolButton::clicked, this, ui::guarded([this] { cmdCancel_Click(); }));
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(PgbScanning, 1);
    bottom->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(picScanning);
    layout->addWidget(lvwResultProgress, 1);
    layout->addWidget(lblRegistryScan);
    layout->addWidget(lblRegistryFilesScan);
    layout->addLayout(bottom);
    return picScanning;
}

QWidget *frmMain::buildResultsScreen()
{
    PicResults = named(new QWidget, "PicResults");
    imgListOfProblems = named(new QLabel(QStringLiteral("List of problems found"), PicResults), "imgListOfProblems");
    imgListOfItemsInBackupFile = named(new QLabel(QStringLiteral("Items in the backup file"), PicResults),
                                       "imgListOfItemsInBackupFile");
    for (QLabel *header : {imgListOfProblems, imgListOfItemsInBackupFile}) {
        QFont f = header->font();
        f.setBold(true);
        f.setPointSize(f.pointSize() + 3);
        header->setFont(f);
    }
    tvwResults = named(new QTreeWidget(PicResults), "tvwResults");
    connect(tvwResults, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int column) {
        if (column == 0 && !m_treeLoading)
            ui::guard([&] {
                trapErrors(QStringLiteral("tvwResults_nodeCheck of frmMain"), [&] { tvwResults_nodeCheck(item); });
            });
    });

    picFixProblemLowerBase = named(new QWidget(PicResults), "picFixProblemLowerBase");
    pgbDeletingErrors = named(new QProgressBar(picFixProblemLowerBase), "pgbDeletingErrors");
    lblStatusOfActionTaken = named(new QLabel(picFixProblemLowerBase), "lblStatusOfActionTaken");
    lblTotalErrors = named(new QLabel(picFixProblemLowerBase), "lblTotalErrors");
    cmdRepairCorruptFiles = imageButton(picFixProblemLowerBase, "cmdRepairCorruptFiles", QStringLiteral("Repair"),
                                        QIcon(m_programFolder + QStringLiteral("/repair.png")));
    cmdRepairCorruptFiles->setIconSize(QSize(32, 32));
    cmdRepairCorruptFiles->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(cmdRepairCorruptFiles, &QToolButton::clicked, this, ui::guarded([this] { cmdRepairCorruptFiles_Click(); }));
    auto *fixLayout = new QGridLayout(picFixProblemLowerBase);
    fixLayout->setContentsMargins(0, 0, 0, 0);
    fixLayout->addWidget(new QLabel(QStringLiteral("Problems found:"), picFixProblemLowerBase), 0, 0);
    fixLayout->addWidget(lblTotalErrors, 0, 1);
    fixLayout->addWidget(cmdRepairCorruptFiles, 0, 2, 2, 1, Qt::AlignRight);
    fixLayout->addWidget(lblStatusOfActionTaken, 1, 0, 1, 2);
    fixLayout->addWidget(pgbDeletingErrors, 2, 0, 1, 3);
    fixLayout->setColumnStretch(1, 1);

    picRestoreLowerBase = named(new QWidget(PicResults), "picRestoreLowerBase");
    cmdRestoreNow = imageButton(picRestoreLowerBase, "cmdRestoreNow", QStringLiteral("Restore Now"),
                                QIcon(m_programFolder + QStringLiteral("/restore.png")));
    cmdRestoreNow->setIconSize(QSize(32, 32));
    cmdRestoreNow->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(cmdRestoreNow, &QToolButton::clicked, this, ui::guarded([this] { cmdRestoreNow_Click(); }));
    auto *restoreLayout = new QHBoxLayout(picRestoreLowerBase);
    restoreLayout->setContentsMargins(0, 0, 0, 0);
    restoreLayout->addStretch();
    restoreLayout->addWidget(cmdRestoreNow);

    auto *layout = new QVBoxLayout(PicResults);
    layout->addWidget(imgListOfProblems);
    layout->addWidget(imgListOfItemsInBackupFile);
    layout->addWidget(tvwResults, 1);
    layout->addWidget(picFixProblemLowerBase);
    layout->addWidget(picRestoreLowerBase);
    return PicResults;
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
    auto *tools = new ToolMenus(
        this,
        {mnuTOptionsAndSettings, MnuFileSpeedUpMyComputer, mnuFileSpeedUpMyInternet, mnuFilePrintListofErrors,
         mnuAInternetSystemCleaner, mnuHOnlineHelp, mnuHelpAboutThisProgram},
        m_installation, m_settings, m_programFolder, m_strVersion, [this] { return lvwErrors; });
    tools->setObjectName(QStringLiteral("toolMenus"));
}

void frmMain::Form_Load()
{
    setWindowTitle(productName);
    cmdCancel->hide();
    showScreen(picMain);
    mnuHelpAboutThisProgram->setText(QStringLiteral("About ") + productName);
    mnuHOnlineHelp->setText(productName + QStringLiteral(" Online Help..."));
    m_tray->ShowIcon(*this, mnuTray);
    m_tray->ChangeToolTip(*this, trayCaption());
    mnuShowSaltrune->setText(trayCaption());
    cmdRepairCorruptFiles->setEnabled(true);
    mnuFileScanforProblems->setEnabled(false);
    lblTotalErrors->hide();
    TmrIncrementProgressBar->stop();
    pgbDeletingErrors->setValue(0);
    pgbDeletingErrors->hide();
    lblStatusOfActionTaken->hide();
    imgListOfItemsInBackupFile->hide();
    picRestoreLowerBase->hide();
    resultstree::setUpColumns(*tvwResults);
    setFixedSize(QSize(780, 540));
    if (m_settings.getSetting(productName, QStringLiteral("Options"), QStringLiteral("chkMinimizeToSysTray"),
                              QStringLiteral("False"))
        == QLatin1String("True"))
        setWindowState(Qt::WindowMinimized);
}

QString frmMain::trayCaption() const
{
    return productName + QStringLiteral(" v") + m_strVersion;
}

void frmMain::showScreen(QWidget *screen)
{
    screens->setCurrentWidget(screen);
}

void frmMain::runQuickScanOnce()
{
    trapErrors(QStringLiteral("Form_Activate of frmMain"), [this] {
        if (m_blnAutoScanDone)
            return;
        m_blnAutoScanDone = true;
        cmdQuickScan_Click();
    });
}

void frmMain::showAtStart()
{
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
    trapErrors(QStringLiteral("cmdQucikScan of frmMain"), [this] { startScan(false); });
}

void frmMain::cmdDeepScan_Click()
{
    if (!trapErrors(QStringLiteral("cmdDeepScan of frmMain"), [this] { startScan(true); }) && m_busy == Busy::Idle)
        EndScan();
}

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
    if (m_busy != Busy::Idle)
        return;
    if (!m_scanner) {
        info(m_installation.problem());
        return;
    }
    tvwResults->clear();
    imgListOfProblems->show();
    imgListOfItemsInBackupFile->hide();
    for (QAction *a : {mnuAQuickScan, mnuADeepScan, mnuARestore})
        a->setEnabled(false);
    showScreen(picScanning);
    lvwErrors.clear();
    lvwResultProgress->show();
    PgbScanning->setValue(0);
    PgbScanning->show();
    TmrIncrementProgressBar->start();
    for (QToolButton *b : {cmdQuickScan, cmdDeepScan, cmdRestore})
        b->setEnabled(false);
    cmdCancel->show();
    lvwResultProgress->clear();
    lblRegistryScan->show();
    lblRegistryFilesScan->show();

    whileBusy(Busy::Scanning, [&] {
        m_scanner->scan(deep ? RegistryScanner::Mode::Deep : RegistryScanner::Mode::Quick);
        lvwErrors = m_scanner->lvwErrors;
        lvwRegistryvaluesScan = m_scanner->lvwRegistryvaluesScan;
    });
    EndScan();
}

void frmMain::addProgressRow(int row)
{
    const ScanSection &section = m_scanner->lvwRegistryvaluesScan.at(row);
    auto *item = new QTreeWidgetItem(lvwResultProgress, {section.name, section.status, section.problems});
    item->setData(0, Qt::UserRole, row);
    lvwResultProgress->setCurrentItem(item);
    lvwResultProgress->scrollToItem(item);
}

void frmMain::updateProgressRow(int row)
{
    const ScanSection &section = m_scanner->lvwRegistryvaluesScan.at(row);
    for (int i = lvwResultProgress->topLevelItemCount() - 1; i >= 0; --i) {
        QTreeWidgetItem *item = lvwResultProgress->topLevelItem(i);
        if (item->data(0, Qt::UserRole).toInt() != row)
            continue;
        item->setText(1, section.status);
        item->setText(2, section.problems);
        if (section.problems != QLatin1String("0 Registry Problems"))
            for (int c = 0; c < 3; ++c)
                item->setForeground(c, QColor(0xC0, 0, 0));
        return;
    }
}

void frmMain::cmdCancel_Click()
{
    trapErrors(QStringLiteral("cmdCancel_Click of frmMain"), [this] {
        blnCancelScan = true;
        TmrIncrementProgressBar->stop();
        for (QToolButton *b : {cmdQuickScan, cmdDeepScan, cmdRestore})
            b->setEnabled(true);
        cmdCancel->hide();
        showScreen(PicResults);
    });
}

void frmMain::EndScan()
{
    trapErrors(QStringLiteral("EndScan of frmMain"), [this] {
        cmdRepairCorruptFiles->setEnabled(true);
        cmdRepairCorruptFiles->show();
        cmdRestoreNow->hide();
        pgbDeletingErrors->hide();
        TmrIncrementProgressBar->stop();
        for (QAction *a : {mnuAQuickScan, mnuADeepScan, mnuARestore})
            a->setEnabled(true);
        lblRegistryScan->hide();
        lblRegistryFilesScan->hide();
        cmdQuickScan->setEnabled(true);
        cmdDeepScan->setEnabled(true);
        cmdCancel->hide();
        cmdRestore->setEnabled(true);
        if (lvwErrors.isEmpty()) {
            showScreen(picMain);
            if (!blnCancelScan)
                info(QStringLiteral("Congratulations!!! No problem found."));
            return;
        }
        showScanResults();
    });
}

void frmMain::showScanResults()
{
    LoadResultsTree(QStringLiteral("Results"));
    picFixProblemLowerBase->show();
    picRestoreLowerBase->hide();
    imgListOfProblems->show();
    imgListOfItemsInBackupFile->hide();
    showScreen(PicResults);
    cmdRepairCorruptFiles->setEnabled(true);
    cmdRepairCorruptFiles->show();
    lblTotalErrors->setText(QString::number(lvwErrors.size()));
    lblTotalErrors->show();
}

void frmMain::LoadResultsTree(const QString &mode)
{
    QList<ScanSection> sections;
    trapErrors(QStringLiteral("LoadResultsTree of frmMain"), [&] {
        if (m_scanner) {
            m_scanner->LoadRegistryValuesDeep();
            lvwRegistryvaluesScan = m_scanner->lvwRegistryvaluesScan;
        } else if (lvwRegistryvaluesScan.isEmpty()) {
            lvwRegistryvaluesScan = ScanSectionTable();
        }
        sections = lvwRegistryvaluesScan;
    });
    m_treeLoading = true;
    resultstree::LoadResultsTree(*tvwResults, lvwErrors, sections, mode, m_icons);
    m_treeLoading = false;
}

void frmMain::tvwResults_nodeCheck(QTreeWidgetItem *node)
{
    if (!node)
        return;
    m_treeLoading = true;
    resultstree::nodeCheck(*node, lvwErrors);
    m_treeLoading = false;
}

bool frmMain::takeBackup()
{
    return m_settings.getSetting(productName, QStringLiteral("Options"), QStringLiteral("chkTakeBackup"),
                                 QStringLiteral("True"))
           == QLatin1String("True");
}

void frmMain::cmdRepairCorruptFiles_Click()
{
    if (m_busy != Busy::Idle)
        return;
    auto finish = [this] {
        lvwResultProgress->hide();
        lblStatusOfActionTaken->hide();
        PgbScanning->hide();
        showScreen(picMain);
    };
    if (lvwErrors.isEmpty()) {
        info(QStringLiteral("There are no corrupted Windows Registry entries to be repaired on your PC."));
        finish();
        return;
    }
    if (!ui::askYesNo(ui::BoxKind::Confirmation,
                      productName
                          + QStringLiteral(" will now fix your Windows Registry problems. Do you want to proceed? "),
                      productName))
        return;
    RepairRegistry *registry = m_installation.repairRegistry();
    if (!registry) {
        info(QStringLiteral("Nothing was repaired.\r\n\r\n") + m_installation.problem());
        return;
    }
    cmdRepairCorruptFiles->setEnabled(false);
    lblStatusOfActionTaken->setText(QStringLiteral("Fixing the bugs..."));
    lblStatusOfActionTaken->show();
    pgbDeletingErrors->setRange(0, int(lvwErrors.size()) + 1);
    pgbDeletingErrors->setValue(0);
    pgbDeletingErrors->show();

    if (ScanEnvironment *environment = m_installation.environment())
        environment->beginScan(); // look at the drives afresh, not through the scan's listings
    RepairJob job(*registry, *m_installation.paths());
    job.takeBackup = takeBackup();
    job.backupFolder = m_programFolder + QStringLiteral("/Backup");
    job.rowDone = [this](int done) {
        pgbDeletingErrors->setValue(done);
        QCoreApplication::processEvents();
    };
    const RepairReport report = whileBusy(Busy::Repairing, [&] { return job.run(lvwErrors); });
    if (report.stoppedAt != RepairReport::Stop::None) {
        lblStatusOfActionTaken->hide();
        pgbDeletingErrors->hide();
        cmdRepairCorruptFiles->setEnabled(true);
        info(report.message());
        return;
    }
    for (ScanSection &section : lvwRegistryvaluesScan) {
        section.status.clear();
        QCoreApplication::processEvents();
    }
    pgbDeletingErrors->hide();
    finish();
    info(report.message());
}

void frmMain::cmdRestore_Click()
{
    if (m_busy != Busy::Idle)
        return;
    trapErrors(QStringLiteral("cmdRestore of frmMain"), [this] {
        const PrefixPaths *paths = m_installation.paths();
        frmRestore dialog(m_programFolder + QStringLiteral("/Backup"), paths ? paths->prefixFolder() : QString(), this);
        ui::showModal(dialog);
        m_strBackupPath = dialog.strBackupPath();
        if (m_strBackupPath.isEmpty())
            return;
        imgListOfProblems->hide();
        imgListOfItemsInBackupFile->show();
        cmdRestoreNow->setEnabled(true);
        showScreen(PicResults);
        picRestoreLowerBase->show();
        picFixProblemLowerBase->hide();
        lblTotalErrors->hide();
        lvwErrors.clear();
        tvwResults->clear();
        const backupfile::Contents backup = backupfile::read(m_strBackupPath);
        lvwErrors = backup.records;
        m_loadedOriginals = backup.originals;
        m_loadedPrefix = backup.prefix;
        if (lvwErrors.isEmpty()) {
            info(QStringLiteral("No record has been found in the restore file ")
                 + QDir::toNativeSeparators(m_strBackupPath) + QStringLiteral("."));
            return;
        }
        LoadResultsTree(QStringLiteral("Restore"));
        showScreen(PicResults);
        cmdRepairCorruptFiles->hide();
        cmdRestoreNow->show();
    });
}

void frmMain::cmdRestoreNow_Click()
{
    if (m_busy != Busy::Idle)
        return;
    const QString archive = backupnames::archivePathFor(m_strBackupPath);
    cmdRestoreNow->setEnabled(false);
    if (lvwErrors.isEmpty()) {
        info(QStringLiteral("No item found to restore."));
        return;
    }
    RepairRegistry *registry = m_installation.repairRegistry();
    if (!registry) {
        cmdRestoreNow->setEnabled(true);
        info(QStringLiteral("Nothing was restored.\r\n\r\n") + m_installation.problem());
        return;
    }
    if (ScanEnvironment *environment = m_installation.environment())
        environment->beginScan();
    RestoreJob job(*registry, *m_installation.paths());
    job.rowStarted = [this](const QString &text) {
        lblStatusOfActionTaken->setText(text);
        QCoreApplication::processEvents();
    };
    backupfile::Contents backup;
    backup.records = lvwErrors;
    backup.originals = m_loadedOriginals;
    backup.prefix = m_loadedPrefix;
    const RestoreReport report = whileBusy(Busy::Restoring, [&] { return job.run(backup, archive); });
    if (report.refused || !report.reason.isEmpty()) {
        cmdRestoreNow->setEnabled(true);
        info(report.message());
        return;
    }
    info(report.message());
    showScreen(picScanning);
    lvwResultProgress->hide();
    PgbScanning->hide();
    cmdCancel->hide();
    // The scan screen would stand empty: it says what came back.
    lblRegistryScan->setText(QStringLiteral("Restored from %1: %2 registry values, %3 shortcut files.")
                                 .arg(QFileInfo(m_strBackupPath).fileName())
                                 .arg(report.valuesRestored)
                                 .arg(report.filesRestored));
    lblRegistryScan->show();
    lblRegistryFilesScan->hide();
    lblStatusOfActionTaken->hide();
    pgbDeletingErrors->hide();
}

bool frmMain::refuseWhileBusy()
{
    switch (m_busy) {
    case Busy::Idle: return false;
    case Busy::Scanning: info(QStringLiteral("Stop scanning and then exit.")); return true;
    case Busy::Repairing: info(QStringLiteral("Wait until the repair has finished and then exit.")); return true;
    case Busy::Restoring: info(QStringLiteral("Wait until the restore has finished and then exit.")); return true;
    }
    return true;
}

void frmMain::closeEvent(QCloseEvent *event)
{
    event->ignore();
    ui::guard([this] {
        trapErrors(QStringLiteral("Form_QueryUnload of frmMain"), [this] {
            if (refuseWhileBusy())
                return;
            if (ui::askYesNo(ui::BoxKind::Confirmation, QStringLiteral("Are you sure want to close this application?"),
                             productName))
                tmrUnload->start();
        });
    });
}

void frmMain::ExitApplication()
{
    trapErrors(QStringLiteral("ExitApplication"), [this] {
        if (refuseWhileBusy())
            return;
        if (!ui::askYesNo(ui::BoxKind::Confirmation, QStringLiteral("Are you sure want to close this application?"),
                          productName))
            return;
        shutdown();
    });
}

void frmMain::shutdown()
{
    blnCancelScan = true;
    m_tray->RemoveIcon(*this);
    Q_EMIT programEnded();
    QCoreApplication::exit(0);
}

void frmMain::changeEvent(QEvent *event)
{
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
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        show();
        raise();
        activateWindow();
    });
}

} // namespace app
