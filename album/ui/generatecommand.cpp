/*
 * Runs album generation from step four of the main window: it builds the GENERATE and VIEW ALBUM
 * pictures, the Cancel button and the blink timer, watches step four's controls, and turns a click
 * into one run of AlbumGenerator. A run reads its settings first, then locks every control that
 * could change the album or leave the step, then calls generate, which processes pending events
 * through its hooks. Meanwhile the event filter swallows clicks on the step panels, and Close,
 * Cancel or Esc set the cancel flag. A scope guard unlocks the window and stops the blinking
 * however generate ends.
 */
#include "album/ui/generatecommand.h"

#include "album/document/naming.h"
#include "album/document/photolist.h"
#include "album/generate/albumgenerator.h"
#include "album/generate/generatesettings.h"
#include "album/generate/indexthumbnails.h"
#include "album/generate/photorenderhook.h"
#include "album/render/photorenderer.h"
#include "album/ui/busycursor.h"
#include "album/ui/formsettingscontrols.h"
#include "album/ui/selectphotospage.h"
#include "album/ui/steppagecontrol.h"
#include "album/ui/tcolorspeedbutton.h"
#include "album/ui/tfrmcatalogpref.h"
#include "album/ui/tfrmmain.h"
#include "platform/ui/error.h"
#include "platform/ui/guard.h"
#include "platform/ui/numbers.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QTabBar>
#include <QTimer>

namespace {

// Appends one slash unless the folder is empty or already ends in one: "out" becomes "out/",
// "out/" stays, an empty folder stays empty.
QString withSlash(const QString &folder)
{
    return folder.isEmpty() || folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// The pictures of the GENERATE and VIEW ALBUM commands (90 x 70): a raised
// plate with its caption. The second GENERATE frame swaps the shading, so the
// 500 ms alternation shows the command working.
QPixmap commandPicture(const QString &caption, QColor face, bool pressed)
{
    QPixmap pixmap(90, 70);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The gradient runs top to bottom; pressed swaps its light and dark ends so the plate looks
    // sunken.
    QLinearGradient shade(0, 0, 0, 70);
    shade.setColorAt(0, pressed ? face.darker(130) : face.lighter(140));
    shade.setColorAt(1, pressed ? face.lighter(140) : face.darker(130));
    QPainterPath plate;
    // The 2-pixel margin keeps the 2-pixel outline inside the 90 x 70 pixmap.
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

QLabel *pictureLabel(QWidget *parent, const char *name, const QPixmap &pixmap, int x, int y)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setPixmap(pixmap);
    // Each picture takes the size of its pixmap at the given place on its parent.
    label->setGeometry(x, y, 90, 70);
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

// The decimal reading of the class library: "." as the separator, nothing around the number.
double StrToFloat(const QString &text)
{
    bool ok = false;
    // The trimmed comparison rejects padding: "12.5" gives 12.5, while " 12.5" and "12,5" both
    // throw.
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || text.trimmed() != text)
        throw platform::ConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return value;
}

} // namespace

// The generator is given the form's values and photos and the thumbnail set created for it; both
// live as long as this command, which the form owns as its Qt parent.
GenerateCommand::GenerateCommand(TfrmMain &form)
    : QObject(&form), m_form(form), m_pictures(std::make_unique<IndexThumbnails>()),
      m_generator(std::make_unique<AlbumGenerator>(form.values(), *form.Photos, *m_pictures))
{
    setObjectName(QStringLiteral("GenerateCommand"));
    // The controls are built before connectStepFour installs filters on the form and on step four.
    buildControls();
    connectStepFour();
}

GenerateCommand::~GenerateCommand() = default;

bool GenerateCommand::isRunning() const
{
    return m_generator->isRunning();
}

void GenerateCommand::buildControls()
{
    QWidget *page = m_form.tsFour;
    const QColor face(0x2f, 0x6f, 0xb8);
    imgGenerate = pictureLabel(page, "imgGenerate", commandPicture(QStringLiteral("GENERATE"), face, false), 20, 12);
    // The pressed frame lies exactly on the plain one and starts hidden; the timer swaps which of
    // the two is visible.
    imgGenerate2 = pictureLabel(page, "imgGenerate2", commandPicture(QStringLiteral("GENERATE"), face, true), 20, 12);
    imgGenerate2->hide();
    imgBrowser = pictureLabel(page, "imgBrowser",
                              commandPicture(QStringLiteral("VIEW ALBUM"), QColor(0x3a, 0x8a, 0x4a), false), 20, 100);
    for (QLabel *picture : {imgGenerate, imgGenerate2, imgBrowser})
        picture->installEventFilter(this);

    GenerateTimer = new QTimer(this);
    GenerateTimer->setObjectName(QStringLiteral("GenerateTimer"));
    // The timer runs only from the start of a run until the guard in imgGenerateClick stops it.
    GenerateTimer->setInterval(500);
    connect(GenerateTimer, &QTimer::timeout, this, platform::guarded([this] { GenerateTimerTimer(); }));

    // The progress display stays readable while the option panel is disabled.
    for (QWidget *w : {static_cast<QWidget *>(m_form.lblGenerate), static_cast<QWidget *>(m_form.ProgressBar1),
                       static_cast<QWidget *>(m_form.lblPerc)}) {
        // The position is taken before the widget leaves its old parent, so it keeps its place
        // under the page; the widget must already lie inside the page for mapTo to apply, and show
        // is needed because setParent hides it.
        const QPoint at = w->mapTo(page, QPoint(0, 0));
        w->setParent(page);
        w->move(at);
        w->show();
    }
    m_form.lblPerc->resize(60, m_form.lblPerc->height());
    m_form.lblGenerate->resize(400, m_form.lblGenerate->height());

    BitBtn2 = new QPushButton(QStringLiteral("Cancel"), page);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setGeometry(610, 233, 75, 26);
    connect(BitBtn2, &QPushButton::clicked, this, platform::guarded([this] { BitBtn2Click(); }));
    // The Cancel button answers Esc anywhere on the step.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), page);
    // With this context Esc acts only while the focus is on step four or one of its children.
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, platform::guarded([this] { BitBtn2Click(); }));
}

