#pragma once

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QPushButton;
namespace registry {
class SettingsStore;
}

namespace app {

// The cleaner's three options, kept in the settings store, and the start-up registration
// (the autostart entry of one Wine prefix) that "Run at Start-up" stands for.
class frmOptionsAndSettings : public QDialog
{
    Q_OBJECT

public:
    // programPath: the program the start-up entry starts; prefixDir: the prefix it serves.
    frmOptionsAndSettings(registry::SettingsStore &settings, const QString &programPath, const QString &prefixDir,
                          QWidget *parent = nullptr);

    void cmdApply_Click();

    QGroupBox *fraSettings;
    QCheckBox *chkTakeBackup, *chkRunAtStartup, *chkMinimizeToSysTray;
    QPushButton *cmdApply, *cmdCancel;

private:
    void Form_Load();
    bool saveOption(const char *key, bool on, QStringList &failures);

    registry::SettingsStore &m_settings;
    QString m_programPath;
    QString m_prefixDir;
};

} // namespace app
