#pragma once

#include <QDialog>

class QPushButton;
class QTreeWidget;

// Lists the backup files of the Backup folder and lets the user pick one to restore or
// delete one. strBackupPath() is the chosen file after OK, empty otherwise.
class frmRestore : public QDialog
{
    Q_OBJECT

public:
    explicit frmRestore(const QString &backupFolder, QWidget *parent = nullptr);

    QString strBackupPath() const { return m_backupPath; }

    QTreeWidget *lvwBackups;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;
    QPushButton *cmdDeleteBackup;

private:
    void Form_Load();
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdDeleteBackup_Click();

    QString m_backupFolder;
    QString m_backupPath;
};
