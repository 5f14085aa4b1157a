/*
 * Builds the step-4 page and runs a generation from it: the option controls, two GENERATE frames
 * that a 500 ms timer alternates during a run, a VIEW ALBUM picture, and a progress bar with its
 * percentage and Cancel button. A click on a GENERATE frame reads the settings through
 * LiveSettings, builds hooks that report progress, process pending events and render photos, and
 * hands both to GenerateJob inside generate(). That method emits generationStarted and
 * generationFinished around the run and restores the frames and Cancel button on every exit. The
 * report's messages are shown only after the run returns.
 */
#include "album/ui/generatepage.h"

#include "album/document/naming.h"
#include "album/document/photolist.h"
#include "album/document/programvalues.h"
#include "album/generate/generatejob.h"
#include "album/generate/generatesettings.h"
#include "album/generate/indexthumbnails.h"
#include "album/generate/photorenderhook.h"
#include "album/render/photorenderer.h"
#include "album/ui/busycursor.h"
#include "album/ui/formsettingscontrols.h"
#include "album/ui/logmessage.h"
#include "album/ui/pagewidgets.h"
#include "album/ui/livesettings.h"
#include "platform/ui/dialogs.h"
#include "platform/core/error.h"
#include "platform/ui/guard.h"
#include "platform/core/numbers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QUrl>

using namespace document;
using namespace generate;

namespace albumui {

namespace {

// The pictures of the GENERATE and VIEW ALBUM commands (90 x 70): a raised
// plate with its caption. The second GENERATE frame swaps the shading, so the
// 500 ms alternation shows the command working.
QPixmap commandPicture(const QString &caption, QColor face, bool pressed)
{
    // The 90 x 70 size matches the label geometry in pictureLabel; the transparent fill leaves the
    // corners outside the rounded plate see-through.
    QPixmap pixmap(90, 70);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Unpressed runs from lighter(140) at the top to darker(130) at the bottom; pressed swaps the
    // two ends, and that is all that tells the two GENERATE frames apart.
    QLinearGradient shade(0, 0, 0, 70);
    shade.setColorAt(0, pressed ? face.darker(130) : face.lighter(140));
    shade.setColorAt(1, pressed ? face.lighter(140) : face.darker(130));
    QPainterPath plate;
    plate.addRoundedRect(QRectF(2, 2, 86, 66), 10, 10);
    painter.fillPath(plate, shade);
    painter.setPen(QPen(face.darker(180), 2));
    painter.drawPath(plate);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(13);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(4, 4, 82, 62), Qt::AlignCenter | Qt::TextWordWrap, caption);
    return pixmap;
}

// QLabel has no click signal, so clicks on these pictures reach their commands only through
// GeneratePage::eventFilter once the filter is installed.
QLabel *pictureLabel(QWidget *parent, const char *name, const QPixmap &pixmap, int x, int y)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setPixmap(pixmap);
    label->setGeometry(x, y, 90, 70);
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

} // namespace

// GenerateJob is given *m_pictures, which exists by then because m_pictures is declared before
// m_generator; members are destroyed in reverse, so the job goes before the thumbnails.
GeneratePage::GeneratePage(ProgramValues &values, PhotoList &photos, QWidget *parent)
    : QWidget(parent), m_values(values), m_photos(photos), m_pictures(std::make_unique<IndexThumbnails>()),
      m_generator(std::make_unique<GenerateJob>(values, photos, *m_pictures))
{
    setObjectName(QStringLiteral("tsFour"));
    buildOptions();
    buildCommands();
    buildProgress();
    connectOptions();
}

// Defined here, where GenerateJob and IndexThumbnails are complete types, as deleting them through
// the unique_ptr members requires.
GeneratePage::~GeneratePage() = default;

bool GeneratePage::isRunning() const
{
    return m_generator->isRunning();
}

NamingOptions GeneratePage::namingOptions() const
{
    return {cbUnderscore->isChecked(), cbLowercase->isChecked()};
}

