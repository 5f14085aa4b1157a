/*
 * Builds the start-up programs dialog: a checkable list of start-up entries read from the scanned
 * installation's registry, with Done to apply the ticks and Close to dismiss. Form_Load reloads
 * changed hive files and lists the entries through listStartupEntries. It keeps them in m_entries
 * in row order, so row i and m_entries[i] describe the same entry. cmdDone_Click copies the tick
 * states back into m_entries and hands them to applyStartupTicks together with the installation's
 * registry changes and the settings. It asks the user before a parked entry replaces one already
 * listed.
 */
#include "cleaner/app/frmbootingspeed.h"
#include "cleaner/app/productname.h"

#include "cleaner/app/messageboxes.h"
#include "cleaner/app/installation.h"
#include "cleaner/scan/errorlog.h"
#include "platform/registry/registry.h"
#include "platform/registry/settingsstore.h"
#include "platform/ui/guard.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace registry;
using namespace scan;

namespace app {

frmBootingSpeed::frmBootingSpeed(Installation &installation, SettingsStore &settings, const QString &programFolder,
                                 QWidget *parent)
    : QDialog(parent), m_installation(installation), m_settings(settings)
{
    setObjectName(QStringLiteral("frmBootingSpeed"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    imgHeader = new QLabel(this);
    imgHeader->setObjectName(QStringLiteral("imgHeader"));
    imgHeader->setPixmap(QPixmap(programFolder + QStringLiteral("/banner.png")));
    lblTitle = new QLabel(QStringLiteral("Speed Up Your Computer "), this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont bold = lblTitle->font();
    bold.setBold(true);
    // The title is drawn bold and three points larger than the label's default font.
    bold.setPointSize(bold.pointSize() + 3);
    lblTitle->setFont(bold);
    lblExplanation = new QLabel(
        QStringLiteral("To stop any of these files from running when Windows start, therefore speeding up your "
                       "computer, simply uncheck the box next to it name. At any time in the future, if you would "
                       "like to put any of these files back in the windows startup, simply recheck the box by its "
                       "name."),
        this);
    lblExplanation->setObjectName(QStringLiteral("lblExplanation"));
    lblExplanation->setWordWrap(true);
    lvwWindowsStartupFiles = new QTreeWidget(this);
    lvwWindowsStartupFiles->setObjectName(QStringLiteral("lvwWindowsStartupFiles"));
    // The entries are a flat list, so no expand decorations are shown.
    lvwWindowsStartupFiles->setRootIsDecorated(false);
    lvwWindowsStartupFiles->setHeaderLabels({QStringLiteral("Program"), QStringLiteral("Entry")});
    // The Program column takes the spare width, and the Entry column keeps its own width.
    lvwWindowsStartupFiles->header()->setStretchLastSection(false);
    lvwWindowsStartupFiles->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    lvwWindowsStartupFiles->setMinimumSize(560, 220);
    cmdDone = new QPushButton(QStringLiteral("Done"), this);
    cmdDone->setObjectName(QStringLiteral("cmdDone"));
    cmdDone->setToolTip(QStringLiteral("Close this window"));
    cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    connect(cmdDone, &QPushButton::clicked, this, ui::guarded([this] { cmdDone_Click(); }));
    connect(cmdClose, &QPushButton::clicked, this, ui::guarded([this] { reject(); }));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdDone);
    buttons->addWidget(cmdClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(imgHeader);
    layout->addWidget(lblTitle);
    layout->addWidget(lblExplanation);
    layout->addWidget(lvwWindowsStartupFiles, 1);
    layout->addLayout(buttons);

    // Load failures are logged through trapErrors under this label instead of leaving the
    // constructor.
    trapErrors(QStringLiteral("Form_Load  of frmBootingSpeed"), [this] { Form_Load(); });
    adjustSize(); // its size is known before it is centred
}

void frmBootingSpeed::Form_Load()
{
    setWindowTitle(productName + QStringLiteral(" - Speed up your computer"));
    lvwWindowsStartupFiles->clear();
    m_entries.clear();
    ScanEnvironment *environment = m_installation.environment();
    // Disabling both Done and the list keeps cmdDone_Click from acting on a list that was never
    // filled.
    const auto listNothing = [this] {
        cmdDone->setEnabled(false);
        lvwWindowsStartupFiles->setEnabled(false);
    };
    if (!environment) {
        listNothing();
        return;
    }
    // Wine may have rewritten the hive files since they were read; list what is there now. A
    // file that cannot be read again would list as an empty start-up list.
    if (!environment->registry().reloadChanged()) {
        listNothing();
        info(QStringLiteral("The start-up programs cannot be listed: the registry could not be read.\r\n\r\n")
             + environment->registry().errorString());
        return;
    }
    // The callback lets the window repaint while the entries are being gathered.
    m_entries = listStartupEntries(environment->registry(), m_settings, prefixDir(),
                                   [] { QCoreApplication::processEvents(); });
    for (const StartupEntry &entry : m_entries) {
        // Ticking such an entry puts it into this prefix: the user decides, knowing it.
        const QString name = entry.prefixUnrecorded ? entry.name() + QStringLiteral(" (prefix not recorded)")
                                                    : entry.name();
        // The first column shows the entry as listed, under the Program heading; the second shows
        // its name, with the unrecorded-prefix note when it applies.
        auto *row = new QTreeWidgetItem(lvwWindowsStartupFiles, {entry.listed, name});
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        row->setCheckState(0, entry.ticked ? Qt::Checked : Qt::Unchecked);
        // The raw value appears as a tooltip only when it differs from the listed command, so that
        // identical text is not repeated.
        row->setToolTip(0, commandAsListed(entry.value) == entry.value.toText() ? QString() : entry.value.toText());
    }
    cmdDone->setEnabled(true);
    lvwWindowsStartupFiles->setEnabled(true);
}

QString frmBootingSpeed::prefixDir() const
{
    // When the installation has no paths, an empty prefix directory is passed on.
    return m_installation.paths() ? m_installation.paths()->prefixFolder() : QString();
}

void frmBootingSpeed::cmdDone_Click()
{
    // Without a scan environment the dialog stays open and shows why.
    if (!m_installation.environment()) {
        info(m_installation.problem());
        return;
    }
    StartupReport report;
    trapErrors(QStringLiteral("cmdDone_Click of frmBootingSpeed"), [&] {
        cmdDone->setEnabled(false);
        lvwWindowsStartupFiles->setEnabled(false);
        // This relies on the rows still matching m_entries one to one, as Form_Load built them.
        for (int i = 0; i < lvwWindowsStartupFiles->topLevelItemCount(); ++i)
            m_entries[i].ticked = lvwWindowsStartupFiles->topLevelItem(i)->checkState(0) == Qt::Checked;
        // The question is asked once for each parked entry that would replace an entry already
        // listed; Yes lets the parked value replace the current one.
        report = applyStartupTicks(m_entries, *m_installation.registryChanges(), m_settings, prefixDir(),
                                   [](const StartupEntry &parked, const QString &current) {
                                       return confirm(QStringLiteral("The start-up list already holds %1 with "
                                                                     "\"%2\".\r\n\r\nReplace it with the parked "
                                                                     "\"%3\"?")
                                                          .arg(parked.name(), current, dataText(parked.value)));
                                   });
        // An entry the user chose to keep parked is shown as parked.
        for (const int row : std::as_const(report.keptParked)) {
            // keptParked holds row indexes, so the entry and its row are both unticked.
            m_entries[row].ticked = false;
            lvwWindowsStartupFiles->topLevelItem(row)->setCheckState(0, Qt::Unchecked);
        }
        cmdDone->setEnabled(true);
        lvwWindowsStartupFiles->setEnabled(true);
    });
    // The report's message is shown whether or not anything changed.
    if (!report.message().isEmpty())
        info(report.message());
    if (report.changedNothing())
        return; // the ticks stay as the user set them, to try again or close
    // The dialog closes only after at least one change has been applied.
    accept();
}

} // namespace app
