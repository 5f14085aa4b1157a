/*
 * Shows which picture formats are picked up and a size filter for skipped files, loading the
 * controls each time the dialog is shown and storing them on OK. formatSwitches pairs each setting
 * key with its check box, so FormShow and btnSaveClick read and write the same nine keys. The
 * format switches live only in the machine settings, while the size filter is shown from, and
 * written back to, the values in force as well as the settings.
 */
#include "album/ui/tfrmfiletypes.h"

#include "album/document/programsettings.h"
#include "album/document/programvalues.h"
#include "platform/ui/dialoggeometry.h"
#include "platform/ui/guard.h"
#include "platform/core/numbers.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>

using namespace document;

namespace albumui {

TfrmFileTypes *frmFileTypes = nullptr;

namespace {

// Each helper places a widget at x, y under the given object name; labels and check boxes are
// shrunk to their text, while size edits have a fixed size of 48 by 22.
QCheckBox *switchBox(QWidget *parent, const char *name, const char *caption, bool ticked, int x, int y)
{
    auto *box = new QCheckBox(QString::fromLatin1(caption), parent);
    box->setObjectName(QLatin1String(name));
    box->setChecked(ticked);
    box->move(x, y);
    box->adjustSize();
    return box;
}

QLabel *caption(QWidget *parent, const char *name, const char *text, int x, int y)
{
    auto *label = new QLabel(QString::fromLatin1(text), parent);
    label->setObjectName(QLatin1String(name));
    label->move(x, y);
    label->adjustSize();
    return label;
}

QLineEdit *sizeEdit(QWidget *parent, const char *name, const char *text, int x, int y)
{
    auto *edit = new QLineEdit(QString::fromLatin1(text), parent);
    edit->setObjectName(QLatin1String(name));
    edit->setGeometry(x, y, 48, 22);
    return edit;
}

} // namespace

// Only a title bar, system menu and close button are requested as window decorations.
TfrmFileTypes::TfrmFileTypes(MachineValues &values, MachineSettings &machine, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_values(values), m_machine(machine)
{
    setObjectName(QStringLiteral("frmFileTypes"));
    setWindowTitle(QStringLiteral("Select the Graphic Formats "));

    Label5 = caption(this, "Label5", "The following formats are supported by the HTML standard", 16, 12);
    cbJPEG = switchBox(this, "cbJPEG", "Jpeg - JPEG, JPG", true, 32, 34);
    cbGIF = switchBox(this, "cbGIF", "Compuserve - GIF", true, 32, 56);
    cbPNG = switchBox(this, "cbPNG", "Portable Network Image - PNG", true, 32, 78);
    lblWidest = caption(this, "lblWidest", "The following formats will be converted to JPEG in the Output Folder", 16,
                        110);
    cbBMP = switchBox(this, "cbBMP", "Bitmap - BMP, DIB, RLE*", false, 32, 132);
    cbTIF = switchBox(this, "cbTIF", "Tagged Image File Format - TIF*", false, 32, 154);
    cbPSP = switchBox(this, "cbPSP", "Paint Shop Pro - PSP*", false, 32, 176);
    cbPSD = switchBox(this, "cbPSD", "PhotoShop - PSD*", false, 32, 198);
    cbTGA = switchBox(this, "cbTGA", "Truevision Targa - TGA*", false, 32, 220);
    cbPCX = switchBox(this, "cbPCX", "ZSoft - PCX*", false, 32, 242);

    cbIgnoreSmallFiles = switchBox(this, "cbIgnoreSmallFiles", "Ignore files less than", true, 16, 278);
    edSmallFileSize = sizeEdit(this, "edSmallFileSize", "10", 200, 276);
    caption(this, "lblSmallKB", "KB", 254, 280);
    cbIgnoreLargeFiles = switchBox(this, "cbIgnoreLargeFiles", "Ignore files greater than", false, 16, 306);
    edLargeFileSize = sizeEdit(this, "edLargeFileSize", "200", 200, 304);
    caption(this, "lblLargeKB", "KB", 254, 308);

    btnSave = new QPushButton(QStringLiteral("OK"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setGeometry(120, 344, 80, 26);
    btnSave->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(216, 344, 80, 26);
    // OK saves before it accepts, so the dialog closes only after btnSaveClick has returned.
    connect(btnSave, &QPushButton::clicked, this, ui::guarded([this] {
                btnSaveClick();
                accept();
            }));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // The fixed size reaches the right edge of the widest caption and the bottom of the Cancel
    // button, so the user cannot resize the dialog.
    const QSize size = ui::dialogSize(lblWidest->x() + lblWidest->width(), btnCancel->y() + btnCancel->height());
    setFixedSize(size);
}

// The JPEG box is stored under the key JPG. The list order is the order in which the keys are
// written.
QList<TfrmFileTypes::Switch> TfrmFileTypes::formatSwitches() const
{
    return {{"JPG", cbJPEG}, {"GIF", cbGIF}, {"BMP", cbBMP}, {"TIF", cbTIF}, {"PSP", cbPSP},
            {"TGA", cbTGA},  {"PCX", cbPCX}, {"PSD", cbPSD}, {"PNG", cbPNG}};
}

void TfrmFileTypes::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // This runs after the base show, so every showing reloads the controls and drops any edits
    // left from a cancelled earlier showing.
    ui::guard([this] { FormShow(); });
}

void TfrmFileTypes::FormShow()
{
    // apply runs only for a setting that exists; a missing one leaves its control as it is, for
    // example with the constructor's default tick.
    const auto load = [this](const char *setting, auto apply) {
        if (const std::optional<QString> value = m_machine.value(QLatin1String(setting)))
            apply(*value);
    };
    // Only the exact text 1 ticks a box; any other stored value unticks it.
    for (const Switch &s : formatSwitches())
        load(s.setting, [&s](const QString &v) { s.box->setChecked(v == QLatin1String("1")); });
    // The size filter shows what is in force, also before any setting is stored.
    cbIgnoreSmallFiles->setChecked(m_values.SkipSmallFiles);
    edSmallFileSize->setText(QString::number(m_values.SmallFileSize));
    cbIgnoreLargeFiles->setChecked(m_values.SkipLargeFiles);
    edLargeFileSize->setText(QString::number(m_values.LargeFileSize));
}

void TfrmFileTypes::btnSaveClick()
{
    // Boxes are stored as 1 or 0, the form that FormShow reads back.
    const auto flag = [](const QCheckBox *box) { return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0"); };
    for (const Switch &s : formatSwitches())
        m_machine.write(QLatin1String(s.setting), flag(s.box));
    // This is emitted before the size filter is written, so a listener reacting to it still sees
    // the previous size values in m_values.
    emit formatsSaved();

    m_machine.write(QStringLiteral("SkipSmallFiles"), flag(cbIgnoreSmallFiles));
    m_values.SkipSmallFiles = cbIgnoreSmallFiles->isChecked();
    m_machine.write(QStringLiteral("SkipLargeFiles"), flag(cbIgnoreLargeFiles));
    m_values.SkipLargeFiles = cbIgnoreLargeFiles->isChecked();

    // Text that core::parseInt rejects is first replaced by fallback in the edit, so the setting,
    // the value in force and the shown text agree. For example, typing abc for the small size
    // stores 10 and shows 10.
    const auto size = [this](QLineEdit *edit, const char *setting, const char *fallback, int &target) {
        if (!core::parseInt(edit->text()))
            edit->setText(QString::fromLatin1(fallback));
        m_machine.write(QLatin1String(setting), edit->text());
        target = core::StrToInt(edit->text());
    };
    size(edSmallFileSize, "SmallFileSize", "10", m_values.SmallFileSize);
    size(edLargeFileSize, "LargeFileSize", "200", m_values.LargeFileSize);
}

} // namespace albumui
