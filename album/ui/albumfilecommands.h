#pragma once

#include "album/ui/steppages.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QAction;
class QDialog;
class QMenu;

namespace document {
class PhotoList;
struct AlbumState;
struct ProgramFiles;
struct SettingsMirrors;
} // namespace document

namespace albumui {

class LiveSettings;
class MainMenu;
class TemplateCommands;
class TfrmNewCatalog;

// The File menu's album commands: new, open, save, save as, close, the
// last-album item, and the question before a changed album is closed. The
// album file itself is read and written by album/document (WriteAlbumFile,
// ReadAlbumPart); this class takes what they need from the step pages and
// the settings, and puts back what they read.
class AlbumFileCommands : public QObject
{
    Q_OBJECT

public:
    // menu: the File items it runs; its File menu gets the last album's item.
    AlbumFileCommands(document::ProgramFiles &files, document::AlbumState &state, document::SettingsMirrors &mirrors,
                      document::PhotoList &photos, const StepPages &pages, LiveSettings &settings,
                      TemplateCommands &templates, MainMenu &menu, QObject *parent = nullptr);

    // Folders the album open and save dialogs start in.
    QString OpenCatalogFolder, SaveCatalogFolder;
    // The last album's item at the end of the File menu, or none.
    QAction *LastCatalogMenuItem = nullptr;

    void NewCatalog1Click();
    void OpenCatalog1Click();
    // Both return false when nothing was saved (the dialog was cancelled).
    bool SaveCatalogClick();
    bool SaveCatalogAs();
    void SaveCatalogAs1Click() { SaveCatalogAs(); }
    // False when the user kept the album open.
    bool CloseCatalog1Click();
    void LastCatalogMenu1Click();
    // Reads the album file at path; false, with the reason shown and the
    // current album kept, when it cannot be read.
    bool OpenTheCatalog(const QString &path);

    // The dialogs it runs: the preferences dialog is the album's settings, so
    // what the user changes in it marks the album as changed; the new-album
    // dialog names the album File > New makes.
    void useDialogs(QDialog &preferences, TfrmNewCatalog &newCatalog);

    // Asked when the program closes (after album.cfg is written): false when
    // the user keeps the program open.
    bool FormCloseQuery();

    // The album file the program last wrote or read at its current name;
    // empty while the album has none.
    QString currentFile() const { return m_knownFile; }
    // The colour previewer's Save of a named album: the settings go into the
    // album's own file, wherever it was opened from or saved to. An album that
    // has no file of its own yet (a new one) is saved whole, as File > Save
    // does, so that no file of settings alone takes its name.
    void SaveAlbumPreferences();

signals:
    // The window's caption names the album.
    void titleChanged(const QString &title);
    // An album was opened or put away: the window shows step 1.
    void stepOneRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void connectMenu(MainMenu &menu);
    // The album the program had last, when its file is still there.
    void offerLastCatalog();
    // The user's changes to the album's settings on the step pages mark the
    // album as changed.
    void watchAlbumSettings();
    QString settingsSnapshot() const;
    // "Photo Album [name] has changed - " and the question: Yes saves, No
    // goes on without saving, Cancel (or a cancelled save) keeps the album.
    // True when the caller may go on.
    bool askToSave(const char *question);
    void writeCatalog(const QString &path);
    QAction *lastCatalogItem();
    void setLastCatalog(const QString &path);
    void dropLastCatalog();
    void clearAlbum();

    document::ProgramFiles &m_files;
    document::AlbumState &m_state;
    document::SettingsMirrors &m_mirrors;
    document::PhotoList &m_photos;
    StepPages m_pages;
    LiveSettings &m_settings;
    TemplateCommands &m_templates;
    QMenu *m_fileMenu;
    QString m_knownFile;
    QString m_settingsShown; // the settings when the preferences dialog was shown
    QPointer<QDialog> m_preferences;
    QPointer<TfrmNewCatalog> m_newCatalog;
};

} // namespace albumui
