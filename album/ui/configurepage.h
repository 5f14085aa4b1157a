#pragma once

#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;
namespace document {
struct ProgramValues;
}

namespace albumui {

// Step 2 of the main window (the page tsTwo): the album template, title,
// short name and style theme, and the buttons that open the album
// preferences and restore the template's settings.
class ConfigurePage : public QWidget
{
    Q_OBJECT

public:
    explicit ConfigurePage(document::ProgramValues &values, QWidget *parent = nullptr);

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

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void connectShortName();

    document::ProgramValues &m_values;
};

} // namespace albumui