void GenerateCommand::connectStepFour()
{
    TfrmMain &f = m_form;
    ProgramValues &v = f.values();
    // Only digits, lower-case letters and backspace get through, 14 at most.
    f.edShortAlbumName->setMaxLength(14);
    // The pattern also admits an empty text, which edShortAlbumNameExit replaces when the edit
    // loses focus.
    f.edShortAlbumName->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9a-z]*")), f.edShortAlbumName));
    // Every change of the name recomputes the page and picture file names.
    connect(f.edShortAlbumName, &QLineEdit::textChanged, this, platform::guarded([this] { edShortAlbumNameChange(); }));
    // The filter catches the edit's focus-out to fill in an empty name.
    f.edShortAlbumName->installEventFilter(this);
    // A change of a naming option only marks the photos for rendering again; the options
    // themselves are read when the render settings are built.
    const auto namesChange = platform::guarded([&v] { v.RenderNeeded = true; });
    connect(f.cbUnderscore, &QCheckBox::toggled, this, namesChange);
    connect(f.cbLowercase, &QCheckBox::toggled, this, namesChange);
    // activated fires only on a choice the user makes, not when code sets the index.
    connect(f.cbSneakPeek, &QComboBox::activated, this, namesChange);
    // The toggled state is passed through the lambda so it reaches cbRenderPhotosClick inside the
    // guard.
    connect(f.cbRenderPhotos, &QCheckBox::toggled, this,
            [this](bool checked) { platform::guard([&] { cbRenderPhotosClick(checked); }); });
    // toggled fires only on later changes, so the delete-folder box is brought in line with the
    // render box here at start.
    f.cbDeleteFolder->setEnabled(f.cbRenderPhotos->isChecked());
    // The filter on step four catches its Show events; the one on the form catches Close and
    // activation changes during a run.
    f.tsFour->installEventFilter(this);
    f.installEventFilter(this);
}

