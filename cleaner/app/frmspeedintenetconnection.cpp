/*
 * A dialog with three tools: a choice of connection kind with Optimize and Set To Default, and
 * cache clearing that runs once per opening. The chosen kind is stored under the dialog's own
 * section as three True/False keys, all written each time a radio button becomes checked,
 * including when Form_Load restores the choice. Each command runs its work between
 * setWorking(true) and finishCommand. Together they swap Close for a progress strip, hold a wait
 * cursor, and afterwards show any message in one box. Registry and environment access go through
 * the Installation, and when it has none, its problem text is reported instead.
 */
#include "cleaner/app/frmspeedintenetconnection.h"
#include "cleaner/app/productname.h"

#include "cleaner/app/connectiontuning.h"
#include "cleaner/app/ieclearcache.h"
#include "cleaner/app/messageboxes.h"
#include "cleaner/app/installation.h"
#include "cleaner/scan/errorlog.h"
#include "cleaner/scan/registrywrappers.h"
#include "platform/registry/settingsstore.h"
#include "platform/ui/datetexts.h"
#include "platform/ui/guard.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>
#include <QVBoxLayout>

using namespace registry;
using namespace scan;

namespace app {

namespace {

// The section named after the dialog, holding the keys DialUpInternetAccess, CableInternetAccess
// and DSL.
const QString formSection = QStringLiteral("frmSpeedIntenetConnection");

} // namespace

frmSpeedIntenetConnection::frmSpeedIntenetConnection(Installation &installation, SettingsStore &settings,
                                                     const QString &programFolder, std::unique_ptr<UrlCache> cache,
                                                     QWidget *parent)
    : QDialog(parent), m_installation(installation), m_settings(settings), m_programFolder(programFolder),
      m_cache(std::move(cache))
{
    setObjectName(QStringLiteral("frmSpeedIntenetConnection"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto *tuning = new QGroupBox(QStringLiteral("Optimize windows for your connection"), this);
    tuning->setObjectName(QStringLiteral("fraOptimize"));
    optDialUpInternetAccess = new QRadioButton(QStringLiteral("Dial-Up Internet-Acces"), tuning);
    optDialUpInternetAccess->setObjectName(QStringLiteral("optDialUpInternetAccess"));
    optCableInternetAccess = new QRadioButton(QStringLiteral("Cable Internet Access"), tuning);
    optCableInternetAccess->setObjectName(QStringLiteral("optCableInternetAccess"));
    optDSL = new QRadioButton(QStringLiteral("DSL (Digital Subscriber Line)"), tuning);
    optDSL->setObjectName(QStringLiteral("optDSL"));
    // The buttons in a QButtonGroup are exclusive by default, so checking one unchecks the one
    // before; its checkedButton tells Optimize whether any kind is chosen.
    m_connection = new QButtonGroup(this);
    auto *tuningLayout = new QVBoxLayout(tuning);
    const std::pair<QRadioButton *, const char *> options[] = {{optDialUpInternetAccess, "DialUpInternetAccess"},
                                                               {optCableInternetAccess, "CableInternetAccess"},
                                                               {optDSL, "DSL"}};
    for (const auto &[button, name] : options) {
        QRadioButton *option = button; // clang before 16 cannot capture a structured binding
        const char *key = name;
        m_connection->addButton(option);
        tuningLayout->addWidget(option);
        // Only the checking side of toggled saves; the button unchecked at the same moment also
        // fires, with on false, and is ignored.
        connect(option, &QRadioButton::toggled, this, ui::guarded([this, option = option, key = key](bool on) {
                    if (on)
                        saveConnectionType(option, key);
                }));
    }
    cmdOptimize = new QPushButton(QStringLiteral("Optimize"), tuning);
    cmdOptimize->setObjectName(QStringLiteral("cmdOptimize"));
    cmdSetToDefault = new QPushButton(QStringLiteral("Set To Default"), tuning);
    cmdSetToDefault->setObjectName(QStringLiteral("cmdSetToDefault"));
    auto *tuningButtons = new QHBoxLayout;
    tuningButtons->addStretch();
    tuningButtons->addWidget(cmdOptimize);
    tuningButtons->addWidget(cmdSetToDefault);
    tuningLayout->addLayout(tuningButtons);

    auto *cacheBox = new QGroupBox(QStringLiteral("Cache"), this);
    cacheBox->setObjectName(QStringLiteral("fraCache"));
    auto *cacheText = new QLabel(QStringLiteral("Clearing your cache will increase your overall internet speed."),
                                 cacheBox);
    cacheText->setObjectName(QStringLiteral("lblClearCache"));
    cacheText->setWordWrap(true);
    cmdClearCache = new QPushButton(QStringLiteral("Clear Cache"), cacheBox);
    cmdClearCache->setObjectName(QStringLiteral("cmdClearCache"));
    auto *cacheLayout = new QHBoxLayout(cacheBox);
    cacheLayout->addWidget(cacheText, 1);
    cacheLayout->addWidget(cmdClearCache);

    picProgressBar = new QProgressBar(this);
    picProgressBar->setObjectName(QStringLiteral("picProgressBar"));
    // Starts as a 0 to 100 bar; Clear Cache switches it to a busy indicator until ProgressBar sets
    // this range again.
    picProgressBar->setRange(0, 100);
    picProgressBar->setTextVisible(false);
    picProgressBar->setStyleSheet(QStringLiteral("QProgressBar { background: yellow; border: 1px solid gray; } "
                                                 "QProgressBar::chunk { background: blue; }"));
    lblProgress = new QLabel(this);
    lblProgress->setObjectName(QStringLiteral("lblProgress"));
    lblProgress->setMinimumWidth(40);
    cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(); // Close keeps its place while the strip is hidden
    bottom->addWidget(picProgressBar, 1);
    bottom->addWidget(lblProgress);
    bottom->addWidget(cmdClose);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tuning);
    layout->addWidget(cacheBox);
    layout->addLayout(bottom);
    setMinimumWidth(480);

    connect(cmdOptimize, &QPushButton::clicked, this, ui::guarded([this] { cmdOptimize_Click(); }));
    connect(cmdSetToDefault, &QPushButton::clicked, this, ui::guarded([this] { cmdSetToDefault_Click(); }));
    connect(cmdClearCache, &QPushButton::clicked, this, ui::guarded([this] { cmdClearCache_Click(); }));
    connect(cmdClose, &QPushButton::clicked, this, ui::guarded([this] { reject(); }));

    // Form_Load's errors go through trapErrors under this name, as each command's do.
    trapErrors(QStringLiteral("Form_Load of frmSpeedIntenetConnection"), [this] { Form_Load(); });
    adjustSize(); // its size is known before it is centred
}

frmSpeedIntenetConnection::~frmSpeedIntenetConnection() = default;

void frmSpeedIntenetConnection::Form_Load()
{
    setWindowTitle(productName + QStringLiteral(" - Speed up your internet."));
    cmdClearCache->setEnabled(true);
    picProgressBar->hide();
    lblProgress->hide();
    const auto stored = [this](const char *key, const char *defaultValue) {
        return m_settings
                   .getSetting(productName, formSection, QString::fromLatin1(key), QString::fromLatin1(defaultValue))
                   .compare(QLatin1String("True"), Qt::CaseInsensitive)
               == 0;
    };
    // All three keys are read before any button is set, because each setChecked below saves and so
    // rewrites all three keys. A fresh store reads dial-up as True and the others as False.
    const bool dialUp = stored("DialUpInternetAccess", "True"), cable = stored("CableInternetAccess", "False"),
               dsl = stored("DSL", "False");
    // In this order, so the last of them that is set wins; each one selected saves its key.
    if (dialUp)
        optDialUpInternetAccess->setChecked(true);
    // For example, with dial-up and DSL both stored True, dial-up is checked and saved, then DSL
    // replaces it and saves DSL True with the others False. With all three False, nothing is
    // checked and nothing is saved.
    if (cable)
        optCableInternetAccess->setChecked(true);
    if (dsl)
        optDSL->setChecked(true);
}

void frmSpeedIntenetConnection::saveConnectionType(QRadioButton *option, const char *key)
{
    // The three keys together say which one is chosen: the others become "False" in the same
    // write, so the choice made last is the one the next opening shows.
    trapErrors(QStringLiteral("%1_Click of frmSpeedIntenetConnection").arg(option->objectName()), [&] {
        // One pair per key, with "True" only for the key passed in: choosing cable gives
        // DialUpInternetAccess False, CableInternetAccess True and DSL False.
        QList<QPair<QString, QString>> keys;
        for (const char *name : {"DialUpInternetAccess", "CableInternetAccess", "DSL"})
            keys.append({QString::fromLatin1(name),
                         qstrcmp(name, key) == 0 ? QStringLiteral("True") : QStringLiteral("False")});
        m_settings.saveSettings(productName, formSection, keys);
    });
}

void frmSpeedIntenetConnection::setWorking(bool working)
{
    // Qt keeps override cursors on a stack, so each true must be matched by one false; the
    // commands pair them through finishCommand.
    if (working)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
    cmdOptimize->setEnabled(!working);
    cmdSetToDefault->setEnabled(!working);
    cmdClearCache->setEnabled(!working && !m_cacheCleared); // it runs once per opening
    // Close is hidden, not just disabled, so the dialog cannot be dismissed through it while a
    // command runs.
    cmdClose->setVisible(!working);
    picProgressBar->setVisible(working);
    lblProgress->setVisible(working);
}

void frmSpeedIntenetConnection::ProgressBar()
{
    trapErrors(QStringLiteral("ProgressBar of frmSpeedIntenetConnection"), [this] {
        // Resets the range, which Clear Cache had set to 0 to 0 to show a busy bar.
        picProgressBar->setRange(0, 100);
        // 101 steps of about 2 ms each fill the strip in roughly a fifth of a second;
        // processEvents repaints the bar and the label at each step.
        for (int i = 0; i <= 100; ++i) {
            lblProgress->setText(QString::number(i) + QLatin1Char('%'));
            picProgressBar->setValue(i);
            QThread::msleep(2);
            QCoreApplication::processEvents();
        }
    });
}

void frmSpeedIntenetConnection::finishCommand(const QString &message)
{
    setWorking(false);
    // An empty message, as left by a command that returned early without setting one, shows no
    // box.
    if (!message.isEmpty())
        info(message);
}

void frmSpeedIntenetConnection::cmdOptimize_Click()
{
    QString message;
    setWorking(true);
    trapErrors(QStringLiteral("cmdOptimize_Click of frmSpeedIntenetConnection"), [&] {
        // Nothing is written until a connection kind is chosen.
        if (!m_connection->checkedButton()) {
            message = QStringLiteral("Choose your kind of connection first.");
            return;
        }
        RegistryChanges *registry = m_installation.registryChanges();
        if (!registry) {
            message = QStringLiteral("Nothing was changed.\r\n\r\n") + m_installation.problem();
            return;
        }
        // The tuning written depends only on whether dial-up is chosen, so cable and DSL are
        // passed the same value.
        const TuningReport report = writeTuning(*registry, optDialUpInternetAccess->isChecked());
        // A failed write reports the report's failure text and skips the time stamp and the
        // progress strip.
        if (!report.succeeded()) {
            message = QStringLiteral("Nothing was changed.\r\n\r\n") + report.failure;
            return;
        }
        // Records the time of the last successful optimization under Optimization/LastTime, in the
        // form ui::nowText gives.
        m_settings.saveSetting(productName, QStringLiteral("Optimization"), QStringLiteral("LastTime"), ui::nowText());
        ProgressBar();
        message = QStringLiteral("For the changes to take effect, you must restart your computer.");
    });
    finishCommand(message);
}

void frmSpeedIntenetConnection::cmdSetToDefault_Click()
{
    QString message;
    setWorking(true);
    trapErrors(QStringLiteral("cmdSetToDefault_Click  of frmSpeedIntenetConnection"), [&] {
        // Runs the progress strip, then sets the message finishCommand shows.
        ProgressBar();
        message = QStringLiteral("Default Values Loaded. You will need to restart to changes to take effect.");
    });
    finishCommand(message);
}

void frmSpeedIntenetConnection::cmdClearCache_Click()
{
    QString message;
    setWorking(true);
    trapErrors(QStringLiteral("cmdClearCache_Click of frmSpeedIntenetConnection"), [&] {
        ScanEnvironment *environment = m_installation.environment();
        if (!environment) {
            message = QStringLiteral("The cache was not cleared.\r\n\r\n") + m_installation.problem();
            return;
        }
        const qint32 family = GetVersion(environment->registry());
        // Only the values 1 and 2 go on; any other returns with no message, so no box appears and
        // the button stays enabled.
        if (family != 1 && family != 2)
            return;
        // Set before the erase runs, so the button stays disabled for the rest of this opening,
        // whatever the erase reports.
        m_cacheCleared = true;
        picProgressBar->setRange(0, 0); // busy while Wine walks the cache
        // EraseIEFiles supplies the message; ProgressBar afterwards restores the 0 to 100 range.
        message = EraseIEFiles();
        ProgressBar();
    });
    finishCommand(message);
}

QString frmSpeedIntenetConnection::EraseIEFiles()
{
    QString message;
    trapErrors(QStringLiteral("EraseIEFiles of frmSpeedIntenetConnection"), [&] {
        // Defaults to "1" when unset. The text is trimmed before conversion, so " 1 " counts as 1,
        // while a non-number converts to 0 and the cache is left alone.
        const int cacheSwitch = m_settings
                                    .getSetting(productName, QStringLiteral("IESettings"), QStringLiteral("Cache"),
                                                QStringLiteral("1"))
                                    .trimmed()
                                    .toInt();
        if (cacheSwitch != 1) {
            message = QStringLiteral("The cache was left as it is: the setting IESettings/Cache is not 1.");
            return;
        }
        // The message comes from GetCacheURLList's result, given the cache object and the
        // DoNotDeleteCookie path in the program folder.
        message = GetCacheURLList(*m_cache, m_programFolder + QStringLiteral("/DoNotDeleteCookie")).message();
    });
    // Stays empty if the trapped work stopped before setting a message.
    return message;
}

} // namespace app
