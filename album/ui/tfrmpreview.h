#pragma once

#include "album/document/programvalues.h"

#include <QDialog>
#include <QFrame>
#include <QImage>

#include <array>
#include <functional>

class QColorDialog;
class QLabel;
class QPushButton;
class QTabWidget;

namespace albumui {

// A 25 x 25 square in one album colour; a click edits the colour.
class ColorPanel : public QFrame
{
    Q_OBJECT

public:
    explicit ColorPanel(QWidget *parent = nullptr);

    document::AlbumColor color() const { return m_color; }
    void setColor(document::AlbumColor color);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    document::AlbumColor m_color = 0;
};

// Repaints, in color, the connected area of pixels that have exactly the
// colour the pixel at seed has (four-way connected).
void FloodFill(QImage &image, QPoint seed, QRgb color);

// The colour previewer: the twelve album colours on colour panels, and a
// sketch of an index page that shows most of them at once.
class TfrmPreview : public QDialog
{
    Q_OBJECT

public:
    TfrmPreview(const document::ProgramFiles &files, document::SettingsMirrors &mirrors, QWidget *parent = nullptr);

    QTabWidget *PageControl1;
    ColorPanel *pnlIndexPageBgColor, *pnlTitleColor, *pnlLink, *pnlPhotoBgColor, *pnlPhotoTextColor, *pnlPhotoDescColor,
        *pnlPhotoBorderColor, *pnlThumbBgColor, *pnlThumbBorderCol, *pnlLabelBorder, *pnlLabelText, *pnlTemplateBgCol;
    QLabel *Image1, *lblTitle, *lblThumbnail, *lblLink;
    QColorDialog *ColorDialog1;
    QPushButton *btnOK, *BitBtn1, *btnSave;

    // The panels' effects skip the colour dialog and paint the stored colours.
    bool RepaintingPreview = false;

    // Writes the settings into the open album's own file; the program
    // connects it (the album file's path is the main window's).
    std::function<void()> WriteAlbumSettings;
    std::function<void()> SaveCurrentAlbumSettings1Click;

    const QImage &sketch() const { return m_sketch; }

    void FormShow();
    // A click on a panel: the colour dialog (unless repainting), then its effect.
    void PanelClick(ColorPanel *panel);
    void btnOKClick();
    void btnSaveClick();

signals:
    // A colour the rendered photos use changed: they are rendered again.
    void renderNeeded();

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct Binding
    {
        ColorPanel *panel;
        document::AlbumColor document::SettingsMirrors::*stored;
    };

    ColorPanel *addPanel(QWidget *page, const char *name, const QString &caption, int y);
    void buildSketch();
    void paintEffect(ColorPanel *panel, document::AlbumColor c, bool confirmed);
    void fill(QPoint seed, document::AlbumColor c);
    void storePanelColors();
    void refreshSketch();
    document::AlbumColor document::SettingsMirrors::*storedOf(const ColorPanel *panel) const;

    const document::ProgramFiles &m_files;
    document::SettingsMirrors &m_mirrors;
    QImage m_sketch;
    std::array<Binding, 12> m_bindings{};
};

extern TfrmPreview *frmPreview;

} // namespace albumui
