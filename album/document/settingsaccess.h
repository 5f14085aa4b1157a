#pragma once

#include <QString>

namespace document {

// What the settings reader and writer need from the live album settings: the
// controls of the preferences dialog and of the main window, addressed by
// their object names. The program implements it over its forms; setting a
// control from here runs the control's own reaction, as the user's input does.
class SettingsControls
{
public:
    virtual ~SettingsControls() = default;

    // Edits and typed combo boxes: their text.
    virtual QString text(const QString &control) const = 0;
    virtual void setText(const QString &control, const QString &value) = 0;
    // Check boxes.
    virtual bool isChecked(const QString &control) const = 0;
    virtual void setChecked(const QString &control, bool checked) = 0;
    // Radio groups and list combo boxes: the 0-based item, -1 for none.
    virtual int itemIndex(const QString &control) const = 0;
    virtual void setItemIndex(const QString &control, int index) = 0;
    virtual void setEnabled(const QString &control, bool enabled) = 0;
    // The output folder was read from a file; the program moves its folder view.
    virtual void outputFolderRead(const QString &folder) = 0;
};

// A settings file: the INI object of album files and templates.
class SettingsFile
{
public:
    virtual ~SettingsFile() = default;

    // A present key yields its text, also when empty; a missing key the default.
    virtual QString readString(const QString &section, const QString &key, const QString &defaultValue) = 0;
    // Decimal or "0x" hexadecimal text; anything else yields the default.
    virtual int readInteger(const QString &section, const QString &key, int defaultValue) = 0;
    virtual void writeString(const QString &section, const QString &key, const QString &value) = 0;
};

} // namespace document
