#pragma once

#include <QObject>
#include <QPointer>

class QAction;
class QMenu;
class QMenuBar;

namespace albumui {

class TfrmAbout;
class TfrmFileTypes;
class TfrmLog;
class TfrmPreview;

// The main window's menu bar and the commands that only open a dialog or a
// web page. Items whose commands live elsewhere are public, for their owners
// to connect; the window answers the requests it signals.
class MainMenu : public QObject
{
    Q_OBJECT

public:
    // file: the File menu, already in bar.
    MainMenu(QMenuBar *bar, QMenu *file, QObject *parent = nullptr);

    QMenu *File1;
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

    // The dialogs its items open; they are made after the menu.
    void setDialogs(TfrmFileTypes &fileTypes, TfrmPreview &preview, TfrmLog &log, TfrmAbout &about);

    void FileTypes1Click();
    void btnColorClick();
    void ViewLog1Click();
    void About1Click();
    void Help2Click(); // the help contents
    void FAQOnline1Click();
    void Announcments1Click();
    void Visitwebsite1Click();

signals:
    void exitRequested();
    void configureRequested();
    // topic: a topic of the program's help file, empty for the contents.
    void helpRequested(const QString &topic);

private:
    QAction *add(QMenu *menu, const char *name, const QString &caption);

    QPointer<TfrmFileTypes> m_fileTypes;
    QPointer<TfrmPreview> m_preview;
    QPointer<TfrmLog> m_log;
    QPointer<TfrmAbout> m_about;
};

} // namespace albumui
