/*
 * Builds the About box in code: a painted picture centred on a teal, frameless, fixed-size dialog,
 * a title, a tag line and an underlined website label. The dialog's event filter catches
 * left-button releases on the picture, which closes the box, and on the website label, which opens
 * the site. A two-second timer starts in the constructor and is stopped at its first timeout,
 * closing the box if it is visible then. showEvent restarts the timer once when that timeout came
 * before the first showing.
 */
#include "album/ui/tfrmabout.h"

#include "album/ui/weblinks.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"

#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QUrl>

namespace albumui {

TfrmAbout *frmAbout = nullptr;

namespace {

constexpr int FormWidth = 232;
constexpr int FormHeight = 366;

// The About picture: a small stack of photos with the product's name.
QPixmap aboutPicture()
{
    // A 180 by 200 transparent image that the picture label later takes its size from.
    QImage image(180, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor frames[3] = {QColor(235, 235, 225), QColor(245, 245, 240), Qt::white};
    const qreal angles[3] = {-12, 8, -2};
    // Three photos are drawn back to front, rotated -12, 8 and -2 degrees about (90, 96), so the
    // nearly straight white one lies on top.
    for (int i = 0; i < 3; ++i) {
        p.save();
        p.translate(90, 96);
        p.rotate(angles[i]);
        p.setPen(QPen(QColor(60, 60, 60), 1));
        p.setBrush(frames[i]);
        // Each photo is a 124 by 148 frame centred on the rotated origin, with a sky, two hills
        // and a sun inside it.
        p.drawRect(QRectF(-62, -74, 124, 148));
        QLinearGradient sky(0, -64, 0, 40);
        sky.setColorAt(0, QColor(70, 130, 200));
        sky.setColorAt(1, QColor(200, 225, 245));
        p.fillRect(QRectF(-54, -66, 108, 100), sky);
        p.setBrush(QColor(60, 140, 70));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(-80, 10, 120, 60));
        p.setBrush(QColor(90, 160, 80));
        p.drawEllipse(QRectF(-10, 14, 110, 50));
        // Repainting the frame colour below y 34 cuts the hill ellipses off at the bottom of the
        // inner picture.
        p.fillRect(QRectF(-54, 34, 108, 32), frames[i]);
        p.setBrush(QColor(250, 220, 80));
        p.drawEllipse(QRectF(20, -56, 22, 22));
        p.restore();
    }
    p.setPen(QColor(40, 40, 40));
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(14);
    font.setItalic(true);
    p.setFont(font);
    // The name is drawn after restore, so it is not rotated, across the middle of the stack.
    p.drawText(QRect(28, 150, 124, 20), Qt::AlignCenter, QStringLiteral("Pixoria"));
    return QPixmap::fromImage(image);
}

QLabel *textLabel(QWidget *parent, const char *name, const QString &text, const QColor &colour, int pixels)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixels);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    // adjustSize fits the label to its text, so callers can centre it using width().
    label->adjustSize();
    return label;
}

} // namespace

TfrmAbout::TfrmAbout(const QString &title, QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About Pixoria"));
    setFixedSize(FormWidth, FormHeight);
    QPalette teal = palette();
    teal.setColor(QPalette::Window, QColor(0x00, 0x80, 0x80)); // 0x808000 as blue, green, red
    setPalette(teal);
    setAutoFillBackground(true);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(aboutPicture());
    Image1->adjustSize();
    // Centred in the 232 by 366 dialog: x = (232 - 180) / 2 = 26 and y = (366 - 200) / 2 = 83.
    Image1->move((width() - Image1->width()) / 2, (height() - Image1->height()) / 2);
    Image1->setCursor(Qt::PointingHandCursor);
    Image1->installEventFilter(this);

    Label1 = textLabel(this, "Label1", title, Qt::yellow, 16);
    Label1->move((width() - Label1->width()) / 2, 24);

    Label2 = textLabel(this, "Label2", QStringLiteral("Your photos, ready for the web"), Qt::white, 12);
    // Spans the full width and is centred by its alignment, 14 pixels below the picture: y = 83 +
    // 200 + 14 = 297.
    Label2->setGeometry(0, Image1->y() + Image1->height() + 14, width(), Label2->height());
    Label2->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    Label3 = textLabel(this, "Label3", weblinks::website(), Qt::blue, 12);
    QFont underlined = Label3->font();
    underlined.setUnderline(true);
    Label3->setFont(underlined);
    // Sized again because underlining changes the font, then placed 16 pixels above the bottom
    // edge.
    Label3->adjustSize();
    Label3->move((width() - Label3->width()) / 2, height() - Label3->height() - 16);
    Label3->setCursor(Qt::PointingHandCursor);
    Label3->installEventFilter(this);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(2000);
    // The timer repeats by default, so Timer1Timer stops it on the first timeout.
    connect(Timer1, &QTimer::timeout, this, ui::guarded([this] { Timer1Timer(); }));
    Timer1->start();
}

bool TfrmAbout::eventFilter(QObject *watched, QEvent *event)
{
    // Clicks act on the release of the left button; presses and other buttons go to the default
    // handling.
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (watched == Image1) {
            ui::guard([this] { Image1Click(); });
            return true;
        }
        if (watched == Label3) {
            ui::guard([this] { Label3Click(); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmAbout::Image1Click()
{
    accept();
}

void TfrmAbout::Label3Click()
{
    ui::openUrl(QUrl(weblinks::website()));
}

void TfrmAbout::Timer1Timer()
{
    // The timer stops at the first timeout, so it closes the box at most once unless showEvent
    // restarts it.
    Timer1->stop();
    // A box that is visible closes. One never shown yet records the lapse for showEvent. One shown
    // and since hidden does nothing.
    if (isVisible())
        accept();
    else if (!m_shown)
        m_lapsedUnseen = true;
}

void TfrmAbout::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A slow start must not leave the splash up for good: when the time ran
    // out before the first showing, the splash still gets its two seconds.
    if (!m_shown && m_lapsedUnseen)
        Timer1->start();
    // This is set after the check, so the restart can happen only on the first showing.
    m_shown = true;
}

} // namespace albumui
