#pragma once

#include "album/document/programvalues.h"

#include <QString>

#include <span>

namespace document {

// The one table of album settings keys. ReadConfigFile and WriteConfigFile
// both walk it, so a key is added or changed in one place.

enum class KeyForm {
    Text,         // edit or typed combo text; optional text mirror
    LayoutNumber, // edit text, then the int mirror := the text as a whole number
    Margin,       // template read: edit text; full read: int mirror
    Check,        // written 1/0; ticked by its TickRule; optional bool mirror
    ItemIndex,    // radio group or list combo item
    MultiWindow,  // cbMultipleFrames item = 1 - value
    ButtonType,   // cbButtonSelection item, then the four button pictures
    EditNumber,   // int mirror := number; edit shows it; written as the edit's number
    MirrorNumber, // int mirror only (colours, FillBg)
    MirrorFlag,   // bool mirror, true when the value is 1
    OutputFolder, // the OutputFolder path
    Version,      // always written "3.03", never read here
    Ignored,      // read, no effect
};

enum class TickRule { WhenOne, WhenNotZero };

// Control states a read sets after the value.
enum class AfterRead { None, ResizeEnable, WatermarkEnable, CompressionEnable };

struct SettingKey
{
    const char *section;
    const char *key;
    KeyForm form;
    const char *control = nullptr; // object name; nullptr when the key fills a mirror only
    bool onMainWindow = false;     // control of frmMain rather than frmCatalogPref
    const char *defaultText = "";
    int defaultNumber = 0;
    TickRule tick = TickRule::WhenOne;
    bool written = true; // WriteConfigFile writes it (album-only keys are not)
    int SettingsMirrors::*intMirror = nullptr;
    bool SettingsMirrors::*boolMirror = nullptr;
    QString SettingsMirrors::*textMirror = nullptr;
    AfterRead after = AfterRead::None;
};

enum class ReadKind { All, FullOnly };

struct ReadStep
{
    const char *key;
    ReadKind kind;
};

// Every key, those WriteConfigFile writes first and in their order.
std::span<const SettingKey> settingKeys();
// The order in which ReadConfigFile takes them; a key may appear twice.
std::span<const ReadStep> readOrder();
// The row of a key (matched without regard to case), or nullptr.
const SettingKey *findSettingKey(const QString &key);

// Default of the META description key.
QString defaultMetaDescription();

} // namespace document
