#include "platform/ui/messageboxdialog.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <optional>

namespace ui {

namespace {

// Room the window manager's caption and frame take around the box, beyond
// what the box itself knows before it is shown.
constexpr int FrameAllowance = 64;
constexpr int MinTextWidth = 240;
constexpr int MaxTextWidth = 760;

std::optional<QStyle::StandardPixmap> iconOf(BoxKind kind)
{
    switch (kind) {
    case BoxKind::Warning: return QStyle::SP_MessageBoxWarning;
    case BoxKind::Error: return QStyle::SP_MessageBoxCritical;
    case BoxKind::Information: return QStyle::SP_MessageBoxInformation;
    case BoxKind::Confirmation: return QStyle::SP_MessageBoxQuestion;
    case BoxKind::Plain: break;
    }
    return std::nullopt;
}

QDialogButtonBox::StandardButtons buttonsOf(BoxButtons buttons)
{
    switch (buttons) {
    case BoxButtons::Ok: break;
    case BoxButtons::YesNo: return QDialogButtonBox::Yes | QDialogButtonBox::No;
    case BoxButtons::YesNoCancel: return QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Cancel;
    }
    return QDialogButtonBox::Ok;
}

// The text's line breaks as the programs write them ("\r\n", "\n\r", "\r")
// become one "\n" each: a label shows a lone "\r" as a stray glyph.
QString displayText(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1String("\n\r"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

} // namespace

MessageBoxDialog::MessageBoxDialog(BoxKind kind, const QString &caption, const QString &text, BoxButtons buttons,
                                   QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_label(new QLabel(this)), m_area(new QScrollArea(this)),
      m_buttons(new QDialogButtonBox(buttonsOf(buttons), this)),
      m_answer(buttons == BoxButtons::Ok      ? BoxAnswer::Ok
               : buttons == BoxButtons::YesNo ? BoxAnswer::No
                                              : BoxAnswer::Cancel)
{
    setObjectName(QStringLiteral("MessageBox"));
    setWindowTitle(caption);
    setModal(true);

    auto *layout = new QGridLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    if (const auto icon = iconOf(kind)) {
        auto *picture = new QLabel(this);
        picture->setObjectName(QStringLiteral("boxIcon"));
        const int side = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        picture->setPixmap(style()->standardIcon(*icon, nullptr, this).pixmap(side, side));
        layout->addWidget(picture, 0, 0, Qt::AlignTop);
    }

    // Messages quote file names and server replies; never read them as markup.
    m_label->setObjectName(QStringLiteral("boxText"));
    m_label->setTextFormat(Qt::PlainText);
    m_label->setText(displayText(text));
    m_label->setWordWrap(true);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_area->setObjectName(QStringLiteral("boxTextArea"));
    m_area->setWidget(m_label);
    // The label gets its size from fitToScreen; the area shows it whole or scrolls it.
    m_area->setWidgetResizable(false);
    m_area->setFrameShape(QFrame::NoFrame);
    m_area->setBackgroundRole(QPalette::Window);
    layout->addWidget(m_area, 0, 1);

    m_buttons->setObjectName(QStringLiteral("boxButtons"));
    m_buttons->setCenterButtons(style()->styleHint(QStyle::SH_MessageBox_CenterButtons, nullptr, this));
    layout->addWidget(m_buttons, 1, 0, 1, 2);
    connect(m_buttons, &QDialogButtonBox::clicked, this, [this](QAbstractButton *clicked) {
        const QDialogButtonBox::StandardButton which = m_buttons->standardButton(clicked);
        m_answer = which == QDialogButtonBox::Yes      ? BoxAnswer::Yes
                   : which == QDialogButtonBox::No     ? BoxAnswer::No
                   : which == QDialogButtonBox::Cancel ? BoxAnswer::Cancel
                                                       : BoxAnswer::Ok;
        done(m_answer == BoxAnswer::Cancel ? QDialog::Rejected : QDialog::Accepted);
    });
    if (QPushButton *first = qobject_cast<QPushButton *>(m_buttons->buttons().value(0)))
        first->setDefault(true);
    fitToScreen();
}

QString MessageBoxDialog::text() const
{
    return m_label->text();
}

QAbstractButton *MessageBoxDialog::button(BoxAnswer answer) const
{
    switch (answer) {
    case BoxAnswer::Ok: return m_buttons->button(QDialogButtonBox::Ok);
    case BoxAnswer::Yes: return m_buttons->button(QDialogButtonBox::Yes);
    case BoxAnswer::No: return m_buttons->button(QDialogButtonBox::No);
    case BoxAnswer::Cancel: return m_buttons->button(QDialogButtonBox::Cancel);
    }
    return nullptr;
}

void MessageBoxDialog::fitToScreen()
{
    ensurePolished();
    const QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);

    // As wide as the longest line wants, within limits; then as tall as the
    // wrapped text needs, up to what is left of the screen's height.
    const QFontMetrics metrics(m_label->font());
    int widest = 0;
    for (const QString &line : m_label->text().split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    const int maxWidth = std::clamp(available.width() * 2 / 3, MinTextWidth, MaxTextWidth);
    const int width = std::clamp(widest + 2, MinTextWidth, maxWidth);
    // The label lays the text out at that width itself, so the height it gives holds every line;
    // a word longer than the line (a long path) widens it, and the area scrolls sideways.
    const int labelWidth = std::max(width, m_label->minimumSizeHint().width());
    const int needed = m_label->heightForWidth(labelWidth);
    m_label->setFixedSize(labelWidth, needed);
    const int sideways = labelWidth > width ? m_area->horizontalScrollBar()->sizeHint().height() : 0;

    const QMargins margins = layout()->contentsMargins();
    const int room = available.height() - FrameAllowance - margins.top() - margins.bottom() - layout()->spacing()
                     - m_buttons->sizeHint().height();
    if (needed + sideways <= room) {
        m_area->setFixedSize(width, needed + sideways);
        return;
    }
    // The list scrolls inside a frame, beside its scroll bar.
    m_area->setFrameShape(QFrame::StyledPanel);
    const int frame = 2 * m_area->frameWidth();
    m_area->setFixedSize(width + m_area->verticalScrollBar()->sizeHint().width() + frame,
                         std::max(room, 3 * metrics.height()));
}

} // namespace ui
