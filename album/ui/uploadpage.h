#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Step 5 of the main window (the page tsFive): the upload command, its
// options and status.
class UploadPage : public QWidget
{
    Q_OBJECT

public:
    explicit UploadPage(QWidget *parent = nullptr);

    QLineEdit *edUploadDirectory;
    QCheckBox *cbOverwritePhotos, *cbUploadAudio, *cbPassiveMode;
    QLabel *lblFTPStatus, *lblUploadDirectory;
    QPushButton *btnFTP, *btnCancel;
};
