/*
 * Copies settings between a settings file and the live settings, driven by the settings table.
 * Each row's form says whether the value lives in a control's text, check state or item, in a
 * mirror field of ProgramValues, or in both. A read walks readOrder, skipping full-only steps for
 * a template, applies each row through readKey, holds numbers to the dialog's rules and then
 * updates which controls are enabled. A write gathers SettingValueText for every written row
 * before making any writeString call.
 */
#include "album/document/configfile.h"

#include "album/document/buttonsets.h"
#include "album/document/settingranges.h"
#include "album/document/settingskeys.h"
#include "platform/core/error.h"
#include "platform/core/numbers.h"

#include <QDir>
#include <QFileInfo>

#include <utility>
#include <vector>

namespace document {

namespace {

QString name(const char *text)
{
    return QString::fromLatin1(text);
}

// WhenOne ticks only for 1; the other rule ticks for any non-zero value, so a stored 2 ticks only
// under the second.
bool ticked(TickRule rule, int value)
{
    return rule == TickRule::WhenOne ? value == 1 : value != 0;
}

// item is the index just read for ItemIndex and ButtonType rows and 0 otherwise. Resize: item 1
// enables width and height, item 0 enables neither, and any other item enables the percentage.
// Watermark follows the same split between text and image.
void applyAfterRead(AfterRead after, int item, SettingsControls &controls, const ProgramValues &values)
{
    switch (after) {
    case AfterRead::None: break;
    case AfterRead::ResizeEnable:
        controls.setEnabled(QStringLiteral("edRemotePhotoWidth"), item == 1);
        controls.setEnabled(QStringLiteral("edRemotePhotoHeight"), item == 1);
        controls.setEnabled(QStringLiteral("edPhotoResizePercentage"), item != 0 && item != 1);
        break;
    case AfterRead::WatermarkEnable:
        controls.setEnabled(QStringLiteral("edWatermarkText"), item == 1);
        controls.setEnabled(QStringLiteral("edWatermarkImage"), item != 0 && item != 1);
        controls.setEnabled(QStringLiteral("btnBgImage"), item != 0 && item != 1);
        break;
    case AfterRead::CompressionEnable: controls.setEnabled(QStringLiteral("edCompression"), values.CompressJPEG); break;
    }
}

// A number the preferences dialog would not take is held to the dialog's rule,
// and the change noted for the user.
void holdToRule(const SettingKey &row, SettingsControls &controls, ProgramValues &values, QStringList *changed)
{
    // Rows without a control, or whose control has no NumberRule, keep the value as read.
    const NumberRule *rule = row.control ? NumberRuleOf(name(row.control)) : nullptr;
    if (!rule)
        return;
    const QString control = name(row.control);
    const QString text = controls.text(control);
    const std::optional<int> number = core::parseInt(text);
    // A text that does not parse takes rule->fallback and is always reported as changed.
    const int held = number ? rule->held(*number) : rule->fallback;
    if (number && held == *number) {
        // Shown and saved as plain decimal: "0x50" and "+080" are 80.
        if (text != QString::number(held))
            controls.setText(control, QString::number(held));
        return;
    }
    controls.setText(control, QString::number(held));
    // Rows without an int mirror keep only the control's new text.
    if (row.intMirror)
        values.*row.intMirror = held;
    // Key K read as "abc" with a fallback of 100 adds "K=abc (now 100)".
    changed->append(QStringLiteral("%1=%2 (now %3)").arg(name(row.key), text).arg(held));
}

void readKey(const SettingKey &row, SettingsFile &file, bool full, SettingsControls &controls, ProgramValues &values,
             QStringList *changed)
{
    const QString section = name(row.section);
    const QString key = name(row.key);
    const QString control = row.control ? name(row.control) : QString();
    int item = 0;

    switch (row.form) {
    case KeyForm::Text:
        controls.setText(control, file.readString(section, key, QString::fromUtf8(row.defaultText)));
        if (row.textMirror)
            values.*row.textMirror = controls.text(control);
        break;
    case KeyForm::LayoutNumber:
        controls.setText(control, file.readString(section, key, name(row.defaultText)));
        values.*row.intMirror = core::StrToInt(controls.text(control));
        break;
    // Margin: a full read sets only the mirror from the number, and a template read sets only the
    // control's text.
    case KeyForm::Margin:
        if (full)
            values.*row.intMirror = file.readInteger(section, key, row.defaultNumber);
        else
            controls.setText(control, file.readString(section, key, name(row.defaultText)));
        break;
    case KeyForm::Check:
        controls.setChecked(control, ticked(row.tick, file.readInteger(section, key, row.defaultNumber)));
        if (row.boolMirror)
            values.*row.boolMirror = controls.isChecked(control);
        break;
    case KeyForm::ItemIndex:
        item = file.readInteger(section, key, row.defaultNumber);
        controls.setItemIndex(control, item);
        break;
    case KeyForm::MultiWindow:
        // Stored inverted: a stored 1 selects item 0 and a stored 0 selects item 1, and
        // SettingValueText writes item 0 back as "1".
        controls.setItemIndex(control, 1 - file.readInteger(section, key, row.defaultNumber));
        break;
    case KeyForm::ButtonType:
        item = file.readInteger(section, key, row.defaultNumber);
        // Setting a combo's item runs no reaction, so the pictures are set here.
        controls.setItemIndex(control, item);
        SetButtonPictures(values, item);
        break;
    case KeyForm::EditNumber:
        values.*row.intMirror = file.readInteger(section, key, row.defaultNumber);
        controls.setText(control, QString::number(values.*row.intMirror));
        break;
    case KeyForm::MirrorNumber: values.*row.intMirror = file.readInteger(section, key, row.defaultNumber); break;
    case KeyForm::MirrorFlag: values.*row.boolMirror = file.readInteger(section, key, row.defaultNumber) == 1; break;
    case KeyForm::OutputFolder: {
        // Whether stored or defaulted, the folder gets a trailing slash, and both the mirror and
        // the control receive the same text.
        QString folder = file.readString(section, key, values.ProgramFolder + QLatin1String("Projects"));
        if (!folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
        values.OutputFolder = folder;
        controls.outputFolderRead(folder);
        break;
    }
    case KeyForm::Version: break;
    case KeyForm::Ignored: file.readInteger(section, key, row.defaultNumber); break;
    }
    // Only text-based rows are held, after the control already shows the text as read.
    if (row.form == KeyForm::Text || row.form == KeyForm::LayoutNumber || row.form == KeyForm::EditNumber)
        holdToRule(row, controls, values, changed);
    // Runs for every row; for forms other than ItemIndex and ButtonType, item is still 0.
    applyAfterRead(row.after, item, controls, values);
}

} // namespace

// The stored text for each form: Check gives "1" or "0", EditNumber converts the control's text,
// Version gives the table's default text, and Ignored gives an empty text.
QString SettingValueText(const SettingKey &row, const SettingsControls &controls, const ProgramValues &values)
{
    const QString control = row.control ? name(row.control) : QString();
    switch (row.form) {
    case KeyForm::Text:
    case KeyForm::LayoutNumber:
    case KeyForm::Margin: return controls.text(control);
    case KeyForm::Check: return controls.isChecked(control) ? QStringLiteral("1") : QStringLiteral("0");
    case KeyForm::ItemIndex:
    case KeyForm::ButtonType: return QString::number(controls.itemIndex(control));
    case KeyForm::MultiWindow: return controls.itemIndex(control) == 0 ? QStringLiteral("1") : QStringLiteral("0");
    // StrToInt converts the control's text; this conversion is where a text that is not a whole
    // number stops a write.
    case KeyForm::EditNumber: return QString::number(core::StrToInt(controls.text(control)));
    case KeyForm::MirrorNumber: return QString::number(values.*row.intMirror);
    case KeyForm::MirrorFlag: return values.*row.boolMirror ? QStringLiteral("1") : QStringLiteral("0");
    case KeyForm::OutputFolder: return values.OutputFolder;
    case KeyForm::Version: return name(row.defaultText);
    case KeyForm::Ignored: break;
    }
    return {};
}

QStringList ReadConfigFile(SettingsFile &file, bool full, SettingsControls &controls, ProgramValues &values)
{
    QStringList changed;
    // Steps run in readOrder; FullOnly steps are skipped unless full, and each step's row must
    // exist in the table.
    for (const ReadStep &step : readOrder()) {
        if (step.kind == ReadKind::FullOnly && !full)
            continue;
        const SettingKey *row = findSettingKey(name(step.key));
        Q_ASSERT(row);
        readKey(*row, file, full, controls, values, &changed);
    }
    return changed;
}

QString HeldSettingsMessage(const QString &path, const QStringList &changed)
{
    return QStringLiteral("Some settings in %1 lie outside what the preferences allow and were changed:\n%2")
        .arg(path, changed.join(QLatin1Char('\n')));
}

void WriteConfigFile(SettingsFile &file, const SettingsControls &controls, const ProgramValues &values)
{
    // Because all texts are gathered before any write, a RecordedWrites recorder gets either every
    // row or none.
    std::vector<std::pair<const SettingKey *, QString>> lines;
    for (const SettingKey &row : settingKeys()) {
        if (row.written)
            lines.emplace_back(&row, SettingValueText(row, controls, values));
    }
    for (const auto &[row, value] : lines)
        file.writeString(name(row->section), name(row->key), value);
}

void CheckSettingsPath(const QString &path)
{
    // The limit counts UTF-8 bytes, not characters: 130 two-byte characters make 260 bytes and are
    // refused.
    if (path.toUtf8().size() > 255)
        throw core::Error(QStringLiteral("The path is longer than 255 characters and cannot be used "
                                         "for a settings file:\n%1")
                              .arg(path));
}

} // namespace document
