#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <memory>

class QAction;
class QLabel;
class QPushButton;
class QTimer;

namespace generate {
class AlbumGenerator;
class IndexThumbnails;
struct GenerateHooks;
struct GenerateSettings;
} // namespace generate
namespace render {
struct RenderSettings;
}

namespace albumui {

class TfrmMain;

// Step 4 of the main window: the GENERATE picture with its animation, the
// Cancel button, the VIEW ALBUM picture, and the small step-4 controls that
// feed a generation (short album name, naming options, quick mode, Smart
// Render). The generation itself is AlbumGenerator's; this class reads the
// live forms for it and shows its progress.
class GenerateCommand : public QObject
{
    Q_OBJECT

public:
    explicit GenerateCommand(TfrmMain &form);
    ~GenerateCommand() override;

    QLabel *imgGenerate, *imgGenerate2, *imgBrowser;
    QTimer *GenerateTimer;
    QPushButton *BitBtn2;

    generate::AlbumGenerator &generator() { return *m_generator; }
    bool isRunning() const;

    void imgGenerateClick();
    void GenerateTimerTimer();
    void imgBrowserClick();
    void BitBtn2Click();
    void tsFourShow();
    void edShortAlbumNameChange();
    void edShortAlbumNameExit();
    void cbRenderPhotosClick(bool checked);

    // What a generation reads from frmCatalogPref and the main window.
    generate::GenerateSettings readSettings() const;
    render::RenderSettings readRenderSettings() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void connectStepFour();
    generate::GenerateHooks hooks() const;
    void showProgress(int percent, const QString &label) const;
    void lockAlbum();
    void unlockAlbum();

    TfrmMain &m_form;
    std::unique_ptr<generate::IndexThumbnails> m_pictures;
    std::unique_ptr<generate::AlbumGenerator> m_generator;
    // What a run disabled, to enable again after it; step controls whose
    // clicks are held back meanwhile.
    QList<QPointer<QWidget>> m_disabledWidgets;
    QList<QPointer<QAction>> m_disabledActions;
    QList<QPointer<QObject>> m_heldClicks;
};

} // namespace albumui
