#include "album/ui/uploadpage.h"

#include "album/ui/pagewidgets.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

UploadPage::UploadPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tsFive"));
    btnFTP = named(new QPushButton(this), "btnFTP");
    btnFTP->setGeometry(16, 16, 90, 70);
    btnCancel = named(new QPushButton(QStringLiteral("Cancel"), this), "btnCancel");
    btnCancel->setGeometry(16, 96, 90, 26);
    label(this, "lblUploadDirectoryCaption", QStringLiteral("Upload Directory"), 130, 20);
    edUploadDirectory = named(new QLineEdit(QStringLiteral("MyAlbum"), this), "edUploadDirectory");
    edUploadDirectory->setGeometry(260, 16, 200, 24);
    cbOverwritePhotos = check(this, "cbOverwritePhotos", QStringLiteral("Overwrite existing photos on the web server?"),
                              true, 130, 52);
    cbUploadAudio = check(this, "cbUploadAudio", QStringLiteral("Upload audio files"), true, 130, 76);
    cbPassiveMode = check(this, "cbPassiveMode", QStringLiteral("Passive Mode (Enable for most servers)"), true, 130,
                          100);
    label(this, "lblUploadStatusCaption", QStringLiteral("Upload Status:"), 130, 134);
    lblFTPStatus = label(this, "lblFTPStatus", QStringLiteral("N/A"), 240, 134);
    label(this, "lblUploadLocationCaption", QStringLiteral("Upload Location:"), 130, 156);
    lblUploadDirectory = label(this, "lblUploadDirectory", QString(), 240, 156);
}
