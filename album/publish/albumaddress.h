#pragma once

#include "album/document/naming.h"

#include <QString>

// Where a published album is: the upload location the step-5 page shows, and
// the album's address on the web server.
namespace publish {

// The separator of the upload location that the step-5 page shows; the
// Remote Settings OK writes the shorter ".../".
inline constexpr char UploadLocationSeparator[] = "  ...  /";

// ftpHost, the FTP home directory with its "/", separator, the upload folder.
QString UploadLocation(const QString &ftpHost, const QString &ftpHomeDirectory, const QString &separator,
                       const QString &uploadFolder);

// The web path of an album page in remote folder folder: "/" + folder + "/" +
// the page's file name (lower-cased with the lower-case rule), every "\" a
// "/", and with the underscore rule every blank and "&" a "_".
QString AlbumWebPath(const QString &pageFile, const QString &folder, document::NamingOptions naming);

// address with "http://" in front unless it starts with a scheme ("name://").
QString WithWebScheme(const QString &address);
// True for an address whose scheme is http or https.
bool IsWebAddress(const QString &address);

// The address View Album opens: webAddress (without its trailing "/") and the
// web path of pageFile in the upload folder below the web home directory,
// with a scheme.
QString AlbumAddress(const QString &webAddress, const QString &httpHomeDirectory, const QString &uploadFolder,
                     const QString &pageFile, document::NamingOptions naming);

} // namespace publish
