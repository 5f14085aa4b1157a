/*
 * Builds the results screen and switches it between two uses: after a scan it lists problems above
 * the repair panel, and after a backup load it lists backup items above the restore panel. The
 * tree's contents and check handling live in resultstree; this class passes it the rows reference
 * it holds (m_rows, owned by the caller) and reacts to itemChanged. The window calls the begin,
 * show and hide methods at each stage, and each one sets which headers, panels, buttons, status
 * label and bar are visible. m_treeLoading is raised around each tree change the page makes
 * itself, so the itemChanged handler ignores those changes.
 */
#include "cleaner/app/resultspage.h"

#include "cleaner/app/imagebutton.h"
#include "cleaner/scan/errorlog.h"
#include "platform/ui/guard.h"
#include "platform/ui/named.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace scan;
using namespace ui;

namespace app {

ResultsPage::ResultsPage(QList<ProblemRecord> &rows, const QString &programFolder, QWidget *parent)
    : QWidget(parent), m_rows(rows)
{
    setObjectName(QStringLiteral("PicResults"));
    // The aggregate order follows resultstree::Icons: the high, medium and low threat icons, then
    // the per-problem icon, all read from the program folder.
    m_icons = {QIcon(programFolder + QStringLiteral("/100.ico")), QIcon(programFolder + QStringLiteral("/101.ico")),
               QIcon(programFolder + QStringLiteral("/102.ico")), QIcon(programFolder + QStringLiteral("/103.ico"))};
    imgListOfProblems = named(new QLabel(QStringLiteral("List of problems found"), this), "imgListOfProblems");
    imgListOfItemsInBackupFile = named(new QLabel(QStringLiteral("Items in the backup file"), this),
                                       "imgListOfItemsInBackupFile");
    // The methods below show these two headers in turn; each gets the same bold font, 3 points
    // larger.
    for (QLabel *header : {imgListOfProblems, imgListOfItemsInBackupFile}) {
        QFont f = header->font();
        f.setBold(true);
        f.setPointSize(f.pointSize() + 3);
        header->setFont(f);
    }
    tvwResults = named(new QTreeWidget(this), "tvwResults");
    // itemChanged fires for text, icon and check changes alike. Only column 0 carries the check
    // box, and m_treeLoading drops the changes this page makes, so only a user's tick reaches
    // nodeCheck, run inside ui::guard and trapErrors under the name shown.
    connect(tvwResults, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int column) {
        if (column == 0 && !m_treeLoading)
            ui::guard([&] {
                trapErrors(QStringLiteral("tvwResults_nodeCheck of frmMain"), [&] { tvwResults_nodeCheck(item); });
            });
    });
    // The panels must exist before the layout below adds them and before the hide calls that
    // follow.
    buildRepairPanel(programFolder);
    buildRestorePanel(programFolder);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(imgListOfProblems);
    layout->addWidget(imgListOfItemsInBackupFile);
    layout->addWidget(tvwResults, 1);
    layout->addWidget(picFixProblemLowerBase);
    layout->addWidget(picRestoreLowerBase);

    // Start state: the problems header and the repair panel with its button are visible, but there
    // is no count, bar or status until a scan or repair sets them. The backup header and the
    // restore panel stay hidden until beginBackupLoad.
    lblTotalErrors->hide();
    pgbDeletingErrors->setValue(0);
    pgbDeletingErrors->hide();
    lblStatusOfActionTaken->hide();
    imgListOfItemsInBackupFile->hide();
    picRestoreLowerBase->hide();
    // This runs after the layout is built. The first column's width comes from the viewport width
    // at this moment, and the Stretch mode then keeps the column filling the tree on resize.
    resultstree::setUpColumns(*tvwResults);
}

void ResultsPage::buildRepairPanel(const QString &programFolder)
{
    picFixProblemLowerBase = named(new QWidget(this), "picFixProblemLowerBase");
    pgbDeletingErrors = named(new QProgressBar(picFixProblemLowerBase), "pgbDeletingErrors");
    lblStatusOfActionTaken = named(new QLabel(picFixProblemLowerBase), "lblStatusOfActionTaken");
    lblTotalErrors = named(new QLabel(picFixProblemLowerBase), "lblTotalErrors");
    cmdRepairCorruptFiles = imageButton(picFixProblemLowerBase, "cmdRepairCorruptFiles", QStringLiteral("Repair"),
                                        QIcon(programFolder + QStringLiteral("/repair.png")));
    cmdRepairCorruptFiles->setIconSize(QSize(32, 32));
    cmdRepairCorruptFiles->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(cmdRepairCorruptFiles, &QToolButton::clicked, this, &ResultsPage::repairClicked);
    auto *layout = new QGridLayout(picFixProblemLowerBase);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("Problems found:"), picFixProblemLowerBase), 0, 0);
    layout->addWidget(lblTotalErrors, 0, 1);
    // The Repair button spans rows 0 and 1 at the right, beside the count and the status line. The
    // bar takes the full width of row 2, and the stretch on column 1 pushes the button right.
    layout->addWidget(cmdRepairCorruptFiles, 0, 2, 2, 1, Qt::AlignRight);
    layout->addWidget(lblStatusOfActionTaken, 1, 0, 1, 2);
    layout->addWidget(pgbDeletingErrors, 2, 0, 1, 3);
    layout->setColumnStretch(1, 1);
}

