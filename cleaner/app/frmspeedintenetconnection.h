#pragma once

#include <QDialog>

#include <memory>

class QButtonGroup;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace registry {
class SettingsStore;
}

namespace app {

class Installation;
class UrlCache;

// Connection tuning and the browser-cache cleaner.
// "Intenet" is the form's given name, spelt so in the settings it keeps; leave it.
class frmSpeedIntenetConnection : public QDialog
{
    Q_OBJECT

public:
    // programFolder holds the keep list; cache walks and clears the prefix's URL cache.
    frmSpeedIntenetConnection(Installation &installation, registry::SettingsStore &settings,
                              const QString &programFolder, std::unique_ptr<UrlCache> cache, QWidget *parent = nullptr);
    ~frmSpeedIntenetConnection() override;

    void cmdOptimize_Click();
    void cmdSetToDefault_Click();
    void cmdClearCache_Click();

    QRadioButton *optDialUpInternetAccess, *optCableInternetAccess, *optDSL;
    QPushButton *cmdOptimize, *cmdSetToDefault, *cmdClearCache, *cmdClose;
    QProgressBar *picProgressBar;
    QLabel *lblProgress;

private:
    void Form_Load();
    void saveConnectionType(QRadioButton *option, const char *key);
    void ProgressBar();
    // The buttons and pointer while a command works, and back.
    void setWorking(bool working);
    void finishCommand(const QString &message);
    // EraseIEFiles: the message to show afterwards.
    QString EraseIEFiles();

    Installation &m_installation;
    registry::SettingsStore &m_settings;
    QString m_programFolder;
    std::unique_ptr<UrlCache> m_cache;
    QButtonGroup *m_connection;
    bool m_cacheCleared = false;
};

} // namespace app
