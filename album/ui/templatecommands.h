#pragma once

#include <QObject>
#include <QString>

class QLineEdit;
namespace document {
struct ProgramFiles;
struct SettingsMirrors;
} // namespace document

namespace albumui {

class ConfigurePage;
class LiveSettings;
class MainMenu;
class OutputFolderPage;
class TfrmCatalogPref;

// The album templates on step 2 and the page backgrounds of step 3: the
// template list, saving the settings as the current template, Restore
// Defaults, the grid recomputation for older album files, and the two
// background pictures with their "Select.." buttons. The file rules are
// album/document's (templates.h); this class applies them to the pages and
// the preferences dialog.
class TemplateCommands : public QObject
{
    Q_OBJECT

public:
    // menu: its "Save Template Preferences" item runs SaveCurrentAlbumSettings1Click.
    // files: the template chosen; mirrors: the grid and the background pictures.
    TemplateCommands(document::ProgramFiles &files, document::SettingsMirrors &mirrors, ConfigurePage &configure,
                     OutputFolderPage &outputFolder, LiveSettings &settings, MainMenu &menu, QObject *parent = nullptr);

    // Fills the template list: the basic album, then every template.
    void AddAlbums();
    // Applies the chosen item. A template whose picture cannot be read is
    // reported, and the basic album is chosen instead.
    void cbPhotoAlbumChange();
    // Selects the item an album file names: its text when that matches an
    // item exactly, else its index, else (an index beyond the list) the
    // basic album. Runs no reaction.
    void selectTemplateOf(const QString &text, int index);
    void SaveCurrentAlbumSettings1Click();
    void FixTemplateGrid();
    void btnRestoreClick();

    void edPhotoTileBgFileNameChange();
    void edIndexPageBgFileNameChange();
    void btnBgImageBrowseClick();
    void btnThumbBgImageBrowseClick();

signals:
    // Another template was chosen: the album changed, and with a soft edge
    // its photos are rendered again.
    void renderNeeded();
    void albumModified();
    // A background picture was typed or chosen: the album changed, and the
    // output step may be left.
    void backgroundChosen();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TfrmCatalogPref &preferences() const;
    void backgroundChanged(QLineEdit *edit, QString &mirror);
    void browseBackground(QLineEdit *edit, const QString &caption);
    void chooseTemplate(int item);
    // The template picture's path and size; an empty size when it cannot be read.
    QSize templatePicture(const QString &name, QString *path) const;

    document::ProgramFiles &m_files;
    document::SettingsMirrors &m_mirrors;
    ConfigurePage &m_configure;
    OutputFolderPage &m_outputFolder;
    LiveSettings &m_settings;
};

} // namespace albumui
