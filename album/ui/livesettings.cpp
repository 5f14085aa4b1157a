/*
 * Connects the album and template files to the live controls of the preferences dialog and the
 * step pages. The preferences pointer is a QPointer: it stays null until setPreferences and
 * becomes null again if the dialog is destroyed.
 */
#include "album/ui/livesettings.h"

#include "album/document/inisettingsfile.h"
#include "album/ui/outputfolderpage.h"
#include "album/ui/tfrmcatalogpref.h"
#include "platform/ui/dialogs.h"

using namespace document;

namespace albumui {

LiveSettings::LiveSettings(const ProgramFiles &files, SettingsMirrors &mirrors, QWidget &steps,
                           OutputFolderPage &outputFolder)
    : m_files(files), m_mirrors(mirrors), m_steps(steps), m_outputFolder(outputFolder)
{
}

void LiveSettings::setPreferences(TfrmCatalogPref &preferences)
{
    m_preferences = &preferences;
}

TfrmCatalogPref *LiveSettings::preferences() const
{
    return m_preferences;
}

FormSettingsControls LiveSettings::controls() const
{
    return FormSettingsControls(m_preferences, &m_steps);
}

void LiveSettings::ReadConfigFile(const QString &path, bool full)
{
    // The callback sends an output folder read from the file to step 3, so its folder view follows
    // it.
    FormSettingsControls controls(m_preferences, &m_steps,
                                  [this](const QString &folder) { m_outputFolder.outputFolderRead(folder); });
    // The leading :: picks the free function, not this member of the same name; its result lists
    // settings it changed.
    const QStringList changed = ::ReadConfigFile(path, full, controls, m_files, m_mirrors);
    if (!changed.isEmpty())
        ui::showWarning(HeldSettingsMessage(path, changed));
}

void LiveSettings::WriteConfigFile(const QString &path) const
{
    ::WriteConfigFile(path, controls(), m_mirrors);
}

} // namespace albumui
