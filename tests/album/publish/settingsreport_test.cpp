/*
 * Builds a program profile and album settings with every option on, runs SettingsReport on them,
 * and compares the report's lines with an expected text file kept under the test sources. A second
 * test does the same with every option off and a catalog name of "0". Lines are joined with '\n'
 * on both sides before comparing. The full case also checks each report line for the marker word
 * that both configured passwords carry, so neither password may appear in the report.
 */
#include "album/document/programvalues.h"
#include "album/generate/generatesettings.h"
#include "album/publish/settingsreport.h"

#include <QFile>

#include <gtest/gtest.h>

using document::ProgramValues;
using generate::GenerateSettings;

namespace {

// Reads an expected report as UTF-8 and splits it at each '\n'. A file that cannot be opened
// yields the single line "<missing>", so the comparison fails showing that marker instead of
// passing against an empty report.
QStringList expectedLines(const char *name)
{
    QFile f(QStringLiteral(TEST_SOURCE_DIR "/expected/") + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly))
        return {QStringLiteral("<missing>")};
    QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    // The expected files must end with a line end: the split leaves an empty string after it, and
    // a file without one would lose its real last line here.
    lines.removeLast(); // after the last line end
    return lines;
}

void expectReport(const QStringList &report, const char *expected)
{
    // Both sides are compared as one std::string, so a mismatch shows the whole report text at
    // once rather than a list index.
    EXPECT_EQ(report.join(QLatin1Char('\n')).toStdString(),
              expectedLines(expected).join(QLatin1Char('\n')).toStdString());
}

// The base profile shared by both tests. It sets the program folder, which the page tile paths
// below sit under, and both passwords, so each report is produced with the passwords present.
ProgramValues profile()
{
    ProgramValues v;
    v.files.ProgramFolder = QStringLiteral("/opt/pixoria/");
    v.upload.FTPPassword = QStringLiteral("hunter2-secret");
    v.upload.ProxyPassword = QStringLiteral("proxy-secret");
    return v;
}

TEST(SettingsReport, EverySettingOn)
{
    ProgramValues v = profile();
    v.files.CatalogName = QStringLiteral("Holiday.cat");
    v.files.ProfileName = QStringLiteral("seaside.prf");
    v.upload.WebAddress = QStringLiteral("www.seaside.example/");
    v.upload.HTTPHomeDirectory = QStringLiteral("~anna");
    v.upload.FTPHost = QStringLiteral("ftp.seaside.example");
    v.upload.FTPHomeDirectory = QStringLiteral("/public_html");
    v.mirrors.CompressJPEG = true;
    v.mirrors.CompressionRatio = 85;
    v.machine.Compression1 = 80;
    v.machine.Compression2 = 97;

    GenerateSettings a;
    a.PhotoAlbumText = QStringLiteral("<Basic Photo Album>");
    a.AlbumTitle = QStringLiteral("Summer by the Sea");
    a.ThumbsPerRow = QStringLiteral("4");
    a.RowsPerPage = QStringLiteral("3");
    a.MultipleFrames = 0;
    a.Labels = a.Border = a.Pages = a.DisplayNavButtons = true;
    a.PhotoTitle = a.PhotoDesc = a.CenterAlbum = a.PhotoBorder = a.DisplayListbox = true;
    a.SlideShow = true;
    a.Refresh = QStringLiteral("7");
    a.Link = QStringLiteral("http://www.links.example/");
    a.Link2 = QStringLiteral("http://www.more.example/");
    a.Naming = {true, true};

    // ReportPageValues is filled by position: two strings, a flag, then two tile paths. The plain
    // case below passes the flag false and both paths empty.
    const publish::ReportPageValues page{QStringLiteral("Summer Sea"), QStringLiteral("Sea Album"), true,
                                         QStringLiteral("/opt/pixoria/tiles/sand.gif"),
                                         QStringLiteral("/opt/pixoria/tiles/waves.gif")};
    const QStringList report = publish::SettingsReport(v, a, page);
    expectReport(report, "report_full.txt");
    // Each line is checked on its own, so a failure message names the exact line that carried a
    // password.
    for (const QString &line : report)
        EXPECT_FALSE(line.contains(QLatin1String("secret"))) << line.toStdString();
}

TEST(SettingsReport, EverySettingOffAndNoAlbum)
{
    ProgramValues v = profile();
    // A catalog name of "0", a web address with a scheme and a home folder of "/" are edge
    // spellings whose rendering only report_plain.txt pins down.
    v.files.CatalogName = QStringLiteral("0");
    v.upload.WebAddress = QStringLiteral("http://www.plain.example");
    v.upload.FTPHost = QStringLiteral("ftp.plain.example");
    v.upload.FTPHomeDirectory = QStringLiteral("/");
    v.mirrors.CompressJPEG = false;

    GenerateSettings a;
    a.PhotoAlbumText = QStringLiteral("<Basic Photo Album>");
    a.AlbumTitle = QStringLiteral("My Photo Album");
    a.ThumbsPerRow = QStringLiteral("5");
    a.RowsPerPage = QStringLiteral("2");
    a.MultipleFrames = 1;
    a.Labels = a.Border = a.Pages = a.DisplayNavButtons = false;
    a.PhotoTitle = a.PhotoDesc = a.CenterAlbum = a.PhotoBorder = a.DisplayListbox = false;
    a.SlideShow = false;

    // The empty braces leave both tile paths as empty QStrings.
    const publish::ReportPageValues page{QStringLiteral("MyAlbum"), QStringLiteral("MyAlbum"), false, {}, {}};
    expectReport(publish::SettingsReport(v, a, page), "report_plain.txt");
}

} // namespace
