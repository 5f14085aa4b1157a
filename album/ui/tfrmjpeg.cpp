/*
 * Sets two JPEG qualities, each on a 0–100 slider whose label follows its value as a percentage.
 * At every showing FormShow loads both sliders from the stored machine settings, not from the
 * program's values. OK writes both numbers in one checked write and, only when that succeeds,
 * copies them into the program's values and accepts the dialog. Cancel rejects and changes
 * nothing.
 */
#include "album/ui/tfrmjpeg.h"

#include "album/document/programsettings.h"
#include "album/ui/pagewidgets.h"
#include "platform/ui/dialoggeometry.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"

#include <QLabel>
#include <QPushButton>
#include <QSlider>

using namespace document;

namespace albumui {

// Starts null; the main window opens the dialog only once this pointer is set.
TfrmJPEG *frmJPEG = nullptr;

namespace {

// Builds a horizontal 0–100 slider, 300 pixels wide, at x 16 and the given y. FormShow overwrites
// the start value at every showing.
QSlider *slider(QWidget *parent, const char *name, int value, int y)
{
    auto *s = new QSlider(Qt::Horizontal, parent);
    s->setObjectName(QLatin1String(name));
    s->setRange(0, 100);
    s->setTickPosition(QSlider::NoTicks);
    s->setValue(value);
    s->setGeometry(16, y, 300, 24);
    return s;
}

QString percent(int value)
{
    return QString::number(value) + QLatin1Char('%');
}

} // namespace

TfrmJPEG::TfrmJPEG(MachineValues &values, MachineSettings &machine, QWidget *parent)
    : QDialog(parent), m_values(values), m_machine(machine)
{
    setObjectName(QStringLiteral("frmJPEG"));
    setWindowTitle(QStringLiteral("Compression Settings"));

    label(this, nullptr, QStringLiteral("Set Compression Level of Graphical Photo Albums"), 16, 14);
    tbCompression = slider(this, "tbCompression", 80, 34);
    lblPerc1 = label(this, "lblPerc1", QStringLiteral("100%"), 326, 38);
    label(this, nullptr, QStringLiteral("Set Compression Level for Photos converted to JPEG"), 16, 72);
    tbImageCompression = slider(this, "tbImageCompression", 100, 92);
    lblPerc2 = label(this, "lblPerc2", QStringLiteral("100%"), 326, 96);
    lblNote = label(this, "lblNote",
                    QStringLiteral("More compression settings can be found in the Configuration Section"), 16, 132);
    // Keeps room for the widest text, "100%", so the label does not clip as the value grows.
    for (QLabel *l : {lblPerc1, lblPerc2})
        l->setMinimumWidth(40);

    btnSave = new QPushButton(QStringLiteral("OK"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setGeometry(110, 164, 90, 28);
    btnSave->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("Cancel"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setGeometry(210, 164, 90, 28);

    connect(tbCompression, &QSlider::valueChanged, this, ui::guarded([this](int v) { lblPerc1->setText(percent(v)); }));
    connect(tbImageCompression, &QSlider::valueChanged, this,
            ui::guarded([this](int v) { lblPerc2->setText(percent(v)); }));
    connect(btnSave, &QPushButton::clicked, this, ui::guarded([this] { btnSaveClick(); }));
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    ui::sizeToControls(*this, *lblNote, *btnSave);
}

void TfrmJPEG::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ui::guard([this] { FormShow(); });
}

void TfrmJPEG::FormShow()
{
    // The stored settings, not the program's values; a stored quality that is
    // not a whole number from 0 to 100 shows the default.
    tbCompression->setValue(StoredQuality(m_machine, QStringLiteral("Compression1"), 80));
    // The label is set directly rather than left to valueChanged. setValue emits nothing when the
    // value is unchanged, so a stored 80 on a slider already at 80 would leave the label at its
    // initial "100%".
    lblPerc1->setText(percent(tbCompression->value()));
    tbImageCompression->setValue(StoredQuality(m_machine, QStringLiteral("Compression2"), 97));
    lblPerc2->setText(percent(tbImageCompression->value()));
}

void TfrmJPEG::btnSaveClick()
{
    QString error;
    // Both keys go in one call. A false return means the settings could not be stored, and error
    // then holds the reason shown to the user.
    if (!m_machine.writeAllChecked({{QStringLiteral("Compression1"), QString::number(tbCompression->value())},
                                    {QStringLiteral("Compression2"), QString::number(tbImageCompression->value())}},
                                   &error)) {
        // The dialog stays open with the user's values; the program keeps its qualities.
        ui::showError(QStringLiteral("The JPEG compression settings could not be stored.\n%1").arg(error));
        return;
    }
    // The program's values change only after a successful write, so they always match what is
    // stored.
    m_values.Compression1 = tbCompression->value();
    m_values.Compression2 = tbImageCompression->value();
    accept();
}

} // namespace albumui
