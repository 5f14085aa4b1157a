#pragma once

#include "album/publish/uploadjob.h"

#include <QByteArray>
#include <QString>

QByteArray randomBytes(qsizetype size);

// A small album in folder for an upload to host: one photo (of photoSize
// bytes), its page and thumbnail, one index page and the navigation pictures;
// no frames, no style sheet, no buttons.
publish::UploadSettings smallAlbum(const QString &folder, const QString &host, qsizetype photoSize = 5000);
