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
    return {m_window.width(), m_window.height() + m_record.CaptionHeight};
}

void WindowPlacer::applyMinimumSize()
{
    const QSize extra = outerSize() - m_window.size();
    m_window.setMinimumSize(656 - extra.width(), 500 - extra.height());
}

void WindowPlacer::setOuterGeometry(const QRect &outer)
{
    const QSize extra = outerSize() - m_window.size();
    m_window.move(outer.left(), outer.top());
    m_window.resize(outer.width() - extra.width(), outer.height() - extra.height());
}

QRect WindowPlacer::fittedOnScreen(QRect outer) const
{
    const QScreen *s = m_window.screen() ? m_window.screen() : QGuiApplication::primaryScreen();
    if (!s)
        return outer;
    const QRect available = s->availableGeometry();
    outer.setWidth(std::min(outer.width(), available.width()));
    outer.setHeight(std::min(outer.height(), available.height()));
    if (outer.right() > available.right())
        outer.moveRight(available.right());
    if (outer.bottom() > available.bottom())
        outer.moveBottom(available.bottom());
    if (outer.left() < available.left())
        outer.moveLeft(available.left());
    if (outer.top() < available.top())
        outer.moveTop(available.top());
    return outer;
}

void WindowPlacer::place()
{
    const document::WindowPlacement &r = m_record;
    QRect outer(r.WindowLeft, r.WindowTop, r.WindowWidth, r.WindowHeight);
    if (r.WindowLeft == 0 && r.WindowTop == 0) {
        QSize screen(1024, 768);
        if (const QScreen *s = QGuiApplication::primaryScreen())
            screen = s->size();
        outer.moveTo((screen.width() - r.WindowWidth) / 2, (screen.height() - r.WindowHeight) / 2);
    }
    setOuterGeometry(fittedOnScreen(outer));
    m_fitWhenFramed = m_window.frameGeometry().size() == m_window.size();
}

void WindowPlacer::fitWhenFramed()
{
    if (!m_fitWhenFramed || m_window.frameGeometry().size() == m_window.size())
        return;
    m_fitWhenFramed = false;
    const QRect outer = fittedOnScreen(m_window.frameGeometry());
    if (outer != m_window.frameGeometry())
        setOuterGeometry(outer);
}

void WindowPlacer::store(const QString &cfg) const
{
    const QString catalog = QStringLiteral("Catalog");
    const QRect frame = m_window.frameGeometry();
    const QSize outer = outerSize();
    ini::WriteProfileString(cfg, catalog, QStringLiteral("Top"), QString::number(frame.top()));
    ini::WriteProfileString(cfg, catalog, QStringLiteral("Left"), QString::number(frame.left()));
    ini::WriteProfileString(cfg, catalog, QStringLiteral("Width"), QString::number(outer.width()));
    ini::WriteProfileString(cfg, catalog, QStringLiteral("Height"), QString::number(outer.height()));
}

} // namespace albumui
