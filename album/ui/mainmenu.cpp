/*
 * Builds the File items into the given menu and adds the Settings, Tools, Details and Help menus
 * to the bar, giving each action an object name. Exit and Configure only emit signals for the
 * window to answer, and Help asks for the help contents. The dialog items open the dialogs passed
 * in later through setDialogs, and the web items open fixed links. Items with no handler connected
 * here, such as the album commands on the File menu, are left for their owners to connect.
 */
#include "album/ui/mainmenu.h"

#include "album/ui/tfrmpreview.h"
#include "album/ui/tfrmabout.h"
#include "album/ui/tfrmfiletypes.h"
#include "album/ui/tfrmlog.h"
#include "album/ui/weblinks.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QUrl>

namespace albumui {

MainMenu::MainMenu(QMenuBar *bar, QMenu *file, QObject *parent) : QObject(parent), File1(file)
{
    setObjectName(QStringLiteral("MainMenu1"));
    // File items are parented to the file menu, which therefore owns and deletes them.
    const auto fileItem = [file](const char *name, const QString &caption) {
        auto *action = new QAction(caption, file);
        action->setObjectName(QLatin1String(name));
        file->addAction(action);
        return action;
    };
    NewCatalog1 = fileItem("NewCatalog1", QStringLiteral("&New Photo Album"));
    OpenCatalog1 = fileItem("OpenCatalog1", QStringLiteral("&Open Photo Album .."));
    SaveCatalog = fileItem("SaveCatalog", QStringLiteral("Sa&ve Photo Album"));
    SaveCatalogAs1 = fileItem("SaveCatalogAs1", QStringLiteral("&Save Photo Album As.."));
    CloseCatalog1 = fileItem("CloseCatalog1", QStringLiteral("&Close Photo Album"));
    SaveCurrentAlbumSettings1 = fileItem("SaveCurrentAlbumSettings1", QStringLiteral("S&ave Template Preferences"));
    Exit1 = fileItem("Exit1", QStringLiteral("&Exit"));
    file->addSeparator(); // the last album's item follows it

    QMenu *settings = bar->addMenu(QStringLiteral("&Settings"));
    settings->setObjectName(QStringLiteral("Settings1"));
    AlbumSettings1 = add(settings, "AlbumSettings1", QStringLiteral("  &Configure Settings"));
    FileTypes1 = add(settings, "FileTypes1", QStringLiteral("  &Select Graphic Formats"));
    SelectBaseNames1 = add(settings, "SelectBaseNames1", QStringLiteral("  &JPEG Compression"));
    FTPSettings1 = add(settings, "FTPSettings1", QStringLiteral("  &File Upload Settings"));

    QMenu *tools = bar->addMenu(QStringLiteral("&Tools"));
    tools->setObjectName(QStringLiteral("Tools1"));
    CatalogEditor1 = add(tools, "CatalogEditor1", QStringLiteral("Photo Album &Editor"));
    CatalogEditor1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    ColorPreviewer1 = add(tools, "ColorPreviewer1", QStringLiteral("Color Settings"));
    ColorPreviewer1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));

    QMenu *details = bar->addMenu(QStringLiteral("&Details"));
    details->setObjectName(QStringLiteral("Details1"));
    ViewLog1 = add(details, "ViewLog1", QStringLiteral("&View Log"));

    QMenu *help = bar->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("Help1"));
    About1 = add(help, "About1", QStringLiteral("&About"));
    Help2 = add(help, "Help2", QStringLiteral("&Help"));
    Help2->setShortcut(QKeySequence(Qt::Key_F1));
    FAQOnline1 = add(help, "FAQOnline1", QStringLiteral("&FAQ (Online)"));
    Announcments1 = add(help, "Announcments1", QStringLiteral("&Check for newer version"));
    Visitwebsite1 = add(help, "Visitwebsite1", QStringLiteral("&Visit website"));

    // Connects an action to a member handler through a pointer to member; the lambda keeps copies
    // of this and the handler.
    const auto on = [this](QAction *action, void (MainMenu::*handler)()) {
        connect(action, &QAction::triggered, this, ui::guarded([this, handler] { (this->*handler)(); }));
    };
    // Exit and Configure Settings have no handler here; the window answers the signals they emit.
    connect(Exit1, &QAction::triggered, this, ui::guarded([this] { emit exitRequested(); }));
    connect(AlbumSettings1, &QAction::triggered, this, ui::guarded([this] { emit configureRequested(); }));
    on(FileTypes1, &MainMenu::FileTypes1Click);
    on(ColorPreviewer1, &MainMenu::btnColorClick);
    on(ViewLog1, &MainMenu::ViewLog1Click);
    on(About1, &MainMenu::About1Click);
    on(Help2, &MainMenu::Help2Click);
    on(FAQOnline1, &MainMenu::FAQOnline1Click);
    on(Announcments1, &MainMenu::Announcments1Click);
    on(Visitwebsite1, &MainMenu::Visitwebsite1Click);
}

QAction *MainMenu::add(QMenu *menu, const char *name, const QString &caption)
{
    // QMenu::addAction creates the action owned by the menu, so nothing else has to delete it.
    QAction *action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    return action;
}

void MainMenu::setDialogs(TfrmFileTypes &fileTypes, TfrmPreview &preview, TfrmLog &log, TfrmAbout &about)
{
    m_fileTypes = &fileTypes;
    m_preview = &preview;
    m_log = &log;
    m_about = &about;
}

void MainMenu::FileTypes1Click()
{
    // The QPointer is null before setDialogs and again once the dialog is destroyed; either way
    // the click opens nothing.
    if (m_fileTypes)
        ui::showModal(*m_fileTypes);
}

void MainMenu::btnColorClick()
{
    if (m_preview)
        ui::showModal(*m_preview);
}

void MainMenu::ViewLog1Click()
{
    // Without the log dialog neither FormShow nor showModal runs.
    if (!m_log)
        return;
    m_log->FormShow();
    ui::showModal(*m_log);
}

void MainMenu::About1Click()
{
    if (m_about)
        ui::showModal(*m_about);
}

void MainMenu::Help2Click()
{
    emit helpRequested(QString());
}

void MainMenu::FAQOnline1Click()
{
    // The address comes from weblinks; the QUrl is built from its string.
    ui::openUrl(QUrl(weblinks::faq()));
}

void MainMenu::Announcments1Click()
{
    ui::openUrl(QUrl(weblinks::newerVersion()));
}

void MainMenu::Visitwebsite1Click()
{
    ui::openUrl(QUrl(weblinks::website()));
}

} // namespace albumui
