#pragma once

#include "cleaner/app/startupentries.h"

#include <QDialog>
#include <QList>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace registry {
class SettingsStore;
}

namespace app {

class Installation;

// The start-up programs manager: every program the Run key starts, ticked; unticking one and
// pressing Done parks it in the settings, ticking a parked one puts it back.
class frmBootingSpeed : public QDialog
{
    Q_OBJECT

public:
    frmBootingSpeed(Installation &installation, registry::SettingsStore &settings, const QString &programFolder,
                    QWidget *parent = nullptr);

    void cmdDone_Click();

    QLabel *imgHeader, *lblTitle, *lblExplanation;
    QTreeWidget *lvwWindowsStartupFiles;
    QPushButton *cmdDone, *cmdClose;

private:
    void Form_Load();
    // The prefix whose entries the manager lists and parks.
    QString prefixDir() const;

    Installation &m_installation;
    registry::SettingsStore &m_settings;
    QList<StartupEntry> m_entries; // one per row, in row order
};

} // namespace app
