#pragma once

#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;
namespace document {
struct GeneratedPages;
struct SettingsMirrors;
} // namespace document

namespace albumui {

// Step 2 of the main window (the page tsTwo): the album template, title,
// short name and style theme, and the buttons that open the album
// preferences and restore the template's settings.
class ConfigurePage : public QWidget
{
    Q_OBJECT

public:
    // pages: the names of the pages to generate, which follow the short name
    // into the output folder of mirrors.
    ConfigurePage(const document::SettingsMirrors &mirrors, document::GeneratedPages &pages, QWidget *parent = nullptr);

    QComboBox *cbPhotoAlbum, *cbStyleTheme;
    QLineEdit *edAlbumTitle, *edShortAlbumName;
    QPushButton *btnConfigure, *btnRestore, *btnStep2Help;

    void btnConfigureClick();
    void btnStep2HelpClick();
    // The page names follow the short album name into the output folder,
    // which also becomes the process's current folder.
    void edShortAlbumNameChange();
    void edShortAlbumNameExit();

signals:
    void helpRequested(const QString &topic);
    // The album preferences dialog should be shown; it has closed when this returns.
    void preferencesRequested();
    // The preferences were open: the album generated before may no longer match them.
    void generatedAlbumOutdated();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void connectShortName();

    const document::SettingsMirrors &m_mirrors;
    document::GeneratedPages &m_pages;
};

} // namespace albumui