bool GenerateCommand::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // A double-click counts as a press, so the second click of a fast pair is handled instead of
    // being dropped.
    const bool press = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
    if (press || type == QEvent::MouseButtonRelease) {
        // Releases are swallowed along with presses, so a held panel never receives half a click.
        if (m_heldClicks.contains(watched))
            return true; // no leaving step 4 while a generation runs
        // Both GENERATE frames start a run, since either may be the visible one when clicked.
        if (press && (watched == imgGenerate || watched == imgGenerate2)) {
            platform::guard([this] { imgGenerateClick(); });
            return true;
        }
        if (press && watched == imgBrowser) {
            platform::guard([this] { imgBrowserClick(); });
            return true;
        }
    } else if (type == QEvent::Show && watched == m_form.tsFour) {
        // The Show event is not consumed; the page still gets it after the reset.
        platform::guard([this] { tsFourShow(); });
    } else if (type == QEvent::FocusOut && watched == m_form.edShortAlbumName) {
        platform::guard([this] { edShortAlbumNameExit(); });
    } else if (watched == &m_form && isRunning()) {
        // Closing the window stops the run at its next photo. A message box
        // closed during the run must not take the window away from step 4,
        // where the Cancel button is.
        if (type == QEvent::Close)
            m_form.values().CancelGenerate = true;
        else if (type == QEvent::ActivationChange)
            return true;
    }
    // Any event not consumed above goes on to its target.
    return QObject::eventFilter(watched, event);
}

GenerateSettings GenerateCommand::readSettings() const
{
    // A temporary accessor over the preferences dialog and this form; a missing control throws
    // from here, before anything in the window changes.
    return ReadGenerateSettings(FormSettingsControls(frmCatalogPref, &m_form));
}

render::RenderSettings GenerateCommand::readRenderSettings() const
{
    const FormSettingsControls c(frmCatalogPref, &m_form);
    auto text = [&](const char *name) { return c.text(QLatin1String(name)); };
    const ProgramValues &v = m_form.values();
    render::RenderSettings s;
    s.CompressJPEG = c.isChecked(QStringLiteral("cbCompressJPEG"));
    // Only rule 1 reads the width and height edits and only rule 2 the percentage; any other index
    // leaves all three size fields at their RenderSettings defaults.
    s.RemoteResize = c.itemIndex(QStringLiteral("rgRemoteResize"));
    // The size edits are read only for the rule that uses them, so a stray
    // text in an unused edit does not stop the album.
    if (s.RemoteResize == 1) {
        s.RemotePhotoWidth = platform::StrToInt(text("edRemotePhotoWidth"));
        s.RemotePhotoHeight = platform::StrToInt(text("edRemotePhotoHeight"));
    } else if (s.RemoteResize == 2) {
        s.PhotoResizePercentage = StrToFloat(text("edPhotoResizePercentage"));
    }
    s.Resample = c.isChecked(QStringLiteral("cbResample"));
    s.SoftEdge = c.isChecked(QStringLiteral("cbSoftEdge"));
    s.Watermark.Kind = c.itemIndex(QStringLiteral("rgWatermark"));
    s.Watermark.Orientation = c.itemIndex(QStringLiteral("rgWatermarkOrientation"));
    s.Watermark.Text = text("edWatermarkText");
    s.Watermark.FontSize = text("edWatermarkFontSize");
    s.WatermarkImage = text("edWatermarkImage");
    s.CompressionRatio = v.CompressionRatio;
    s.Compression2 = v.Compression2;
    s.WebPhotoBgColor = render::ColorRef(v.WebPhotoBgColor);
    // The folders get a trailing slash so file names can be appended directly.
    s.ProgramFolder = withSlash(v.ProgramFolder);
    s.OutputFolder = withSlash(v.OutputFolder);
    s.Naming = m_form.namingOptions();
    return s;
}

