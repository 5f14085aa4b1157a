#include "album/ui/mainmenu.h"

#include "album/document/photolist.h"
#include "album/ui/placeholderforms.h"
#include "album/ui/steppagecontrol.h"
#include "album/ui/tfrmeditor.h"
#include "album/ui/tcolorspeedbutton.h"
#include "album/ui/tfrmabout.h"
#include "album/ui/tfrmfiletypes.h"
#include "album/ui/tfrmmain.h"
#include "album/ui/weblinks.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QUrl>

MainMenu::MainMenu(TfrmMain &form) : QObject(&form), m_form(form)
{
    setObjectName(QStringLiteral("MainMenu1"));
    QMenuBar *bar = form.menuBar();

    // The start may have put the last album's item into the File menu already.
    QMenu *file = form.File1;
    QAction *last = form.LastCatalogMenuItem;
    const auto fileItem = [this, file, last](const char *name, const QString &caption) {
        auto *action = new QAction(caption, file);
        action->setObjectName(QLatin1String(name));
        file->insertAction(last, action);
        return action;
    };
    NewCatalog1 = fileItem("NewCatalog1", QStringLiteral("&New Photo Album"));
    OpenCatalog1 = fileItem("OpenCatalog1", QStringLiteral("&Open Photo Album .."));
    SaveCatalog = fileItem("SaveCatalog", QStringLiteral("Sa&ve Photo Album"));
    SaveCatalogAs1 = fileItem("SaveCatalogAs1", QStringLiteral("&Save Photo Album As.."));
    CloseCatalog1 = fileItem("CloseCatalog1", QStringLiteral("&Close Photo Album"));
    SaveCurrentAlbumSettings1 = fileItem("SaveCurrentAlbumSettings1", QStringLiteral("S&ave Template Preferences"));
    Exit1 = fileItem("Exit1", QStringLiteral("&Exit"));
    file->insertSeparator(last); // the last album's item follows it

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

    const auto on = [this](QAction *action, void (MainMenu::*handler)()) {
        connect(action, &QAction::triggered, this, platform::guarded([this, handler] { (this->*handler)(); }));
    };
    connect(Exit1, &QAction::triggered, &form, platform::guarded([&form] { form.close(); }));
    connect(AlbumSettings1, &QAction::triggered, &form, platform::guarded([&form] { form.btnConfigureClick(); }));
    on(FileTypes1, &MainMenu::FileTypes1Click);
    on(CatalogEditor1, &MainMenu::btnEditorClick);
    on(SelectBaseNames1, &MainMenu::SelectBaseNames1Click);
    on(ColorPreviewer1, &MainMenu::btnColorClick);
    // The settings report comes with the upload; until then its item is off.
    ViewLog1->setEnabled(false);
    on(About1, &MainMenu::About1Click);
    on(Help2, &MainMenu::Help2Click);
    on(FAQOnline1, &MainMenu::FAQOnline1Click);
    on(Announcments1, &MainMenu::Announcments1Click);
    on(Visitwebsite1, &MainMenu::Visitwebsite1Click);

    // Toolbar: "JPEG Compression Settings", "Graphic Formats" and the web site button.
    if (form.ToolButtons[4])
        connect(form.ToolButtons[4], &QAbstractButton::clicked, this,
                platform::guarded([this] { SelectBaseNames1Click(); }));
    if (form.ToolButtons[6])
        connect(form.ToolButtons[6], &QAbstractButton::clicked, this, platform::guarded([this] { FileTypes1Click(); }));
    if (form.ToolButtons[7])
        connect(form.ToolButtons[7], &QAbstractButton::clicked, this,
                platform::guarded([this] { Visitwebsite1Click(); }));
    btnStep2Help = helpButton(form.tsTwo, "btnStep2Help", 690, 14);
    connect(btnStep2Help, &QAbstractButton::clicked, this, platform::guarded([this] { btnStep2HelpClick(); }));
    btnStep4Help = helpButton(form.tsFour, "btnStep4Help", 620, 12);
    connect(btnStep4Help, &QAbstractButton::clicked, this, platform::guarded([this] { btnStep4HelpClick(); }));

    // F1 also reaches the contents when it comes up: the main window's key handler.
}

QPushButton *MainMenu::helpButton(QWidget *page, const char *name, int left, int top)
{
    auto *button = new QPushButton(QStringLiteral("?"), page);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(QStringLiteral("Help"));
    button->setGeometry(left, top, 24, 24);
    button->raise();
    return button;
}

QAction *MainMenu::add(QMenu *menu, const char *name, const QString &caption)
{
    QAction *action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    return action;
}

void MainMenu::FileTypes1Click()
{
    if (frmFileTypes)
        platform::showModal(*frmFileTypes);
}

void MainMenu::btnEditorClick()
{
    if (m_form.Photos->count() == 0) {
        platform::showInformation(QStringLiteral("You must first select photos for the photo album from Step 1."));
        return;
    }
    if (frmEditor)
        platform::showModal(*frmEditor);
}

void MainMenu::SelectBaseNames1Click()
{
    if (frmJPEG)
        platform::showModal(*frmJPEG);
    // Other qualities make the album to be generated again before it is uploaded.
    if (m_form.PageControl1->currentWidget() == m_form.tsFive) {
        m_form.values().AlbumGenerated = false;
        m_form.PanelStep4Click();
    }
}

void MainMenu::btnColorClick()
{
    if (frmPreview)
        platform::showModal(*frmPreview);
}

void MainMenu::ViewLog1Click()
{
    if (frmLog)
        platform::showModal(*frmLog);
}

void MainMenu::About1Click()
{
    if (frmAbout)
        platform::showModal(*frmAbout);
}

void MainMenu::Help2Click()
{
    platform::showHelp(m_form.HelpFile);
}

void MainMenu::showTopic(const QString &topic)
{
    platform::showHelp(m_form.HelpFile, topic);
}

void MainMenu::btnStep2HelpClick()
{
    showTopic(QStringLiteral("Selecting_A_Photo_Album_Template"));
}

void MainMenu::btnStep4HelpClick()
{
    showTopic(QStringLiteral("Generate_Photo_Album"));
}

void MainMenu::FAQOnline1Click()
{
    platform::openUrl(QUrl(weblinks::faq()));
}

void MainMenu::Announcments1Click()
{
    platform::openUrl(QUrl(weblinks::newerVersion()));
}

void MainMenu::Visitwebsite1Click()
{
    platform::openUrl(QUrl(weblinks::website()));
}
