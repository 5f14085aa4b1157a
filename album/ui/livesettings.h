#pragma once

#include "album/ui/formsettingscontrols.h"

#include <QPointer>

class QString;
class QWidget;

namespace document {
struct ProgramFiles;
struct SettingsMirrors;
} // namespace document

namespace albumui {

class OutputFolderPage;
class TfrmCatalogPref;

// The live album settings, the controls of the preferences dialog and of the
// step pages, as the album and template files read and write them.
class LiveSettings
{
public:
    // steps: what holds the step pages; outputFolder: step 3, whose folder
    // view follows an output folder read from a file.
    LiveSettings(const document::ProgramFiles &files, document::SettingsMirrors &mirrors, QWidget &steps,
                 OutputFolderPage &outputFolder);

    // A full read takes every key; a template read only the template's keys.
    void ReadConfigFile(const QString &path, bool full);
    void WriteConfigFile(const QString &path) const;
    FormSettingsControls controls() const;

    // The preferences dialog, whose controls are most of the settings; it is
    // made after the main window, so it comes later.
    void setPreferences(TfrmCatalogPref &preferences);
    TfrmCatalogPref *preferences() const;

private:
    const document::ProgramFiles &m_files;
    document::SettingsMirrors &m_mirrors;
    QWidget &m_steps;
    OutputFolderPage &m_outputFolder;
    QPointer<TfrmCatalogPref> m_preferences;
};

} // namespace albumui
