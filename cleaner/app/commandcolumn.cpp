/*
 * Builds the left command column: three image buttons, each forwarding its click to a column
 * signal, so the main window connects to the column instead of the buttons. It also adds a logo.
 * Images load from files in programFolder, and setCommandsEnabled switches all three buttons
 * together.
 */
#include "cleaner/app/commandcolumn.h"

#include "cleaner/app/imagebutton.h"
#include "platform/ui/named.h"

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ui;

namespace app {

CommandColumn::CommandColumn(const QString &programFolder, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("leftColumn"));
    cmdQuickScan = imageButton(this, "cmdQuickScan", QStringLiteral("Quick Scan"),
                               QIcon(programFolder + QStringLiteral("/quickscan.png")));
    cmdDeepScan = imageButton(this, "cmdDeepScan", QStringLiteral("Deep Scan"),
                              QIcon(programFolder + QStringLiteral("/deepscan.png")));
    cmdRestore = imageButton(this, "cmdRestore", QStringLiteral("Restore"),
                             QIcon(programFolder + QStringLiteral("/restore.png")));
    // Each of the three buttons is at least 120 pixels wide.
    for (QToolButton *b : {cmdQuickScan, cmdDeepScan, cmdRestore})
        b->setMinimumWidth(120);
    // Each button's clicked is relayed as the column's own signal.
    connect(cmdQuickScan, &QToolButton::clicked, this, &CommandColumn::quickScanClicked);
    connect(cmdDeepScan, &QToolButton::clicked, this, &CommandColumn::deepScanClicked);
    connect(cmdRestore, &QToolButton::clicked, this, &CommandColumn::restoreClicked);
    imgLogo = named(new QLabel(this), "imgLogo");
    // A missing image file gives a null pixmap, and the label then shows nothing.
    imgLogo->setPixmap(QPixmap(programFolder + QStringLiteral("/saltrune-64.png")));
    imgLogo->setAlignment(Qt::AlignCenter);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(cmdQuickScan);
    layout->addWidget(cmdDeepScan);
    layout->addWidget(cmdRestore);
    // The stretch pushes the logo to the foot of the column, below the buttons.
    layout->addStretch();
    layout->addWidget(imgLogo);
}

void CommandColumn::setCommandsEnabled(bool enabled)
{
    // The logo is not affected, only the three buttons.
    for (QToolButton *b : {cmdQuickScan, cmdDeepScan, cmdRestore})
        b->setEnabled(enabled);
}

} // namespace app