void GeneratePage::buildOptions()
{
    pnlGenerate = named(new QWidget(this), "pnlGenerate");
    pnlGenerate->setGeometry(0, 0, 777, 330);
    QWidget *p = pnlGenerate;
    cbMultipleFrames = named(new QComboBox(p), "cbMultipleFrames");
    cbMultipleFrames->addItems({QStringLiteral("Use Frames - Thumbnails and Photos will be displayed on the same page"),
                                QStringLiteral("No Frames - Thumbnails and photos are displayed on separate pages")});
    cbMultipleFrames->setCurrentIndex(1);
    cbMultipleFrames->setGeometry(130, 12, 460, 24);
    cbSneakPeek = named(new QComboBox(p), "cbSneakPeek");
    cbSneakPeek->addItems({QStringLiteral("Full Mode - Generate complete photo album"),
                           QStringLiteral("Quick Mode - Generate only 1 web page (for testing purposes)")});
    cbSneakPeek->setGeometry(130, 44, 460, 24);
    // Smart Render starts checked; connectOptions enables Empty Output Folder to match, and
    // cbRenderPhotosClick keeps the two in step afterwards.
    cbRenderPhotos = check(p, "cbRenderPhotos", QStringLiteral("Smart Render - Improves rendering speed"), true, 130,
                           80);
    cbDeleteFolder = check(p, "cbDeleteFolder", QStringLiteral("Empty Output Folder before generating photo album"),
                           false, 130, 104);
    cbCDROM = check(p, "cbCDROM", QStringLiteral("Include additional files for auto-run CDROM"), false, 130, 128);
    cbUnderscore = check(p, "cbUnderscore", QStringLiteral("Replace blanks and && in file names with underscores"),
                         true, 130, 152);
    cbLowercase = check(p, "cbLowercase", QStringLiteral("Convert file names to lowercase"), false, 130, 176);
    btnStep4Help = named(new QPushButton(QStringLiteral("?"), this), "btnStep4Help");
    btnStep4Help->setToolTip(QStringLiteral("Help"));
    btnStep4Help->setGeometry(620, 12, 24, 24);
}

void GeneratePage::buildCommands()
{
    const QColor face(0x2f, 0x6f, 0xb8);
    imgGenerate = pictureLabel(this, "imgGenerate", commandPicture(QStringLiteral("GENERATE"), face, false), 20, 12);
    imgGenerate2 = pictureLabel(this, "imgGenerate2", commandPicture(QStringLiteral("GENERATE"), face, true), 20, 12);
    imgGenerate2->hide();
    imgBrowser = pictureLabel(this, "imgBrowser",
                              commandPicture(QStringLiteral("VIEW ALBUM"), QColor(0x3a, 0x8a, 0x4a), false), 20, 100);
    for (QLabel *picture : {imgGenerate, imgGenerate2, imgBrowser})
        picture->installEventFilter(this);

    GenerateTimer = new QTimer(this);
    GenerateTimer->setObjectName(QStringLiteral("GenerateTimer"));
    // One swap per tick, so each frame shows for half a second; only generate() starts the timer.
    GenerateTimer->setInterval(500);
    // Ticks come through the event loop, so during a run they arrive only when pending events get
    // processed, such as through the processEvents hook.
    connect(GenerateTimer, &QTimer::timeout, this, ui::guarded([this] { GenerateTimerTimer(); }));
}

void GeneratePage::buildProgress()
{
    // On the page rather than on the option panel: the progress display stays
    // readable while the panel is disabled.
    lblGenerate = label(this, "lblGenerate", QStringLiteral("Generate Photo Album"), 130, 214);
    lblGenerate->resize(400, lblGenerate->height());
    ProgressBar1 = named(new QProgressBar(this), "ProgressBar1");
    ProgressBar1->setGeometry(130, 236, 400, 20);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setValue(0);
    lblPerc = label(this, "lblPerc", QStringLiteral("0%"), 540, 238);
    lblPerc->resize(60, lblPerc->height());

    BitBtn2 = named(new QPushButton(QStringLiteral("Cancel"), this), "BitBtn2");
    BitBtn2->setGeometry(610, 233, 75, 26);
    // There is something to cancel only while a generation runs.
    BitBtn2->setEnabled(false);
    connect(BitBtn2, &QPushButton::clicked, this, ui::guarded([this] { BitBtn2Click(); }));
    // The Cancel button answers Esc anywhere on the step.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // With this context Esc fires only while the focus is on this page or one of its children, not
    // anywhere in the window.
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, ui::guarded([this] { BitBtn2Click(); }));
}

