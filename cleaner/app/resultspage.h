#pragma once

#include "cleaner/app/resultstree.h"
#include "cleaner/scan/problemrecord.h"
#include "cleaner/scan/scansection.h"

#include <QList>
#include <QWidget>

class QLabel;
class QProgressBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace app {

// The results screen `PicResults`: the results tree over the problem list, and below it
// either the repair panel `picFixProblemLowerBase` (after a scan) or the restore panel
// `picRestoreLowerBase` (after a backup file is loaded). The tree's check boxes copy into
// the rows' ticked state; the rows stay the window's.
class ResultsPage : public QWidget
{
    Q_OBJECT

public:
    ResultsPage(QList<scan::ProblemRecord> &rows, const QString &programFolder, QWidget *parent = nullptr);

    QLabel *imgListOfProblems, *imgListOfItemsInBackupFile;
    QTreeWidget *tvwResults;
    QWidget *picFixProblemLowerBase;
    QProgressBar *pgbDeletingErrors;
    QLabel *lblStatusOfActionTaken, *lblTotalErrors;
    QToolButton *cmdRepairCorruptFiles;
    QWidget *picRestoreLowerBase;
    QToolButton *cmdRestoreNow;

    // Rebuilds the tree from the rows (resultstree::LoadResultsTree).
    void LoadResultsTree(const QString &mode, const QList<scan::ScanSection> &sections);

    // A scan starts: an empty tree under the problems header.
    void beginScan();
    // A scan ends: the repair button back, the restore button and the repair bar gone.
    void endScan();
    // The problems of a scan with the repair panel and their count.
    void showProblems();
    void showProblemCount(int count);

    // Repair of rowCount rows: the button off, the status and a bar of rowCount + 1 steps.
    void beginRepair(int rowCount);
    void showRepairProgress(int rowsDone);
    // The repair did not run: the status and bar go and the button is back.
    void repairStopped();
    void showActionStatus(const QString &text);
    void hideActionStatus();
    // The status and the repair bar go.
    void hideActionProgress();

    // A backup is being loaded: the backup header and the restore panel over an empty tree.
    void beginBackupLoad();
    // It held rows: Restore Now in place of Repair.
    void showBackupLoaded();
    void setRestoreNowEnabled(bool enabled);

Q_SIGNALS:
    void repairClicked();
    void restoreNowClicked();

private:
    void buildRepairPanel(const QString &programFolder);
    void buildRestorePanel(const QString &programFolder);
    void tvwResults_nodeCheck(QTreeWidgetItem *node);

    QList<scan::ProblemRecord> &m_rows;
    resultstree::Icons m_icons;
    bool m_treeLoading = false;
};

} // namespace app
