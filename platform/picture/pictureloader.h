#pragma once

#include "platform/picture/pictureerror.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

namespace picture {

// Loads any picture the photo list can hold, choosing the reader by the file's extension
// (without regard to case): JPEG through libjpeg-turbo; BMP, PNG, GIF (first frame), TIFF and
// Targa through Qt's readers; PCX, PSD and PSP through our own. The result is always
// QImage::Format_RGB32; transparent parts are laid over white. A picture whose file asks for a
// turn or mirror (a JPEG's EXIF Orientation tag, a TIFF's orientation) comes out turned, as it is
// meant to look. Throws PictureError.
QImage LoadPicture(const QString &fileName);

// LoadPicture for a picture that is shown small: a JPEG is decoded at the smallest DCT scale that
// is still at least wanted in both directions; other formats whole. fullSize (when given) gets the
// picture's own size (turned as the picture is), whatever scale was decoded.
QImage LoadPictureForSize(const QString &fileName, QSize wanted, QSize *fullSize = nullptr);

// The size LoadPicture would give (turned as its picture is), from the file's header: no pixel is
// decoded. The header errors
// of LoadPicture.
QSize ReadPictureSize(const QString &fileName);

// Whether LoadPicture has a reader for the file's extension.
bool canLoadPicture(const QString &fileName);

// The extensions the photo list shows, lower case with the dot, in the list's order.
QStringList PhotoExtensions();

} // namespace picture
