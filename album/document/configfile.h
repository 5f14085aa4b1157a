#pragma once

#include "album/document/programvalues.h"
#include "album/document/settingsaccess.h"

#include <QStringList>

namespace document {

// Copies a settings file (template or album file) into the live settings.
// full: an album file, or DEFAULT.CFG when an album closes: every key. A
// template read takes only the keys templates carry; the others keep their
// values. A layout key that is not a whole number stops the read with the
// conversion error; the keys before it stay applied. A number the preferences
// dialog would not allow (a thumbnail 40000 pixels wide) is held to the
// dialog's rule as it is read; the keys so changed are returned, each as
// "key=text (now value)".
// The output folder defaults to the Projects folder of files' program folder.
QStringList ReadConfigFile(SettingsFile &file, bool full, SettingsControls &controls, const ProgramFiles &files,
                           SettingsMirrors &mirrors);

// The warning that names the settings a read of path changed.
QString HeldSettingsMessage(const QString &path, const QStringList &changed);

// Writes every template-level key, in the table's order. All values are
// collected first, so a write stopped by a conversion error changes nothing.
void WriteConfigFile(SettingsFile &file, const SettingsControls &controls, const SettingsMirrors &mirrors);

struct SettingKey;

// The text a key is stored as, taken from the live settings.
QString SettingValueText(const SettingKey &row, const SettingsControls &controls, const SettingsMirrors &mirrors);

// Paths passed to the INI object are limited to 255 bytes; a longer one would
// be cut into a different path, so it is refused with core::Error.
void CheckSettingsPath(const QString &path);

} // namespace document
