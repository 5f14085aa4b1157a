/*
 * Builds the About dialog in code: a white, fixed-size box with a banner, the product name, the
 * version, a disclaimer, a clickable link and OK. The constructor creates and lays out the widgets
 * first and then fills them through Form_Load. Form_Load reads the disclaimer and link text from
 * the settings store and falls back to built-in defaults. Clicks on the link label reach
 * lblURL_Click through the dialog's event filter. Failures while loading or opening the link
 * appear in an error box through showingFailures.
 */
#include "cleaner/app/frmabout.h"
#include "cleaner/app/productname.h"

#include "cleaner/app/ieopen.h"
#include "platform/registry/settingsstore.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

using namespace registry;

namespace app {

namespace {

// The Load event and the link show a failure in a box of their own instead of logging it.
template <typename Work>
void showingFailures(Work work)
{
    // Only std::exception is caught here; any other exception propagates to the caller, which
    // wraps each use in ui::guard.
    try {
        work();
    } catch (const std::exception &error) {
        // what() is decoded from the local 8-bit encoding before it is shown, titled with the
        // product name.
        ui::showError(QString::fromLocal8Bit(error.what()), productName);
    }
}

} // namespace

frmAbout::frmAbout(const SettingsStore &settings, const QString &programFolder, const QString &strVersion,
                   QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    // Together with SetFixedSize on the layout, this keeps the dialog from being resized.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setAutoFillBackground(true);
    // Without auto-fill the palette's Window colour would not be painted, so the white background
    // needs both steps.
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    imgHeader = new QLabel(this);
    imgHeader->setObjectName(QStringLiteral("imgHeader"));
    // A banner file that is missing or unreadable gives a null pixmap, which leaves the header
    // label empty rather than failing.
    imgHeader->setPixmap(QPixmap(programFolder + QStringLiteral("/banner.png")));
    lblProductName = new QLabel(this);
    lblProductName->setObjectName(QStringLiteral("lblProductName"));
    QFont big(QStringLiteral("Serif"));
    big.setStyleHint(QFont::Serif);
    big.setPointSize(22);
    big.setBold(true);
    lblProductName->setFont(big);
    lblVersion = new QLabel(this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblDisclaimer = new QLabel(this);
    lblDisclaimer->setObjectName(QStringLiteral("lblDisclaimer"));
    lblDisclaimer->setWordWrap(true);
    lblURL = new QLabel(this);
    lblURL->setObjectName(QStringLiteral("lblURL"));
    lblURL->setCursor(Qt::PointingHandCursor);
    lblURL->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
    // QLabel has no click signal, so the dialog filters the label's mouse events to make the link
    // clickable.
    lblURL->installEventFilter(this);
    auto *line = new QFrame(this);
    line->setObjectName(QStringLiteral("linSeparator"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true); // Esc rejects the dialog: the same as OK
    connect(cmdOK, &QPushButton::clicked, this, ui::guarded([this] { accept(); }));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(imgHeader);
    layout->addWidget(lblProductName);
    layout->addWidget(lblVersion);
    layout->addWidget(lblDisclaimer);
    layout->addWidget(lblURL);
    layout->addWidget(line);
    layout->addLayout(buttons);
    // The dialog takes the layout's size hint as its fixed size, so a long disclaimer wraps
    // instead of widening the box.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Form_Load runs only after every label exists, because it writes into all of them.
    ui::guard([&] { showingFailures([&] { Form_Load(settings, strVersion); }); });
    adjustSize(); // its size is known before it is centred
}

void frmAbout::Form_Load(const SettingsStore &settings, const QString &strVersion)
{
    lblProductName->setText(productName);
    // With strVersion "2.1" the title reads "About - " + productName + " v 2.1".
    setWindowTitle(QStringLiteral("About - ") + productName + QStringLiteral(" v ") + strVersion);
    lblVersion->setText(QStringLiteral("Version ") + strVersion);
    const QString application = productName + QStringLiteral("_Version");
    // Both the disclaimer and the URL are read from application productName + "_Version", section
    // "About"; the quoted text is used when no value is stored.
    lblDisclaimer->setText(settings.getSetting(
        application, QStringLiteral("About"), QStringLiteral("Disclaimer"),
        QStringLiteral("Saltrune is provided as it is, without warranty of any kind. Keep the backups it "
                       "writes until you are sure that every repair was right.")));
    lblURL->setText(settings.getSetting(application, QStringLiteral("About"), QStringLiteral("URL"),
                                        QStringLiteral("https://saltrune.example.org/")));
}

void frmAbout::lblURL_Click()
{
    // The label's current text is opened, so a URL overridden in the settings is the one that
    // opens.
    showingFailures([this] { OpenWith(this, lblURL->text(), QStringLiteral("htm")); });
}

bool frmAbout::eventFilter(QObject *watched, QEvent *event)
{
    // Only a left-button release on the link is consumed (returning true); every other event goes
    // on to QDialog.
    if (watched == lblURL && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        ui::guard([this] { lblURL_Click(); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace app
