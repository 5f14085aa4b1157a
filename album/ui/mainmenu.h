#pragma once

#include <QObject>

class QAction;
class QMenu;
class QPushButton;
class TfrmMain;

// The main window's menu bar and the commands that only open a dialog, a
// help topic or a web page (also reached from the toolbar and F1). Items
// whose commands live elsewhere are public, for their owners to connect.
class MainMenu : public QObject
{
    Q_OBJECT

public:
    explicit MainMenu(TfrmMain &form);

    // File
    QAction *NewCatalog1, *OpenCatalog1, *SaveCatalog, *SaveCatalogAs1, *CloseCatalog1, *SaveCurrentAlbumSettings1,
        *Exit1;
    // Settings
    QAction *AlbumSettings1, *FileTypes1, *SelectBaseNames1, *FTPSettings1;
    // Tools
    QAction *CatalogEditor1, *ColorPreviewer1;
    // Details
    QAction *ViewLog1;
    // Help
    QAction *About1, *Help2, *FAQOnline1, *Announcments1, *Visitwebsite1;

    void FileTypes1Click();
    void btnEditorClick();
    void SelectBaseNames1Click();
    void btnColorClick();
    void ViewLog1Click();
    void About1Click();
    void Help2Click(); // the help contents
    void FAQOnline1Click();
    void Announcments1Click();
    void Visitwebsite1Click();
    // A help topic of the program's help file (the step help buttons).
    void showTopic(const QString &topic);
    void btnStep2HelpClick();
    void btnStep4HelpClick();

    // Help buttons of steps 2 and 4.
    QPushButton *btnStep2Help, *btnStep4Help;

private:
    QPushButton *helpButton(QWidget *page, const char *name, int left, int top);
    QAction *add(QMenu *menu, const char *name, const QString &caption);

    TfrmMain &m_form;
};
