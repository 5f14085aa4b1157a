#pragma once

#include "album/document/naming.h"

#include <QWidget>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace document {
class PhotoList;
struct ProgramValues;
} // namespace document
namespace generate {
class GenerateJob;
class IndexThumbnails;
struct GenerateHooks;
struct GenerateReport;
struct GenerateSettings;
} // namespace generate
namespace render {
struct RenderSettings;
}

namespace albumui {

class LiveSettings;

// Step 4 of the main window (the page tsFour): the generation options, the
// GENERATE picture with its animation, the Cancel button, the VIEW ALBUM
// picture and the progress display. The generation itself is
// GenerateJob's; this page reads the live settings for it and shows its
// progress. While a run goes on the window keeps the album's other commands
// locked (generationStarted, generationFinished).
class GeneratePage : public QWidget
{
    Q_OBJECT

public:
    GeneratePage(document::ProgramValues &values, document::PhotoList &photos, QWidget *parent = nullptr);
    ~GeneratePage() override;

    QWidget *pnlGenerate;
    QComboBox *cbMultipleFrames, *cbSneakPeek;
    QCheckBox *cbRenderPhotos, *cbDeleteFolder, *cbCDROM, *cbUnderscore, *cbLowercase;
    QLabel *lblGenerate, *lblPerc;
    QProgressBar *ProgressBar1;
    QLabel *imgGenerate, *imgGenerate2, *imgBrowser;
    QTimer *GenerateTimer;
    QPushButton *BitBtn2, *btnStep4Help;

    generate::GenerateJob &generator() { return *m_generator; }
    bool isRunning() const;
    document::NamingOptions namingOptions() const;

    void imgGenerateClick();
    void GenerateTimerTimer();
    void imgBrowserClick();
    void BitBtn2Click();
    void tsFourShow();
    void cbRenderPhotosClick(bool checked);
    void btnStep4HelpClick();

    // The live settings a generation reads, and into which it writes the
    // thumbnail size a template fits.
    void setSettings(const LiveSettings &settings);
    // What a generation reads from the live settings.
    generate::GenerateSettings readSettings() const;
    render::RenderSettings readRenderSettings() const;

signals:
    void generationStarted();
    void generationFinished();
    void helpRequested(const QString &topic);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildOptions();
    void buildProgress();
    void buildCommands();
    void connectOptions();
    generate::GenerateHooks hooks() const;
    // Runs the generator with the window's other commands locked.
    generate::GenerateReport generate(const generate::GenerateSettings &settings);
    // The run's messages, in the order it met them.
    void showReport(const generate::GenerateReport &report) const;
    void showProgress(int percent, const QString &label) const;
    void resetProgress();

    document::ProgramValues &m_values;
    document::PhotoList &m_photos;
    const LiveSettings *m_settings = nullptr;
    std::unique_ptr<generate::IndexThumbnails> m_pictures;
    std::unique_ptr<generate::GenerateJob> m_generator;
};

} // namespace albumui
