// Template files (ALBUMS\<name>.CFG and their factory copies .DEF) from anywhere: the whole input
// is a template. Choosing it (a template read) and reading it as the basic album's settings when
// an album closes (a full read) take any bytes without a crash or a runaway; every number the
// preferences rule is held to its rule; and the settings read come back the same after they are
// saved as a template and read again.
#include "settingsfuzz.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace document;
using namespace fuzzsettings;

namespace {

// What a read gave of the keys a save writes, where reading the save must give the same again:
// numbers, boxes, choices and mirrors. Texts may come back shorter (a saved key=value line is cut
// at 255 bytes), and a full read takes the margins into mirrors a save does not write.
bool sameSettings(bool full, const Controls &a, const ProgramValues &va, const Controls &b, const ProgramValues &vb)
{
    for (const SettingKey &row : settingKeys()) {
        if (!row.written || (full && row.form == KeyForm::Margin))
            continue;
        const QString control = row.control ? QLatin1String(row.control) : QString();
        if (row.intMirror && va.mirrors.*row.intMirror != vb.mirrors.*row.intMirror)
            return false;
        switch (row.form) {
        case KeyForm::LayoutNumber:
        case KeyForm::EditNumber:
            if (a.text(control) != b.text(control))
                return false;
            break;
        case KeyForm::Text:
            if (NumberRuleOf(control) && a.text(control) != b.text(control))
                return false;
            break;
        case KeyForm::Check:
            if (a.isChecked(control) != b.isChecked(control))
                return false;
            break;
        case KeyForm::ItemIndex:
        case KeyForm::ButtonType:
            if (a.itemIndex(control) != b.itemIndex(control))
                return false;
            break;
        case KeyForm::MultiWindow: // stored as frames or not
            if ((a.itemIndex(control) == 0) != (b.itemIndex(control) == 0))
                return false;
            break;
        default: break;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = scratchFile("Fuzz.CFG");
    if (!writeFile(path, QByteArray(reinterpret_cast<const char *>(data), qsizetype(size))))
        return 0;
    for (const bool full : {false, true}) {
        Controls controls;
        ProgramValues values;
        if (!readHeld(path, full, controls, values))
            return 0;

        const QString saved = scratchFile("Saved.CFG");
        QFile::remove(saved);
        WriteConfigFile(saved, controls, values.mirrors);
        Controls back;
        ProgramValues backValues;
        backValues.files.ProgramFolder = values.files.ProgramFolder;
        ReadConfigFile(saved, full, back, backValues.files, backValues.mirrors);
        if (!sameSettings(full, controls, values, back, backValues))
            std::abort();
    }
    return 0;
}
