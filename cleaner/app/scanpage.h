#pragma once

#include "cleaner/scan/scansection.h"

#include <QWidget>

class QLabel;
class QProgressBar;
class QTimer;
class QToolButton;
class QTreeWidget;

namespace app {

// The scan screen `picScanning`: one row per section as the scan reaches it, the key and
// value being looked at, a progress bar that runs while the scan lasts, and Cancel. After a
// restore it says what came back.
class ScanPage : public QWidget
{
    Q_OBJECT

public:
    explicit ScanPage(const QString &programFolder, QWidget *parent = nullptr);

    QTreeWidget *lvwResultProgress;
    QProgressBar *PgbScanning;
    QLabel *lblRegistryScan, *lblRegistryFilesScan;
    QToolButton *cmdCancel;
    QTimer *TmrIncrementProgressBar; // 50 ms: moves the bar while the scan runs

    // An empty section list, the bar running, the texts and Cancel shown.
    void beginScan();
    // The bar stops and Cancel goes.
    void stopScan();
    // As stopScan, and the texts go too.
    void endScan();
    // row: the section's row in the scan's section list.
    void addProgressRow(int row, const scan::ScanSection &section);
    void updateProgressRow(int row, const scan::ScanSection &section);
    void showKey(const QString &text);
    void showValue(const QString &text); // shortened in the middle to fit
    // The section list and the bar go (the repair is done).
    void hideProgress();
    // In place of the list: what the restore put back.
    void showRestored(const QString &backupName, int valuesRestored, int valuesAlready, int filesRestored);

Q_SIGNALS:
    void cancelClicked();
};

} // namespace app
