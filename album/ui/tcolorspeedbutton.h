#pragma once

#include <QAbstractButton>
#include <QImage>

#include <cstdint>

namespace albumui {

// A toolbar button drawn as a coloured face with a white and a black frame and
// a glyph whose bottom-left pixel colour is transparent. Pressed and hot states
// look the same.
class TColorSpeedButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit TColorSpeedButton(QWidget *parent = nullptr);

    // 0x00BBGGRR; the caller repaints.
    std::int32_t Color() const { return m_color; }
    void SetColor(std::int32_t color) { m_color = color; }

    const QImage &Glyph() const { return m_glyph; }
    void SetGlyph(const QImage &glyph);
    // Loads a bitmap file; a missing or unreadable file leaves an empty glyph.
    bool LoadGlyph(const QString &fileName);

    QSize sizeHint() const override { return {40, 26}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::int32_t m_color = 0xE0A081;
    QImage m_glyph;
};

// 0x00BBGGRR as a Qt colour.
QColor colorFromBGR(std::int32_t color);

} // namespace albumui
