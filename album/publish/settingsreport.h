#pragma once

#include <QString>
#include <QStringList>

namespace document {
struct ProgramValues;
struct UploadValues;
} // namespace document
namespace generate {
struct GenerateSettings;
}

namespace publish {

// What the report reads from the step pages besides the album settings.
struct ReportPageValues
{
    QString ShortAlbumName;      // edShortAlbumName
    QString UploadDirectory;     // edUploadDirectory
    bool OverwritePhotos = true; // cbOverwritePhotos
    QString IndexPageBgFileName; // edIndexPageBgFileName
    QString PhotoTileBgFileName; // edPhotoTileBgFileName
};

// The settings report for support: the album, web and FTP settings, one line
// a row. It holds no password.
QStringList SettingsReport(const document::ProgramValues &values, const generate::GenerateSettings &album,
                           const ReportPageValues &page);

// The album address of the report: the web address and the album's start
// page in the upload folder, without a scheme added.
QString ReportAlbumAddress(const document::UploadValues &upload, const generate::GenerateSettings &album,
                           const ReportPageValues &page);

} // namespace publish
