#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace app {

// Lists the backup files of the Backup folder made for the prefix in use (and older ones
// that record no prefix, marked), says how many were made for other prefixes, and lets the
// user pick one to restore or delete one.
// strBackupPath() is the chosen file after OK, empty otherwise.
class frmRestore : public QDialog
{
    Q_OBJECT

public:
    frmRestore(const QString &backupFolder, const QString &prefix, QWidget *parent = nullptr);

    QString strBackupPath() const { return m_backupPath; }

    QTreeWidget *lvwBackups;
    // Says how many backups of other prefixes are not listed, and of which; hidden when none.
    QLabel *lblOtherPrefixes;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;
    QPushButton *cmdDeleteBackup;

private:
    void Form_Load();
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdDeleteBackup_Click();
    // The selected backup's row; null when there is none, saying so when the list is empty.
    QTreeWidgetItem *chosenRow() const;

    QString m_backupFolder;
    QString m_prefix;
    QString m_backupPath;
};

} // namespace app
