#pragma once

#include <QObject>
#include <QString>

class QDialog;

namespace albumui {

class TfrmMain;

// The File menu's album commands and the toolbar buttons that run them: new,
// open, save, save as, close, the last-album item, and the question before a
// changed album is closed. The album file itself is read and written by
// album/document (WriteAlbumFile, ReadAlbumPart); this class takes what they
// need from the forms and puts back what they read.
class AlbumFileCommands : public QObject
{
    Q_OBJECT

public:
    explicit AlbumFileCommands(TfrmMain &form);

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
    // Toolbar button 2: the save with the button shown grey meanwhile.
    void btnSaveCatClick();

    // The preferences dialog is the album's settings: what the user changes
    // in it marks the album as changed.
    void watchPreferences(QDialog &preferences);

    // Asked when the program closes (after album.cfg is written): false when
    // the user keeps the program open.
    bool FormCloseQuery();

    // The album file the program last wrote or read at its current name;
    // empty while the album has none.
    QString currentFile() const { return m_knownFile; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The user's changes to the album's settings on the step pages and in
    // the preferences dialog mark the album as changed.
    void watchAlbumSettings();
    QString settingsSnapshot() const;
    // Yes saves, No goes on without saving, Cancel (or a cancelled save)
    // keeps the album: true when the caller may go on.
    bool askToSave(const QString &question);
    QString albumNameForQuestion() const;
    void writeCatalog(const QString &path);
    void setLastCatalog(const QString &path);
    void dropLastCatalog();
    void clearAlbum();
    QString saveFolder() const;

    TfrmMain &m_form;
    QString m_knownFile;
    QString m_settingsShown; // the settings when the preferences dialog was shown
};

} // namespace albumui