GenerateHooks GenerateCommand::hooks() const
{
    TfrmMain *form = &m_form;
    GenerateHooks h;
    h.progress = [this](int percent, const QString &label) { showProgress(percent, label); };
    // Pending events run during generation through this hook, which is why clicks, timer ticks and
    // Cancel can arrive mid-run and why the event filter and the isRunning checks exist.
    h.processEvents = [] { QCoreApplication::processEvents(); };
    h.logMessage = [form](const QString &message) { form->LogMessage(message); };
    // The render settings are read once, when the hooks are built before the album is locked, and
    // the hook keeps them for the whole run; a bad number in a size edit throws from here.
    h.renderPhoto = RenderPhotoHook(*form->Photos, readRenderSettings(),
                                    [form](const QString &message) { form->LogMessage(message); });
    // Writes the fitted thumbnail size back into the preferences dialog's edits, so the dialog
    // shows the size that was fitted.
    h.thumbSizeFitted = [](int width, int height) {
        frmCatalogPref->edThumbWidth->setText(QString::number(width));
        frmCatalogPref->edThumbHeight->setText(QString::number(height));
    };
    return h;
}

void GenerateCommand::showProgress(int percent, const QString &label) const
{
    // An empty label keeps the previous caption, and a negative percent leaves the bar alone, so a
    // call with -1 changes only the caption.
    if (!label.isEmpty())
        m_form.lblGenerate->setText(label);
    if (percent >= 0) {
        m_form.ProgressBar1->setRange(0, 100);
        m_form.ProgressBar1->setValue(percent);
        // 42 shows as "42 %", with a space; 100 or more shows as "100%".
        m_form.lblPerc->setText(percent >= 100 ? QStringLiteral("100%") : QStringLiteral("%1 %").arg(percent));
    }
}

void GenerateCommand::imgGenerateClick()
{
    // The picture stays clickable while pending events run during a
    // generation; such a click starts nothing.
    if (isRunning())
        return;
    // Read before anything changes: a bad number in the settings stops here
    // with its message and leaves the window as it was.
    const GenerateSettings settings = readSettings();
    // The hooks are rebuilt for every run, so the render settings follow the controls as they are
    // at the click.
    m_generator->setHooks(hooks());

    // Locking comes after both reads, so a throw from either leaves nothing disabled and the timer
    // stopped.
    lockAlbum();
    GenerateTimer->start();
    // The guard is made after locking and starting the timer; its destructor runs on a normal
    // return and when generate throws, re-enabling what lockAlbum disabled and leaving the plain
    // GENERATE frame visible.
    struct Finish
    {
        GenerateCommand &command;
        ~Finish()
        {
            command.unlockAlbum();
            command.GenerateTimer->stop();
            command.imgGenerate->show();
            command.imgGenerate2->hide();
        }
    } finish{*this};
    // Declared after the guard, so the busy cursor is removed before the window unlocks.
    BusyCursor busy;
    m_generator->generate(settings);
    // Reached only when generate returns normally; the VIEW ALBUM tooltip then shows where the
    // album was placed.
    imgBrowser->setToolTip(m_generator->albumLocation(settings));
}

void GenerateCommand::GenerateTimerTimer()
{
    // Each tick shows whichever frame is hidden; imgGenerate2 is moved onto imgGenerate first, so
    // the two always overlap.
    if (imgGenerate->isVisible()) {
        imgGenerate->hide();
        imgGenerate2->move(imgGenerate->pos());
        imgGenerate2->show();
    } else {
        imgGenerate2->hide();
        imgGenerate->show();
    }
}

void GenerateCommand::imgBrowserClick()
{
    // The settings are read anew, so the album opened follows the current controls rather than
    // those of the last run.
    m_generator->openAlbum(readSettings());
}

void GenerateCommand::BitBtn2Click()
{
    // Only sets the flag for the running generator to read; this call does not wait for the run to
    // end.
    m_form.values().CancelGenerate = true;
}

void GenerateCommand::tsFourShow()
{
    // Each time step four is shown, the progress display starts again from zero with the default
    // caption.
    m_form.ProgressBar1->setValue(0);
    m_form.lblGenerate->setText(QStringLiteral("Generate Photo Album "));
    m_form.lblPerc->update();
}

