/*
 * Converts between the window's record, an outer rectangle that includes the frame, and Qt's
 * geometry of the window without its frame. outerSize measures the frame, or guesses it from
 * CaptionHeight before the window manager has framed the window. setOuterGeometry subtracts the
 * difference to get the inner size. place fits the record onto the screen and notes whether the
 * frame was still unknown. fitWhenFramed then repeats the fit once the frame appears, and store
 * writes the frame's corner and outer size to [Catalog].
 */
#include "album/ui/windowplacement.h"

#include "album/document/programvalues.h"
#include "platform/ini/profile.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace albumui {

WindowPlacer::WindowPlacer(QWidget &window, const document::WindowPlacement &record)
    : m_window(window), m_record(record)
{
}

QSize WindowPlacer::outerSize() const
{
    const QSize frame = m_window.frameGeometry().size();
    if (frame.height() > m_window.height())
        return frame;
    // An unframed window's frame geometry equals its own size, so the test fails and only the
    // caption height is added; the width is taken as it is.
    return {m_window.width(), m_window.height() + m_record.CaptionHeight};
}

void WindowPlacer::applyMinimumSize()
{
    const QSize extra = outerSize() - m_window.size();
    // With a frame of 0 x 30 the inner minimum is 656 x 470, so the outer minimum stays 656 x 500.
    m_window.setMinimumSize(656 - extra.width(), 500 - extra.height());
}

void WindowPlacer::setOuterGeometry(const QRect &outer)
{
    const QSize extra = outerSize() - m_window.size();
    // For a top-level window, move() places the frame's top-left corner, so the left and top
    // values are outer coordinates.
    m_window.move(outer.left(), outer.top());
    m_window.resize(outer.width() - extra.width(), outer.height() - extra.height());
}

QRect WindowPlacer::fittedOnScreen(qint64 left, qint64 top, qint64 width, qint64 height) const
{
    const QScreen *s = m_window.screen() ? m_window.screen() : QGuiApplication::primaryScreen();
    // Used only when there is neither a window screen nor a primary screen.
    QRect available(0, 0, 1024, 768);
    if (s)
        available = s->availableGeometry();
    // A size of nothing or less is none at all: the window gets the size a first start gives it.
    if (width <= 0)
        width = DefaultWidth;
    if (height <= 0)
        height = DefaultHeight;
    // Saved at 2000 x 1500 and reopened on an available area of 1920 x 1040, the window comes back
    // at 1920 x 1040.
    width = std::min<qint64>(width, available.width());
    height = std::min<qint64>(height, available.height());
    // In 64 bits: a place near the ends of int, as album.cfg may hold, overflows no sum.
    left = std::clamp<qint64>(left, available.left(), qint64(available.left()) + available.width() - width);
    top = std::clamp<qint64>(top, available.top(), qint64(available.top()) + available.height() - height);
    return {int(left), int(top), int(width), int(height)};
}

void WindowPlacer::place()
{
    const document::WindowPlacement &r = m_record;
    qint64 left = r.WindowLeft;
    qint64 top = r.WindowTop;
    const qint64 width = r.WindowWidth > 0 ? r.WindowWidth : DefaultWidth;
    const qint64 height = r.WindowHeight > 0 ? r.WindowHeight : DefaultHeight;
    // A place of 0,0 means none was stored. The window is centred on the whole screen size, not
    // the available area. On a 1920 x 1080 screen the default 785 x 570 lands at 567, 255.
    if (left == 0 && top == 0) {
        QSize screen(1024, 768);
        if (const QScreen *s = QGuiApplication::primaryScreen())
            screen = s->size();
        left = (screen.width() - width) / 2;
        top = (screen.height() - height) / 2;
    }
    setOuterGeometry(fittedOnScreen(left, top, width, height));
    // When the frame size still equals the inner size the frame is unknown, so the fit is left for
    // fitWhenFramed.
    m_fitWhenFramed = m_window.frameGeometry().size() == m_window.size();
}

void WindowPlacer::fitWhenFramed()
{
    // The refit runs once: it waits until a frame appears, then clears the flag.
    if (!m_fitWhenFramed || m_window.frameGeometry().size() == m_window.size())
        return;
    m_fitWhenFramed = false;
    const QRect frame = m_window.frameGeometry();
    const QRect outer = fittedOnScreen(frame.left(), frame.top(), frame.width(), frame.height());
    // The window is moved again only if the fit changed something.
    if (outer != m_window.frameGeometry())
        setOuterGeometry(outer);
}

void WindowPlacer::store(const QString &cfg) const
{
    const QString catalog = QStringLiteral("Catalog");
    const QRect frame = m_window.frameGeometry();
    const QSize outer = outerSize();
    // Top and Left come from the frame, while Width and Height come from outerSize, so place() can
    // read them back as an outer rectangle.
    ini::WriteProfileString(cfg, catalog, QStringLiteral("Top"), QString::number(frame.top()));
    ini::WriteProfileString(cfg, catalog, QStringLiteral("Left"), QString::number(frame.left()));
    ini::WriteProfileString(cfg, catalog, QStringLiteral("Width"), QString::number(outer.width()));
    ini::WriteProfileString(cfg, catalog, QStringLiteral("Height"), QString::number(outer.height()));
}

} // namespace albumui
