/*
 * A dialog that, when built, lists the backups of the backup folder for one prefix and returns the
 * chosen file's path through strBackupPath. The full path travels in each row's item data, while
 * the visible column shows it with native separators and a hidden column holds a sort key. OK,
 * double-click and Delete Backup all start from chosenRow. OK accepts with the path set, Cancel
 * rejects with it cleared, and Delete removes the file and then its row while the dialog stays
 * open. Backups of other prefixes are only counted in a label under the list.
 */
#include "cleaner/app/frmrestore.h"

#include "cleaner/app/messageboxes.h"
#include "cleaner/app/restorejob.h"
#include "cleaner/scan/errorlog.h"
#include "platform/ui/guard.h"

#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace scan;

namespace app {

namespace {

// Shown when OK, double-click or Delete Backup finds the list empty.
const QString notFound = QStringLiteral("Backup not found on your PC.");

// Follows the order of the header labels set in the constructor; SortColumn is the hidden "DT"
// column.
enum Column { NameColumn, TimeColumn, PathColumn, SortColumn };

} // namespace

frmRestore::frmRestore(const QString &backupFolder, const QString &prefix, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_backupFolder(backupFolder), m_prefix(prefix)
{
    setObjectName(QStringLiteral("frmRestore"));
    setWindowTitle(QStringLiteral("Restore"));

    auto *label = new QLabel(QStringLiteral("Select the backup file to restore the data:"), this);
    lvwBackups = new QTreeWidget(this);
    lvwBackups->setObjectName(QStringLiteral("lvwBackups"));
    lvwBackups->setRootIsDecorated(false);
    lvwBackups->setHeaderLabels({QStringLiteral("Backup Name"), QStringLiteral("Date & Time"),
                                 QStringLiteral("Backup Path"), QStringLiteral("DT")});
    lvwBackups->setColumnWidth(NameColumn, 190);
    lvwBackups->setColumnWidth(TimeColumn, 200);
    lvwBackups->setColumnWidth(PathColumn, 320);
    lvwBackups->setColumnHidden(SortColumn, true); // width 0 in the list: it only orders the rows
    lvwBackups->setMinimumSize(560, 220);
    lblOtherPrefixes = new QLabel(this);
    lblOtherPrefixes->setObjectName(QStringLiteral("lblOtherPrefixes"));
    lblOtherPrefixes->setWordWrap(true);
    lblOtherPrefixes->setTextFormat(Qt::PlainText);
    lblOtherPrefixes->hide();

    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdDeleteBackup = new QPushButton(QStringLiteral("&Delete Backup"), this);
    cmdDeleteBackup->setObjectName(QStringLiteral("cmdDeleteBackup"));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdDeleteBackup);
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(lvwBackups, 1);
    layout->addWidget(lblOtherPrefixes);
    layout->addLayout(buttons);

    connect(cmdOK, &QPushButton::clicked, this, ui::guarded([this] { cmdOK_Click(); }));
    connect(cmdCancel, &QPushButton::clicked, this, ui::guarded([this] { cmdCancel_Click(); }));
    connect(cmdDeleteBackup, &QPushButton::clicked, this, ui::guarded([this] { cmdDeleteBackup_Click(); }));
    connect(lvwBackups, &QTreeWidget::itemDoubleClicked, this, ui::guarded([this] { cmdOK_Click(); }));
    Form_Load();
    adjustSize(); // its size is known before it is centred
    // The size is fixed after the list and the other-prefix label are filled, so the label's
    // height is counted and the window cannot be resized.
    setFixedSize(size());
}

void frmRestore::Form_Load()
{
    // Cleared first, so a path can be set only by a later OK.
    m_backupPath.clear();
    QList<backuplist::OtherPrefix> others;
    const QList<BackupListing> backups = backuplist::list(m_backupFolder, m_prefix, &others);
    lblOtherPrefixes->setText(backuplist::otherPrefixesText(others));
    // The label takes space only when otherPrefixesText gives something to say.
    lblOtherPrefixes->setVisible(!lblOtherPrefixes->text().isEmpty());
    for (const BackupListing &backup : backups) {
        // Lets the window keep painting while a long list of backups is added.
        QCoreApplication::processEvents();
        auto *row = new QTreeWidgetItem(lvwBackups);
        row->setText(NameColumn, backup.fileName);
        QString time = backup.shownTime;
        if (!backup.prefixRecorded)
            time += QStringLiteral(" (prefix not recorded)");
        if (!backup.incomplete.isEmpty())
            time += QStringLiteral(" (incomplete: %1)").arg(backup.incomplete);
        // Trimmed so a row with an empty shown time does not start with a space, as "" plus "
        // (prefix not recorded)" would.
        row->setText(TimeColumn, time.trimmed());
        row->setText(PathColumn, QDir::toNativeSeparators(backup.path));
        // The unconverted path is kept here, and OK and Delete read this rather than the displayed
        // text.
        row->setData(PathColumn, Qt::UserRole, backup.path);
        row->setText(SortColumn, backup.sortKey);
    }
    // A note on a row widens its column rather than being cut off.
    const int timeWidth = lvwBackups->columnWidth(TimeColumn);
    lvwBackups->resizeColumnToContents(TimeColumn);
    // The column is never narrower than the 200 set in the constructor: a content width of 150
    // leaves it at 200, while one of 260 widens it to 260.
    lvwBackups->setColumnWidth(TimeColumn, std::max(timeWidth, lvwBackups->columnWidth(TimeColumn)));
    if (lvwBackups->topLevelItemCount() > 0)
        lvwBackups->setCurrentItem(lvwBackups->topLevelItem(lvwBackups->topLevelItemCount() - 1));
}

QTreeWidgetItem *frmRestore::chosenRow() const
{
    if (lvwBackups->topLevelItemCount() == 0) {
        info(notFound);
        return nullptr;
    }
    // This can still be null when rows exist but none is current; the callers then do nothing.
    return lvwBackups->currentItem();
}

void frmRestore::cmdOK_Click()
{
    trapErrors(QStringLiteral("cmdOK_Click"), [&] {
        QTreeWidgetItem *row = chosenRow();
        if (!row)
            return;
        // Takes the path from the item data as listed, not the native-separator text shown in the
        // column.
        m_backupPath = row->data(PathColumn, Qt::UserRole).toString();
        accept();
    });
}

void frmRestore::cmdCancel_Click()
{
    m_backupPath.clear();
    reject();
}

void frmRestore::cmdDeleteBackup_Click()
{
    trapErrors(QStringLiteral("cmdDeleteBackup_Click"), [&] {
        QTreeWidgetItem *row = chosenRow();
        if (!row)
            return;
        // Nothing is deleted unless the user answers yes.
        if (!confirm(QStringLiteral("This action will delete the selected backup file from your PC "
                                    "permanently. Are you sure?")))
            return;
        if (!backuplist::remove(row->data(PathColumn, Qt::UserRole).toString())) {
            info(QStringLiteral("The backup file could not be deleted."));
            return;
        }
        // The row is removed only after the file was removed; a failed removal keeps it listed.
        // m_backupPath is not touched.
        delete row;
    });
}

} // namespace app
