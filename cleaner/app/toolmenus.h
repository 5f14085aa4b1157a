#pragma once

#include "cleaner/scan/problemrecord.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QWidget;

namespace registry {
class SettingsStore;
}

namespace app {

class Installation;

// The main window's menu items that open the options, the tools, help and About, save the
// problem list, and start the companion cleaner. The tools' items sit in menus the window
// keeps hidden.
struct ToolMenuItems
{
    QAction *mnuTOptionsAndSettings = nullptr;
    QAction *MnuFileSpeedUpMyComputer = nullptr;
    QAction *mnuFileSpeedUpMyInternet = nullptr;
    QAction *mnuFilePrintListofErrors = nullptr;
    QAction *mnuAInternetSystemCleaner = nullptr;
    QAction *mnuHOnlineHelp = nullptr;
    QAction *mnuHelpAboutThisProgram = nullptr;
};

// The companion cleaner's file name in the program folder.
inline const QString kCompanionProgram = QStringLiteral("saltrune-netclean");
// The cache helper's file name, beside the program.
inline const QString kCacheHelper = QStringLiteral("saltrune-cache.exe");

class ToolMenus : public QObject
{
    Q_OBJECT

public:
    ToolMenus(QWidget *window, const ToolMenuItems &items, Installation &installation,
              registry::SettingsStore &settings, const QString &programFolder, const QString &strVersion,
              std::function<QList<scan::ProblemRecord>()> problems);

    // Where the tools find what is not in the program folder (tests point them elsewhere).
    QString programPath;
    QString cacheHelperPath;

    void mnuTOptionsAndSettings_Click();
    void MnuFileSpeedUpMyComputer_Click();
    void mnuFileSpeedUpMyInternet_Click();
    void mnuFilePrintListofErrors_Click();
    void mnuAInternetSystemCleaner_Click();
    void mnuHOnlineHelp_Click();
    void mnuHelpAboutThisProgram_Click();

private:
    // The prefix the tools serve, as prefixIdentity() gives it.
    QString prefixDir() const;

    QWidget *m_window;
    Installation &m_installation;
    registry::SettingsStore &m_settings;
    QString m_programFolder;
    QString m_strVersion;
    std::function<QList<scan::ProblemRecord>()> m_problems;
};

} // namespace app
