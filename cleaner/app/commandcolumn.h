#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

namespace app {

// The left column of the main window: the three commands that start a quick scan, a deep
// scan or a restore, and the logo at its foot.
class CommandColumn : public QWidget
{
    Q_OBJECT

public:
    explicit CommandColumn(const QString &programFolder, QWidget *parent = nullptr);

    QToolButton *cmdQuickScan, *cmdDeepScan, *cmdRestore;
    QLabel *imgLogo;

    // Off while a scan runs.
    void setCommandsEnabled(bool enabled);

Q_SIGNALS:
    void quickScanClicked();
    void deepScanClicked();
    void restoreClicked();
};

} // namespace app
