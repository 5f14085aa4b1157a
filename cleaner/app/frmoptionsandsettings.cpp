/*
 * Shows three option boxes, loads them from the settings store's Options section when the dialog
 * is built, and writes them back only on Apply. Toggling any box enables Apply, and Form_Load and
 * Apply each disable it again, so an enabled Apply marks unsaved edits. Run at Start-up follows
 * the autostart entry of the prefix rather than the store: the box is read from the entry on load,
 * and Apply writes or removes the entry before storing the box. Save failures are gathered and
 * shown together in one box.
 */
#include "cleaner/app/frmoptionsandsettings.h"
#include "cleaner/app/productname.h"

#include "cleaner/app/autostart.h"
#include "cleaner/app/messageboxes.h"
#include "platform/registry/settingsstore.h"
#include "platform/ui/guard.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace registry;

namespace app {

namespace {

// The section under the product name that holds the three option keys.
const QString optionsSection = QStringLiteral("Options");

// Only a case-insensitive "True" counts as on, so "true" and "TRUE" are on, while "1", "yes" or an
// empty value read as off.
bool readsAsYes(const QString &text)
{
    return text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
}

} // namespace

frmOptionsAndSettings::frmOptionsAndSettings(SettingsStore &settings, const QString &programPath,
                                             const QString &prefixDir, QWidget *parent)
    : QDialog(parent), m_settings(settings), m_programPath(programPath), m_prefixDir(prefixDir)
{
    setObjectName(QStringLiteral("frmOptionsAndSettings"));
    setWindowTitle(QStringLiteral("Options"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    fraSettings = new QGroupBox(QStringLiteral("Settings"), this);
    fraSettings->setObjectName(QStringLiteral("fraSettings"));
    chkTakeBackup = new QCheckBox(QStringLiteral("Always take backup before cleaning Registry (Recomended)"),
                                  fraSettings);
    chkTakeBackup->setObjectName(QStringLiteral("chkTakeBackup"));
    chkTakeBackup->setChecked(true);
    chkRunAtStartup = new QCheckBox(QStringLiteral("Run at Start-up"), fraSettings);
    chkRunAtStartup->setObjectName(QStringLiteral("chkRunAtStartup"));
    chkMinimizeToSysTray = new QCheckBox(QStringLiteral("Minimize into my system tray at Start-up"), fraSettings);
    chkMinimizeToSysTray->setObjectName(QStringLiteral("chkMinimizeToSysTray"));
    auto *boxes = new QVBoxLayout(fraSettings);
    for (QCheckBox *box : {chkTakeBackup, chkRunAtStartup, chkMinimizeToSysTray}) {
        boxes->addWidget(box);
        // Any change enables Apply, including the setChecked calls Form_Load makes, which is why
        // Form_Load ends by disabling it.
        connect(box, &QCheckBox::toggled, this, ui::guarded([this] { cmdApply->setEnabled(true); }));
    }

    cmdApply = new QPushButton(QStringLiteral("&Apply"), this);
    cmdApply->setObjectName(QStringLiteral("cmdApply"));
    cmdCancel = new QPushButton(QStringLiteral("C&lose"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(cmdApply, &QPushButton::clicked, this, ui::guarded([this] { cmdApply_Click(); }));
    connect(cmdCancel, &QPushButton::clicked, this, ui::guarded([this] { reject(); }));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdApply);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(fraSettings);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    Form_Load();
    adjustSize(); // its size is known before it is centred
}

void frmOptionsAndSettings::Form_Load()
{
    // Reads one key from the Options section. A missing key gives the default, so a fresh store
    // shows backup on and the tray start off.
    const auto stored = [this](const char *key, const char *defaultValue) {
        return readsAsYes(m_settings.getSetting(productName, optionsSection, QString::fromLatin1(key),
                                                QString::fromLatin1(defaultValue)));
    };
    chkTakeBackup->setChecked(stored("chkTakeBackup", "True"));
    chkMinimizeToSysTray->setChecked(stored("chkMinimizeToSysTray", "False"));
    // The box says whether the program really is registered for this prefix, whatever the
    // store says (one store serves every prefix).
    chkRunAtStartup->setChecked(autostart::exists(m_prefixDir));
    // This comes last because the setChecked calls above may fire toggled and enable Apply, which
    // would make an unchanged form look edited.
    cmdApply->setEnabled(false);
}

// Stores the box as "True" or "False", the forms readsAsYes accepts. On failure it appends a line
// naming the key and the store's error text and returns false; the callers here go on with the
// next key either way.
bool frmOptionsAndSettings::saveOption(const char *key, bool on, QStringList &failures)
{
    if (m_settings.saveSetting(productName, optionsSection, QString::fromLatin1(key),
                               on ? QStringLiteral("True") : QStringLiteral("False")))
        return true;
    failures << QStringLiteral("The option %1 could not be saved: %2")
                    .arg(QString::fromLatin1(key), m_settings.errorString());
    return false;
}

void frmOptionsAndSettings::cmdApply_Click()
{
    QStringList failures;
    saveOption("chkTakeBackup", chkTakeBackup->isChecked(), failures);

    // The entry is written or removed on every Apply; the box then shows what is there.
    QString error;
    const bool wanted = chkRunAtStartup->isChecked();
    // write registers m_programPath for the prefix and remove drops the entry; either one fills
    // error when it fails.
    const bool done = wanted ? autostart::write(m_programPath, m_prefixDir, &error)
                             : autostart::remove(m_prefixDir, &error);
    if (!done)
        failures << (wanted ? QStringLiteral("Saltrune could not be registered to run at start-up: ")
                            : QStringLiteral("Saltrune could not be removed from the start-up programs: "))
                        + error;
    // Blocks toggled while the box is reset to the real state, so the reset does not enable Apply
    // again; the blocker holds until the method returns.
    const QSignalBlocker quiet(chkRunAtStartup);
    chkRunAtStartup->setChecked(autostart::exists(m_prefixDir));
    // The stored value follows the entry as it now exists, whatever the write or removal achieved,
    // not what the user ticked.
    saveOption("chkRunAtStartup", chkRunAtStartup->isChecked(), failures);

    saveOption("chkMinimizeToSysTray", chkMinimizeToSysTray->isChecked(), failures);
    cmdApply->setEnabled(false);
    // All failures appear in one box, separated by blank lines; with none, Apply ends silently.
    if (!failures.isEmpty())
        info(failures.join(QStringLiteral("\r\n\r\n")));
}

} // namespace app
