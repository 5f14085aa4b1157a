/*
 * Wires the main window's options, tool, help and file menu items to their work, and carries that
 * work out. The constructor connects each action through handler() under a label, and each click
 * method then either opens a modal dialog or acts directly. The options, start-up and
 * internet-speed dialogs share the installation and the settings store. The error list is appended
 * to a file the user picks, the companion cleaner is started detached, and the help page is
 * opened. The prefix the dialogs serve comes from the installation's paths when it has them, and
 * otherwise from the default prefix.
 */
#include "cleaner/app/toolmenus.h"
#include "cleaner/app/productname.h"

#include "cleaner/app/frmabout.h"
#include "cleaner/app/frmbootingspeed.h"
#include "cleaner/app/frmoptionsandsettings.h"
#include "cleaner/app/frmspeedintenetconnection.h"
#include "cleaner/app/handler.h"
#include "cleaner/app/ieclearcache.h"
#include "cleaner/app/ieopen.h"
#include "cleaner/app/messageboxes.h"
#include "cleaner/app/installation.h"
#include "cleaner/app/problemlist.h"
#include "platform/ui/dialogs.h"
#include "platform/winenv/winprefix.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

using namespace registry;
using namespace scan;
using namespace winenv;

namespace app {

namespace {

// The handler is connected with menus as its context, so the connection ends when the ToolMenus
// object is destroyed; label names the work for handler().
template <typename Work>
void connectItem(QAction *item, ToolMenus *menus, const char *label, Work work)
{
    QObject::connect(item, &QAction::triggered, menus, handler(label, std::move(work)));
}

// The file of that name in the folder, its letter case ignored; empty when there is none.
QString findIgnoringCase(const QString &folder, const QString &name)
{
    // Only files are listed, and the first one whose name matches is taken; a missing folder lists
    // nothing and gives an empty result.
    for (const QString &entry : QDir(folder).entryList(QDir::Files))
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return QDir(folder).filePath(entry);
    return QString();
}

} // namespace

// ToolMenus is a child of the window, so it lives as long as the window does; the cache helper is
// looked for beside the running program, not in the program folder.
ToolMenus::ToolMenus(QWidget *window, const ToolMenuItems &items, Installation &installation, SettingsStore &settings,
                     const QString &programFolder, const QString &strVersion,
                     std::function<QList<ProblemRecord>()> problems)
    : QObject(window), programPath(QCoreApplication::applicationFilePath()),
      cacheHelperPath(QCoreApplication::applicationDirPath() + QLatin1Char('/') + kCacheHelper), m_window(window),
      m_installation(installation), m_settings(settings), m_programFolder(programFolder), m_strVersion(strVersion),
      m_problems(std::move(problems))
{
    connectItem(items.mnuTOptionsAndSettings, this, "mnuTOptionsAndSettings_Click of frmMain",
                [this] { mnuTOptionsAndSettings_Click(); });
    connectItem(items.MnuFileSpeedUpMyComputer, this, "MnuFileSpeedUpMyComputer_Click of frmMain",
                [this] { MnuFileSpeedUpMyComputer_Click(); });
    connectItem(items.mnuFileSpeedUpMyInternet, this, "mnuFileSpeedUpMyInternet_Click  of frmMain",
                [this] { mnuFileSpeedUpMyInternet_Click(); });
    connectItem(items.mnuFilePrintListofErrors, this, "mnuFilePrintListofErrors_Click of frmMain",
                [this] { mnuFilePrintListofErrors_Click(); });
    connectItem(items.mnuAInternetSystemCleaner, this, "mnuAInternetSystemCleaner_Click of frmMain",
                [this] { mnuAInternetSystemCleaner_Click(); });
    connectItem(items.mnuHOnlineHelp, this, "mnuHOnlineHelp_Click of frmMain", [this] { mnuHOnlineHelp_Click(); });
    connectItem(items.mnuHelpAboutThisProgram, this, "mnuHelpAboutThisProgram of frmMain",
                [this] { mnuHelpAboutThisProgram_Click(); });
}

QString ToolMenus::prefixDir() const
{
    // Without a prefix the program still serves this path; the entry names it for the day it exists.
    return m_installation.paths() ? m_installation.paths()->prefixFolder() : prefixIdentity(WinPrefix::defaultPath());
}

void ToolMenus::mnuTOptionsAndSettings_Click()
{
    // The options dialog gets the program's own path and the prefix identity from prefixDir().
    frmOptionsAndSettings dialog(m_settings, programPath, prefixDir(), m_window);
    ui::showModal(dialog);
}

void ToolMenus::MnuFileSpeedUpMyComputer_Click()
{
    frmBootingSpeed dialog(m_installation, m_settings, m_programFolder, m_window);
    ui::showModal(dialog);
}

void ToolMenus::mnuFileSpeedUpMyInternet_Click()
{
    // Without an environment the cache is given an empty prefix; the dialog takes ownership of the
    // UrlCache.
    const QString prefix = m_installation.environment() ? m_installation.environment()->registry().prefixDir()
                                                        : QString();
    frmSpeedIntenetConnection dialog(m_installation, m_settings, m_programFolder,
                                     std::make_unique<UrlCache>(cacheHelperPath, prefix), m_window);
    ui::showModal(dialog);
}

void ToolMenus::mnuFilePrintListofErrors_Click()
{
    const QList<ProblemRecord> rows = m_problems();
    // An empty problem list ends the click without showing a dialog or a message.
    if (rows.isEmpty())
        return;
    ui::FileDialogRequest request;
    request.caption = productName + QStringLiteral(" - Save as");
    request.filter = QStringLiteral("Rich Text Format (*.doc)");
    request.confirmOverwrite = false; // the list is added to an existing file, never replaces it
    const QString path = ui::saveFileDialog(request).trimmed();
    if (path.isEmpty())
        return;
    // The save dialog does not ask about overwriting, so an existing file is confirmed here; if
    // the user declines, the click ends without writing anything.
    if (QFileInfo::exists(path)
        && !confirm(QDir::toNativeSeparators(path)
                    + QStringLiteral(" already exists.\r\n\r\nAdd the list to the end of it?")))
        return;
    QString error;
    // On failure append fills error, which is shown after the notice.
    if (problemlist::append(path, rows, &error))
        info(QStringLiteral("File has been saved at :") + QDir::toNativeSeparators(path));
    else
        info(QStringLiteral("The list was not saved.\r\n\r\n") + error);
}

void ToolMenus::mnuAInternetSystemCleaner_Click()
{
    // expected is used only in the message; the file that is started is the one found in the
    // program folder, whatever its letter case.
    const QString expected = QDir(m_programFolder).filePath(kCompanionProgram);
    const QString found = findIgnoringCase(m_programFolder, kCompanionProgram);
    if (found.isEmpty()) {
        info(QDir::toNativeSeparators(expected) + QStringLiteral(" file not found."));
        return;
    }
    // The program starts with no arguments, in the program folder, and is not waited for; a failed
    // start is reported.
    if (!QProcess::startDetached(found, {}, m_programFolder))
        info(QDir::toNativeSeparators(found) + QStringLiteral(" could not be started."));
}

void ToolMenus::mnuHOnlineHelp_Click()
{
    // The help page is expected in the program folder and is opened as html.
    OpenWith(m_window, m_programFolder + QStringLiteral("/SaltruneHelp.htm"), QStringLiteral("html"));
}

void ToolMenus::mnuHelpAboutThisProgram_Click()
{
    frmAbout dialog(m_settings, m_programFolder, m_strVersion, m_window);
    ui::showModal(dialog);
}

} // namespace app
