/*
 * Builds the plain-text settings report as a list of lines in five sections: overview, album,
 * HTTP, FTP and compression. Each line is a fixed-width label followed by its value. yesNo and
 * labelledValue format the optional values. ReportAlbumAddress computes the album's web address
 * for the HTTP section from the upload values, the album's frames and naming settings, and the
 * page's upload folder.
 */
#include "album/publish/settingsreport.h"

#include "album/document/programvalues.h"
#include "album/generate/generatesettings.h"
#include "album/publish/albumaddress.h"
#include "album/publish/remotepath.h"

using namespace document;
using namespace generate;

namespace publish {

namespace {

QString yesNo(const char *label, bool yes, const char *no = "No")
{
    // Example: yesNo("Border: ", false, "No ") gives "Border: No ", keeping the trailing blank
    // that some labels pass in.
    return QLatin1String(label) + (yes ? QStringLiteral("Yes") : QLatin1String(no));
}

// A label line, then the value on its own indented line; or the label with
// the text for an empty value.
void labelledValue(QStringList &lines, const char *label, const QString &value, const char *whenEmpty = nullptr)
{
    if (value.isEmpty()) {
        if (whenEmpty)
            lines << QLatin1String(label) + QLatin1String(whenEmpty);
        return;
    }
    lines << QLatin1String(label) << QStringLiteral("   ") + value;
}

QString photoCompression(const ProgramValues &v)
{
    // Used in both the FTP section and the compression section, so this ratio line appears twice
    // in the report.
    return v.mirrors.CompressJPEG
               ? QStringLiteral("Photo Compression Ratio      : ") + QString::number(v.mirrors.CompressionRatio)
               : QStringLiteral("Photo Compression Ratio      : No remote compression");
}

} // namespace

QString ReportAlbumAddress(const UploadValues &v, const GenerateSettings &album, const ReportPageValues &page)
{
    // Example: the short name "trip" gives "trip_frame.htm" with frames and "trip.htm" without
    // them.
    const QString startPage = page.ShortAlbumName
                              + (album.frames() ? QStringLiteral("_frame.htm") : QStringLiteral(".htm"));
    // Unlike AlbumAddress, no scheme is added here. JoinRemotePath drops a trailing "/" of the web
    // address, and AlbumWebPath turns every "\" in the folder parts into "/".
    return JoinRemotePath(
        v.WebAddress, AlbumWebPath(startPage, JoinRemoteDir(v.HTTPHomeDirectory, page.UploadDirectory), album.Naming));
}

QStringList SettingsReport(const ProgramValues &v, const GenerateSettings &a, const ReportPageValues &page)
{
    // A catalog name of "0" counts as no album, the same as an empty one.
    const bool noAlbum = v.files.CatalogName.isEmpty() || v.files.CatalogName == QLatin1String("0");
    QStringList l;
    l << QStringLiteral("------------------------OVERVIEW-------------------------")
      << QStringLiteral("Version                      : ") + v.files.ProgramTitle
      << QStringLiteral("Executable Location          : ") + v.files.ProgramFolder
      << QStringLiteral("Photo Album Name             : ")
             + (noAlbum ? QStringLiteral("No Photo Album Defined") : v.files.CatalogName)
      << QStringLiteral(" ");

    l << QStringLiteral("---------------------ALBUM SETTINGS----------------------")
      << QStringLiteral("Album Template               : ") + a.PhotoAlbumText
      << QStringLiteral("Album Title                  : ") + a.AlbumTitle
      << QStringLiteral("Number Thumbnails Per Row    : ") + a.ThumbsPerRow
      << QStringLiteral("Number Rows Per Page         : ") + a.RowsPerPage
      << yesNo("Uses HTML Frames             : ", a.frames()) << yesNo("Display Thumbnail Label      : ", a.Labels)
      << yesNo("Display a Thumbnail Border   : ", a.Border) << yesNo("Display Page Numbers         : ", a.Pages)
      << yesNo("Index Page Navigation Buttons: ", a.DisplayNavButtons)
      << yesNo("Display Titles for Photos    : ", a.PhotoTitle, "No ")
      << yesNo("Display Photo Descriptions   : ", a.PhotoDesc, "No ")
      << yesNo("Center Photo Album           : ", a.CenterAlbum, "No ")
      << yesNo("Display Border Around Photo  : ", a.PhotoBorder, "No ")
      << yesNo("Photo Navigation Buttons     : ", a.DisplayListbox)
      << (a.SlideShow ? QStringLiteral("Slide Show                   : Every ") + a.Refresh + QStringLiteral(" Seconds")
                      : QStringLiteral("Slide Show                   : None selected"));
    labelledValue(l, "Index Page Custom Link 1     : ", a.Link);
    labelledValue(l, "Index Page Custom Link 2     : ", a.Link2);
    l << QStringLiteral(" ");

    // The profile name is listed here and again under FTP INFO.
    l << QStringLiteral("--------------------------HTTP INFO----------------------")
      << QStringLiteral("FTP Profile                  : ") + v.files.ProfileName << QStringLiteral(" ")
      << QStringLiteral("Photo Album Address          : ")
      << QStringLiteral("    ") + ReportAlbumAddress(v.upload, a, page) << QStringLiteral(" ")
      << QStringLiteral("HTTP - HTTP Directory          : ") + v.upload.WebAddress
      << QStringLiteral("HTTP - Home Directory          : ") + v.upload.HTTPHomeDirectory << QStringLiteral(" ")
      << QStringLiteral(" ");

    l << QStringLiteral("-------------------------FTP INFO------------------------")
      << QStringLiteral("FTP Profile                  : ") + v.files.ProfileName
      << QStringLiteral("FTP Server Address           : ") + v.upload.FTPHost
      << QStringLiteral("FTP - Home Directory         : ") + v.upload.FTPHomeDirectory << QStringLiteral(" ")
      << yesNo("Overwrite files on web server: ", page.OverwritePhotos) << photoCompression(v)
      << yesNo("Convert files to lowercase   : ", a.Naming.lowercase);
    labelledValue(l, "Index Page Tiled Wallpaper   : ", page.IndexPageBgFileName, "No Wallpaper");
    labelledValue(l, "Photo Page Tiled Wallpaper   : ", page.PhotoTileBgFileName, "No Wallpaper");
    l << QStringLiteral(" ");

    // The thumbnail and conversion ratios come from the per-machine values; the photo ratio comes
    // from the mirror settings.
    l << QStringLiteral("-------------------COMPRESSION SETTINGS------------------")
      << QStringLiteral("100 % = best quality and least compression")
      << QStringLiteral("Thumbnail Compression Ratio  : ") + QString::number(v.machine.Compression1)
      << QStringLiteral("Conversion Compression Ratio : ") + QString::number(v.machine.Compression2)
      << photoCompression(v) << QStringLiteral("  ")
      << QStringLiteral("----------------------------------------------------------")
      << QStringLiteral("If you are having problems with your Photo Album please ")
      << QStringLiteral("copy this text along with your email. ");
    // The lines are returned separately and are not joined here.
    return l;
}

} // namespace publish