void GenerateCommand::edShortAlbumNameChange()
{
    ProgramValues &v = m_form.values();
    const QString folder = withSlash(v.OutputFolder);
    // Changes the process's working folder to the output folder, and the change lasts beyond this
    // call.
    QDir::setCurrent(folder);
    // A name read from an album file bypasses the key filter: a separator in
    // it must not place the pages outside the output folder.
    const QString shortName = FileNamePart(m_form.edShortAlbumName->text());
    // With folder "C:/out/" and short name "trip", the names are C:/out/trip.htm,
    // C:/out/trip_frame.htm and C:/out/trip_thumb.jpg; cleanPath removes doubled separators and
    // dot segments.
    v.IndexPageName = QDir::cleanPath(folder + shortName + QLatin1String(".htm"));
    v.FramePageName = QDir::cleanPath(folder + shortName + QLatin1String("_frame.htm"));
    v.IndexPictureName = QDir::cleanPath(folder + shortName + QLatin1String("_thumb.jpg"));
}

void GenerateCommand::edShortAlbumNameExit()
{
    if (m_form.edShortAlbumName->text().isEmpty())
        m_form.edShortAlbumName->setText(QStringLiteral("myalbum"));
}

void GenerateCommand::cbRenderPhotosClick(bool checked)
{
    // The box sets the flag both ways; unchecking also clears and disables the delete-folder box,
    // while checking only enables it and leaves it unchecked.
    m_form.values().RenderNeeded = checked;
    if (!checked)
        m_form.cbDeleteFolder->setChecked(false);
    m_form.cbDeleteFolder->setEnabled(checked);
}

void GenerateCommand::lockAlbum()
{
    TfrmMain &f = m_form;
    // Every page but this one holds commands that change the album; so do the
    // toolbar and the menus.
    QList<QWidget *> widgets{f.pnlGenerate, f.tsOne, f.tsTwo, f.tsThree, f.tsFive, f.PageControl1->tabBar()};
    for (TColorSpeedButton *button : f.ToolButtons)
        widgets << button;
    for (QWidget *w : widgets) {
        // Only widgets that were enabled are disabled and recorded, so unlockAlbum restores each
        // one's earlier state instead of enabling everything.
        if (w && w->isEnabled()) {
            w->setEnabled(false);
            m_disabledWidgets << w;
        }
    }
    // The list grows while it is walked: each submenu's actions are appended, and the index loop
    // rereads the size on every pass, so menus at any depth are reached; an iterator would be
    // invalidated by the appends.
    QList<QAction *> actions = f.menuBar()->actions();
    for (int i = 0; i < actions.size(); ++i) {
        QAction *action = actions[i];
        if (QMenu *menu = action->menu())
            actions << menu->actions();
        // Only leaf actions are disabled; submenu entries stay enabled, and their items are
        // reached through the appended actions.
        if (action->isEnabled() && !action->isSeparator() && !action->menu()) {
            action->setEnabled(false);
            m_disabledActions << action;
        }
    }
    // The step panels, their captions and pictures would leave step 4 and its
    // Cancel button; their clicks wait until the run is over.
    for (QFrame *panel : f.PanelStep) {
        m_heldClicks << panel;
        for (QObject *child : panel->children())
            m_heldClicks << child;
    }
    // The QPointer skips any object deleted since it was recorded.
    for (const QPointer<QObject> &o : std::as_const(m_heldClicks))
        if (o)
            o->installEventFilter(this);
}

void GenerateCommand::unlockAlbum()
{
    // Each list is cleared once its objects are restored, so the next run starts with empty lists
    // and nothing is restored twice.
    for (const QPointer<QObject> &o : std::as_const(m_heldClicks))
        if (o)
            o->removeEventFilter(this);
    m_heldClicks.clear();
    for (const QPointer<QWidget> &w : std::as_const(m_disabledWidgets))
        if (w)
            w->setEnabled(true);
    m_disabledWidgets.clear();
    for (const QPointer<QAction> &a : std::as_const(m_disabledActions))
        if (a)
            a->setEnabled(true);
    m_disabledActions.clear();
}