void GeneratePage::connectOptions()
{
    ProgramValues &v = m_values;
    // A change of either naming option or of the full/quick mode sets RenderNeeded; on this page
    // only unchecking Smart Render clears it.
    const auto namesChange = ui::guarded([&v] { v.RenderNeeded = true; });
    connect(cbUnderscore, &QCheckBox::toggled, this, namesChange);
    connect(cbLowercase, &QCheckBox::toggled, this, namesChange);
    // QComboBox::activated fires only on a user's choice, so setting the index from code leaves
    // RenderNeeded alone, unlike the toggled signals, which fire on setChecked too.
    connect(cbSneakPeek, &QComboBox::activated, this, namesChange);
    connect(cbRenderPhotos, &QCheckBox::toggled, this,
            [this](bool checked) { ui::guard([&] { cbRenderPhotosClick(checked); }); });
    // The check state given at construction emitted no toggled signal, so the enabled state is
    // matched once here: checked by default, so Empty Output Folder starts enabled.
    cbDeleteFolder->setEnabled(cbRenderPhotos->isChecked());
    connect(btnStep4Help, &QPushButton::clicked, this, ui::guarded([this] { btnStep4HelpClick(); }));
}

bool GeneratePage::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // Double clicks count too, since the second press of a quick double click arrives as
    // MouseButtonDblClick rather than as a press.
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
        if (watched == imgGenerate || watched == imgGenerate2) {
            ui::guard([this] { imgGenerateClick(); });
            return true;
        }
        if (watched == imgBrowser) {
            ui::guard([this] { imgBrowserClick(); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void GeneratePage::showEvent(QShowEvent *event)
{
    ui::guard([this] { tsFourShow(); });
    QWidget::showEvent(event);
}

void GeneratePage::setSettings(const LiveSettings &settings)
{
    m_settings = &settings;
}

GenerateSettings GeneratePage::readSettings() const
{
    // setSettings must have been called first; m_settings starts null.
    return ReadGenerateSettings(m_settings->controls());
}

render::RenderSettings GeneratePage::readRenderSettings() const
{
    return ReadRenderSettings(m_settings->controls(), m_values, namingOptions());
}

GenerateHooks GeneratePage::hooks() const
{
    GenerateHooks h;
    // hooks() is const, so the this captured here is const, which is why showProgress is a const
    // method.
    h.progress = [this](int percent, const QString &label) { showProgress(percent, label); };
    h.processEvents = [] { QCoreApplication::processEvents(); };
    // Read once, when the hooks are built at the click, so both render hooks work from the same
    // snapshot of the settings.
    const render::RenderSettings render = readRenderSettings();
    h.renderPhoto = RenderPhotoHook(m_photos, render);
    h.memoryNeed = RenderMemoryHook(m_photos, render);
    // Captures the LiveSettings pointer and writes a fitted thumbnail size into the edThumbWidth
    // and edThumbHeight controls, so later reads of the settings see it.
    h.thumbSizeFitted = [settings = m_settings](int width, int height) {
        FormSettingsControls c = settings->controls();
        c.setText(QStringLiteral("edThumbWidth"), QString::number(width));
        c.setText(QStringLiteral("edThumbHeight"), QString::number(height));
    };
    return h;
}

void GeneratePage::showProgress(int percent, const QString &label) const
{
    // Each part updates alone: showProgress(-1, "Rendering") changes only the caption, and
    // showProgress(40, QString()) only the bar and percentage.
    if (!label.isEmpty())
        lblGenerate->setText(label);
    if (percent >= 0) {
        ProgressBar1->setRange(0, 100);
        ProgressBar1->setValue(percent);
        // 42 reads "42 %", with a space, while any value of 100 or more reads "100%".
        lblPerc->setText(percent >= 100 ? QStringLiteral("100%") : QStringLiteral("%1 %").arg(percent));
    }
}

void GeneratePage::imgGenerateClick()
{
    // The picture stays clickable while pending events run during a
    // generation; such a click starts nothing.
    if (isRunning())
        return;
    // Read before anything changes: a bad number in the settings stops here
    // with its message and leaves the window as it was.
    const GenerateSettings settings = readSettings();
    m_generator->setHooks(hooks());

    // Returns only after the run has ended, cancelled or not; the tooltip and the messages come
    // after it.
    const GenerateReport report = generate(settings);
    imgBrowser->setToolTip(m_generator->albumLocation(settings));
    showReport(report);
}

GenerateReport GeneratePage::generate(const GenerateSettings &settings)
{
    // Nothing is done yet: not even the last run's "100%" stays beside the bar.
    resetProgress();
    emit generationStarted();
    BitBtn2->setEnabled(true);
    GenerateTimer->start();
    // Finish's destructor runs whether the job's generate returns or throws, so Cancel is
    // disabled, generationFinished is emitted, the timer stops and the plain GENERATE frame comes
    // back either way.
    struct Finish
    {
        GeneratePage &page;
        ~Finish()
        {
            page.BitBtn2->setEnabled(false);
            emit page.generationFinished();
            page.GenerateTimer->stop();
            page.imgGenerate->show();
            page.imgGenerate2->hide();
        }
    } finish{*this};
    // Declared after finish, so busy is destroyed first, before Finish's cleanup runs.
    BusyCursor busy;
    return m_generator->generate(settings);
}

void GeneratePage::showReport(const GenerateReport &report) const
{
    // Messages keep the run's order; the first three kinds go to a box of their level, and Logged
    // ones go through LogMessage, which also shows an error box and appends to error.log.
    for (const GenerateMessage &message : report.messages) {
        switch (message.kind) {
        case GenerateMessage::Kind::Information: ui::showInformation(message.text); break;
        case GenerateMessage::Kind::Warning: ui::showWarning(message.text); break;
        case GenerateMessage::Kind::Error: ui::showError(message.text); break;
        case GenerateMessage::Kind::Logged: LogMessage(m_values.ProgramFolder, message.text); break;
        }
    }
}

void GeneratePage::GenerateTimerTimer()
{
    if (imgGenerate->isVisible()) {
        imgGenerate->hide();
        imgGenerate2->move(imgGenerate->pos());
        imgGenerate2->show();
    } else {
        imgGenerate2->hide();
        imgGenerate->show();
    }
}

void GeneratePage::imgBrowserClick()
{
    // The start page comes from the current settings, not from the last run, so after the output
    // settings change it may name a page not generated yet, and the message shows instead.
    const QString start = m_generator->startPage(readSettings());
    if (QFileInfo(start).isFile())
        ui::openUrl(QUrl::fromLocalFile(start));
    else
        ui::showInformation(QStringLiteral("You must first generate the photo album"));
}

void GeneratePage::BitBtn2Click()
{
    // Esc reaches here too; with no run, there is nothing to stop.
    if (isRunning())
        m_values.CancelGenerate = true;
}

void GeneratePage::tsFourShow()
{
    // The step shows while a run goes on only when the window comes back to it.
    if (isRunning())
        return;
    resetProgress();
    lblGenerate->setText(QStringLiteral("Generate Photo Album "));
}

void GeneratePage::resetProgress()
{
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    // The percentage always names the bar's position.
    lblPerc->setText(QStringLiteral("0%"));
}

void GeneratePage::cbRenderPhotosClick(bool checked)
{
    // Unchecking clears RenderNeeded and also unchecks and disables Empty Output Folder, so that
    // option can be on only together with Smart Render.
    m_values.RenderNeeded = checked;
    if (!checked)
        cbDeleteFolder->setChecked(false);
    cbDeleteFolder->setEnabled(checked);
}

void GeneratePage::btnStep4HelpClick()
{
    emit helpRequested(QStringLiteral("Generate_Photo_Album"));
}

} // namespace albumui
