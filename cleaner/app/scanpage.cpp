/*
 * Runs the scan screen: a flat list with one row per registry section reached, two labels for the
 * key and value being read, a looping progress bar and a Cancel button. Each list row stores the
 * caller's section index under Qt::UserRole, which updateProgressRow matches to change that row's
 * status and count later. beginScan starts the bar's timer and shows Cancel; stopScan and endScan
 * stop it. After a restore, showRestored replaces the list and bar with one summary line.
 */
#include "cleaner/app/scanpage.h"

#include "cleaner/app/handler.h"
#include "cleaner/app/imagebutton.h"
#include "platform/ui/named.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace scan;
using namespace ui;

namespace app {

ScanPage::ScanPage(const QString &programFolder, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("picScanning"));
    lvwResultProgress = named(new QTreeWidget(this), "lvwResultProgress");
    lvwResultProgress->setRootIsDecorated(false);
    lvwResultProgress->setHeaderLabels(
        {QStringLiteral("Registry Section"), QStringLiteral("Status"), QStringLiteral("Problems")});
    lvwResultProgress->setColumnWidth(0, 260);
    lvwResultProgress->setColumnWidth(1, 90);
    PgbScanning = named(new QProgressBar(this), "PgbScanning");
    // The bar shows no measured progress: with its text hidden, the timer below cycles it through
    // this range while the scan lasts.
    PgbScanning->setRange(0, 100);
    PgbScanning->setTextVisible(false);
    lblRegistryScan = named(new QLabel(this), "lblRegistryScan");
    lblRegistryFilesScan = named(new QLabel(this), "lblRegistryFilesScan");
    // The Ignored horizontal policy lets long key and value texts be cut instead of widening the
    // window; 200 pixels is the floor.
    for (QLabel *l : {lblRegistryScan, lblRegistryFilesScan})
        l->setMinimumWidth(200), l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    cmdCancel = imageButton(this, "cmdCancel", QStringLiteral("Cancel"),
                            QIcon(programFolder + QStringLiteral("/cancel.png")));
    cmdCancel->setIconSize(QSize(24, 24));
    cmdCancel->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    cmdCancel->setToolTip(QStringLiteral("Click this button if you are sure you want to cancel the scan."));
    connect(cmdCancel, &QToolButton::clicked, this, &ScanPage::cancelClicked);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(PgbScanning, 1);
    bottom->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lvwResultProgress, 1);
    layout->addWidget(lblRegistryScan);
    layout->addWidget(lblRegistryFilesScan);
    layout->addLayout(bottom);

    TmrIncrementProgressBar = named(new QTimer(this), "TmrIncrementProgressBar");
    TmrIncrementProgressBar->setInterval(50);
    connect(TmrIncrementProgressBar, &QTimer::timeout, this,
            handler("TmrIncrementProgressBar_Timer of frmMain",
                    [this] { PgbScanning->setValue(PgbScanning->value() >= 99 ? 0 : PgbScanning->value() + 1); }));

    // Cancel is shown only from beginScan until stopScan.
    cmdCancel->hide();
}

void ScanPage::beginScan()
{
    lvwResultProgress->show();
    PgbScanning->setValue(0);
    PgbScanning->show();
    TmrIncrementProgressBar->start();
    cmdCancel->show();
    // Rows from the previous scan are dropped before new ones arrive.
    lvwResultProgress->clear();
    lblRegistryScan->show();
    lblRegistryFilesScan->show();
}

void ScanPage::stopScan()
{
    TmrIncrementProgressBar->stop();
    cmdCancel->hide();
}

void ScanPage::endScan()
{
    // endScan is stopScan plus hiding the key and value texts.
    stopScan();
    lblRegistryScan->hide();
    lblRegistryFilesScan->hide();
}

void ScanPage::addProgressRow(int row, const ScanSection &section)
{
    auto *item = new QTreeWidgetItem(lvwResultProgress, {section.name, section.status, section.problems});
    // The index is stored so updateProgressRow can find this row by the scan's index rather than
    // by its position in the list.
    item->setData(0, Qt::UserRole, row);
    // The newest row is selected and scrolled into view so the list follows the scan.
    lvwResultProgress->setCurrentItem(item);
    lvwResultProgress->scrollToItem(item);
}

void ScanPage::updateProgressRow(int row, const ScanSection &section)
{
    // The search runs from the end, where the newest rows are; a row index that is not present
    // changes nothing.
    for (int i = lvwResultProgress->topLevelItemCount() - 1; i >= 0; --i) {
        QTreeWidgetItem *item = lvwResultProgress->topLevelItem(i);
        if (item->data(0, Qt::UserRole).toInt() != row)
            continue;
        item->setText(1, section.status);
        item->setText(2, section.problems);
        // Any problems text other than the one problemsText gives for zero turns the whole row
        // dark red.
        if (section.problems != problemsText(0))
            for (int c = 0; c < 3; ++c)
                item->setForeground(c, QColor(0xC0, 0, 0));
        return;
    }
}

void ScanPage::showKey(const QString &text)
{
    lblRegistryScan->setText(text);
}

void ScanPage::showValue(const QString &text)
{
    // The text is shortened to the label's width at the time of the call; a later resize does not
    // redo it.
    lblRegistryFilesScan->setText(
        lblRegistryFilesScan->fontMetrics().elidedText(text, Qt::ElideMiddle, lblRegistryFilesScan->width()));
}

void ScanPage::hideProgress()
{
    lvwResultProgress->hide();
    PgbScanning->hide();
}

void ScanPage::showRestored(const QString &backupName, int valuesRestored, int valuesAlready, int filesRestored)
{
    hideProgress();
    cmdCancel->hide();
    // The screen would stand empty: it says what came back.
    QString values = valuesRestored == 1 ? QStringLiteral("1 registry value")
                                         : QStringLiteral("%1 registry values").arg(valuesRestored);
    // The already-matching count is mentioned only when it is above zero. With 1 restored, 2
    // already matching and 0 files, the line reads "...: 1 registry value (2 more held the
    // backup's data already), 0 shortcut files."
    if (valuesAlready > 0)
        values += QStringLiteral(" (%1 more held the backup's data already)").arg(valuesAlready);
    // The three-argument arg fills %1 to %3 in one pass, so a % in the backup name is not filled
    // in again.
    lblRegistryScan->setText(QStringLiteral("Restored from %1: %2, %3.")
                                 .arg(backupName, values,
                                      filesRestored == 1 ? QStringLiteral("1 shortcut file")
                                                         : QStringLiteral("%1 shortcut files").arg(filesRestored)));
    lblRegistryScan->show();
    lblRegistryFilesScan->hide();
}

} // namespace app
