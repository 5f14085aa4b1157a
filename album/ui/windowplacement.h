#pragma once

#include <QRect>
#include <QSize>
#include <QString>

class QWidget;

namespace document {
struct WindowPlacement;
}

namespace albumui {

// The main window's placement, as its record (document::WindowPlacement) and album.cfg keep it:
// the outer rectangle, frame included. A placement stored on a larger screen, or with a frame of
// another size, is brought onto the screen whole; until the window manager has framed the window
// its frame is a guess, so the fit is made again once the frame is known.
class WindowPlacer
{
public:
    WindowPlacer(QWidget &window, const document::WindowPlacement &record);

    // The window's size with its frame; before the window is framed, its height with the caption
    // height of the record.
    QSize outerSize() const;
    // The window cannot be made smaller than 656 x 500, frame included.
    void applyMinimumSize();
    // Places the window where the record says, centred on the screen when the record has no
    // place, made to fit the screen.
    void place();
    // From the window's move and resize events: the fit again, once the frame is known.
    void fitWhenFramed();
    // Writes the placement into the [Catalog] section of album.cfg at cfg.
    void store(const QString &cfg) const;

private:
    // The size album.cfg gives a first start, frame included.
    static constexpr int DefaultWidth = 785;
    static constexpr int DefaultHeight = 570;

    // The outer rectangle (frame included) at left, top of width x height, moved and shrunk as
    // little as needed to lie on the screen's available area.
    QRect fittedOnScreen(qint64 left, qint64 top, qint64 width, qint64 height) const;
    void setOuterGeometry(const QRect &outer);

    QWidget &m_window;
    const document::WindowPlacement &m_record;
    // The window was placed before its frame was known.
    bool m_fitWhenFramed = false;
};

} // namespace albumui