void ResultsPage::buildRestorePanel(const QString &programFolder)
{
    picRestoreLowerBase = named(new QWidget(this), "picRestoreLowerBase");
    cmdRestoreNow = imageButton(picRestoreLowerBase, "cmdRestoreNow", QStringLiteral("Restore Now"),
                                QIcon(programFolder + QStringLiteral("/restore.png")));
    cmdRestoreNow->setIconSize(QSize(32, 32));
    cmdRestoreNow->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(cmdRestoreNow, &QToolButton::clicked, this, &ResultsPage::restoreNowClicked);
    auto *layout = new QHBoxLayout(picRestoreLowerBase);
    layout->setContentsMargins(0, 0, 0, 0);
    // The stretch pushes Restore Now to the right edge.
    layout->addStretch();
    layout->addWidget(cmdRestoreNow);
}

void ResultsPage::LoadResultsTree(const QString &mode, const QList<ScanSection> &sections)
{
    // The flag stays raised for the whole rebuild, so any itemChanged the rebuild could emit is
    // ignored by the handler in the constructor.
    m_treeLoading = true;
    resultstree::LoadResultsTree(*tvwResults, m_rows, sections, mode, m_icons);
    m_treeLoading = false;
}

void ResultsPage::tvwResults_nodeCheck(QTreeWidgetItem *node)
{
    // A null item from the signal is ignored.
    if (!node)
        return;
    // Setting a section's children changes the tree again; the flag keeps those changes from
    // re-entering this method.
    m_treeLoading = true;
    resultstree::nodeCheck(*node, m_rows);
    m_treeLoading = false;
}

void ResultsPage::beginScan()
{
    // The tree is emptied when a scan starts and is filled again only through LoadResultsTree.
    tvwResults->clear();
    imgListOfProblems->show();
    imgListOfItemsInBackupFile->hide();
}

void ResultsPage::endScan()
{
    cmdRepairCorruptFiles->setEnabled(true);
    cmdRepairCorruptFiles->show();
    cmdRestoreNow->hide();
    pgbDeletingErrors->hide();
}

void ResultsPage::showProblems()
{
    picFixProblemLowerBase->show();
    picRestoreLowerBase->hide();
    imgListOfProblems->show();
    imgListOfItemsInBackupFile->hide();
    cmdRepairCorruptFiles->setEnabled(true);
    cmdRepairCorruptFiles->show();
    // The count shown is the number of rows held, not the number of ticked rows.
    showProblemCount(int(m_rows.size()));
    lblTotalErrors->show();
}

void ResultsPage::showProblemCount(int count)
{
    lblTotalErrors->setText(QString::number(count));
}

void ResultsPage::beginRepair(int rowCount)
{
    cmdRepairCorruptFiles->setEnabled(false);
    showActionStatus(QStringLiteral("Fixing the bugs..."));
    lblStatusOfActionTaken->show();
    // The range is one step more than the rows: with rowCount 5 it runs from 0 to 6, so
    // showRepairProgress(5) leaves the bar one step short of full.
    pgbDeletingErrors->setRange(0, rowCount + 1);
    pgbDeletingErrors->setValue(0);
    pgbDeletingErrors->show();
}

void ResultsPage::showRepairProgress(int rowsDone)
{
    pgbDeletingErrors->setValue(rowsDone);
}

void ResultsPage::repairStopped()
{
    // hideActionProgress hides both the status and the bar, and the button that beginRepair
    // disabled is turned back on.
    hideActionProgress();
    cmdRepairCorruptFiles->setEnabled(true);
}

void ResultsPage::showActionStatus(const QString &text)
{
    lblStatusOfActionTaken->setText(text);
}

void ResultsPage::hideActionStatus()
{
    lblStatusOfActionTaken->hide();
}

void ResultsPage::hideActionProgress()
{
    hideActionStatus();
    pgbDeletingErrors->hide();
}

void ResultsPage::beginBackupLoad()
{
    imgListOfProblems->hide();
    imgListOfItemsInBackupFile->show();
    // Restore Now starts enabled on each backup load. Repair stays hidden along with the whole
    // repair panel, and showBackupLoaded swaps the buttons.
    setRestoreNowEnabled(true);
    picRestoreLowerBase->show();
    picFixProblemLowerBase->hide();
    lblTotalErrors->hide();
    // The old results go so that the backup's items can be loaded in their place.
    tvwResults->clear();
}

void ResultsPage::showBackupLoaded()
{
    cmdRepairCorruptFiles->hide();
    cmdRestoreNow->show();
}

void ResultsPage::setRestoreNowEnabled(bool enabled)
{
    cmdRestoreNow->setEnabled(enabled);
}

} // namespace app
