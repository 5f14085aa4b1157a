/*
 * Builds the template, title, short-name and theme controls at fixed positions, then wires the
 * short name and the buttons. While typed, the short name is limited by a validator and a maximum
 * length. After any change to it, from code or the user, the three page names in the shared
 * ProgramValues are rebuilt from it under the output folder. Leaving the name empty refills it.
 * The Configure button asks for the preferences dialog, then clears AlbumGenerated.
 */
#include "album/ui/configurepage.h"

#include "album/document/naming.h"
#include "album/document/programvalues.h"
#include "album/ui/pagewidgets.h"
#include "album/ui/tcolorspeedbutton.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"

#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

using namespace document;

namespace albumui {

ConfigurePage::ConfigurePage(ProgramValues &values, QWidget *parent) : QWidget(parent), m_values(values)
{
    setObjectName(QStringLiteral("tsTwo"));
    buildControls();
    connectShortName();
    connect(btnConfigure, &QPushButton::clicked, this, ui::guarded([this] { btnConfigureClick(); }));
    connect(btnStep2Help, &QPushButton::clicked, this, ui::guarded([this] { btnStep2HelpClick(); }));
}

void ConfigurePage::buildControls()
{
    label(this, "lblPhotoAlbum", QStringLiteral("Photo Album Template"), 16, 16);
    cbPhotoAlbum = named(new QComboBox(this), "cbPhotoAlbum");
    cbPhotoAlbum->setGeometry(200, 12, 260, 24);
    cbPhotoAlbum->addItem(QStringLiteral("<Basic Photo Album>"));
    // A template is chosen from the list only: typed characters are dropped.
    cbPhotoAlbum->installEventFilter(this);
    label(this, "lblAlbumTitle", QStringLiteral("Album Title"), 16, 52);
    edAlbumTitle = named(new QLineEdit(QStringLiteral("Untitled Album"), this), "edAlbumTitle");
    edAlbumTitle->setGeometry(200, 48, 260, 24);
    label(this, "lblShortAlbumName", QStringLiteral("Short Album Name"), 16, 88);
    edShortAlbumName = named(new QLineEdit(QStringLiteral("myalbum"), this), "edShortAlbumName");
    edShortAlbumName->setGeometry(200, 84, 260, 24);
    label(this, "lblStyleTheme", QStringLiteral("Style Theme"), 16, 124);
    cbStyleTheme = named(new QComboBox(this), "cbStyleTheme");
    cbStyleTheme->addItems({QStringLiteral("Blue Theme"), QStringLiteral("Red Theme"), QStringLiteral("Yellow Theme"),
                            QStringLiteral("Green Theme"), QStringLiteral("Black Theme"), QStringLiteral("Gray Theme"),
                            QStringLiteral("Orange Theme"), QStringLiteral("Pink Theme"), QStringLiteral("Cyan Theme"),
                            QStringLiteral("White Theme"), QStringLiteral("Purple Theme"),
                            QStringLiteral("Light Gray Theme")});
    cbStyleTheme->setGeometry(200, 120, 260, 24);
    btnConfigure = named(new QPushButton(QStringLiteral("Configure Settings..."), this), "btnConfigure");
    btnConfigure->setGeometry(500, 12, 170, 28);
    btnRestore = named(new QPushButton(QStringLiteral("Restore Defaults"), this), "btnRestore");
    btnRestore->setGeometry(500, 48, 170, 28);
    QPalette p = btnRestore->palette();
    p.setColor(QPalette::ButtonText, colorFromBGR(0x654200));
    btnRestore->setPalette(p);
    btnStep2Help = named(new QPushButton(QStringLiteral("?"), this), "btnStep2Help");
    btnStep2Help->setToolTip(QStringLiteral("Help"));
    btnStep2Help->setGeometry(690, 14, 24, 24);
    for (QWidget *w : std::initializer_list<QWidget *>{cbStyleTheme, edAlbumTitle, edShortAlbumName, cbPhotoAlbum})
        setEditColor(w);
}

void ConfigurePage::connectShortName()
{
    // Only digits, lower-case letters and backspace get through, 14 at most.
    edShortAlbumName->setMaxLength(14);
    // The pattern also accepts an empty text, so the field can be cleared while editing.
    // edShortAlbumNameExit puts "myalbum" back when focus leaves.
    edShortAlbumName->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9a-z]*")), edShortAlbumName));
    connect(edShortAlbumName, &QLineEdit::textChanged, this, ui::guarded([this] { edShortAlbumNameChange(); }));
    // The filter lets eventFilter see focus leaving, which the empty-name refill needs.
    edShortAlbumName->installEventFilter(this);
}

bool ConfigurePage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == cbPhotoAlbum && event->type() == QEvent::KeyPress)
        return !static_cast<QKeyEvent *>(event)->text().isEmpty();
    if (watched == edShortAlbumName && event->type() == QEvent::FocusOut)
        ui::guard([this] { edShortAlbumNameExit(); });
    return QWidget::eventFilter(watched, event);
}

void ConfigurePage::btnConfigureClick()
{
    emit preferencesRequested();
    // Cleared after the signal returns, that is, once the dialog has closed, so an album generated
    // before the preferences were opened no longer counts as generated.
    m_values.AlbumGenerated = false;
}

void ConfigurePage::btnStep2HelpClick()
{
    emit helpRequested(QStringLiteral("Selecting_A_Photo_Album_Template"));
}

void ConfigurePage::edShortAlbumNameChange()
{
    ProgramValues &v = m_values;
    // The folder is joined directly to the name below, so it needs its trailing separator.
    const QString folder = withSlash(v.OutputFolder);
    // Changing the current folder affects every relative path the process opens afterwards, such
    // as the style sheet dialog's starting folder.
    QDir::setCurrent(folder);
    // A name read from an album file bypasses the key filter: a separator in
    // it must not place the pages outside the output folder.
    const QString shortName = FileNamePart(edShortAlbumName->text());
    // Example: folder /out/ and name trip give /out/trip.htm, /out/trip_frame.htm and
    // /out/trip_thumb.jpg. cleanPath removes . and .. parts and doubled separators.
    v.IndexPageName = QDir::cleanPath(folder + shortName + QLatin1String(".htm"));
    v.FramePageName = QDir::cleanPath(folder + shortName + QLatin1String("_frame.htm"));
    v.IndexPictureName = QDir::cleanPath(folder + shortName + QLatin1String("_thumb.jpg"));
}

void ConfigurePage::edShortAlbumNameExit()
{
    if (edShortAlbumName->text().isEmpty())
        edShortAlbumName->setText(QStringLiteral("myalbum"));
}

} // namespace albumui
