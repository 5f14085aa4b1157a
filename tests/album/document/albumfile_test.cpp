/*
 * Exercises the album file's save and open path. A fixture builds photo records and settings
 * controls in a temporary folder, WriteAlbumFile saves them with the album part, and ReadAlbumPart
 * and ReadConfigFile read them back so each value can be compared. Further tests check that a
 * rewrite drops the continuation keys of longer old values, that a write that throws leaves the
 * file byte for byte as it was, and that a hand-written file in an older layout still opens, with
 * either line ending. They also check which files AlbumFileUnreadable refuses, how catalog file
 * names are formed and checked, and how templates are listed and laid out in a grid.
 */
#include "album/document/albumfile.h"
#include "album/document/catalognames.h"
#include "album/document/configfile.h"
#include "album/document/inisettingsfile.h"
#include "album/document/photolist.h"
#include "album/document/templates.h"
#include "memorycontrols.h"
#include "platform/ini/inifile.h"
#include "tests/platform/ini/fixtures.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace document;
using namespace ini;
using testsupport::readBytes;
using testsupport::writeBytes;

namespace {

// Each test gets a fresh temporary folder. folder always ends in a slash so file names can be
// appended directly, and path is the one album file that every test writes and reads.
class AlbumFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without a usable temporary folder, every later write would fail, so the test stops here.
        ASSERT_TRUE(dir.isValid());
        folder = dir.path() + QLatin1Char('/');
        // The settings reader later gets this same program folder, so both sides build their
        // default folders from it.
        values.files.ProgramFolder = folder;
        values.mirrors.OutputFolder = folder + QStringLiteral("Projects/");
        // The sizes the settings writer stores as whole numbers.
        controls.texts[QStringLiteral("edTitleFontSize")] = QStringLiteral("18");
        controls.texts[QStringLiteral("edThumbFontSize")] = QStringLiteral("8");
        controls.texts[QStringLiteral("edLabelHeight")] = QStringLiteral("15");
        // Seven more whole-number controls get a small valid text. An empty one would make the
        // writer throw, as the test that stops the write shows with edThumbFontSize.
        for (const char *edit : {"edThumbWidth", "edThumbHeight", "edSpacingRows", "edSpacingCols", "edThumbsPerRow",
                                 "edRowsPerPage", "edCompression"})
            controls.texts[QLatin1String(edit)] = QStringLiteral("4");
        path = folder + QStringLiteral("trip.CAT");
    }

    // Writes a small file so that the photo exists on disk, because reading counts photos whose
    // file is missing. It then appends a record made from the full path under the bare name and
    // returns the stored record, so the test can set its fields before saving.
    FileStorage &addPhoto(const QString &name)
    {
        const QString photoPath = folder + name;
        EXPECT_TRUE(writeBytes(photoPath, "photo"));
        photos.append(name, PhotoList::makeRecord(photoPath));
        return *photos.record(photos.count() - 1);
    }

    // Opens the file as it now stands and passes two fallback folders. The hand-written file test
    // shows the second one returned as OutputFolder when the file has no output folder key.
    OpenedAlbum read() const
    {
        const IniFile ini(path);
        return ReadAlbumPart(ini, QStringLiteral("/default/photos"), QStringLiteral("/default/out"));
    }

    QTemporaryDir dir;
    QString folder;
    QString path;
    // Only the mirrors part is passed to WriteAlbumFile. The files part holds the program folder
    // that readers need.
    ProgramValues values;
    MemoryControls controls;
    PhotoList photos;
};

// Round trip of every kind of value: non-ASCII file names, captions and titles, rotation, audio,
// and a four-line description with an empty line and a line longer than one file line. It also
// covers the album's folders and background images, and settings controls that include album-only
// keys.
TEST_F(AlbumFile, SaveThenOpenGivesEveryValueBack)
{
    // Each of the 120 'é' characters takes two UTF-8 bytes, giving 240, and " <i>end</i>" adds 11,
    // so longLine is 251 bytes. Doubled to 502 bytes, longer cannot fit on one line and must go on
    // in continuation keys.
    const QString longLine = QString(120, QChar(u'é')) + QStringLiteral(" <i>end</i>"); // 251 bytes
    const QString longer = longLine + longLine;                                         // cut at 255 by older readers
    FileStorage &one = addPhoto(QStringLiteral("Ærøskøbing 1.jpg"));
    one.Caption = QStringLiteral("Hafen – 港");
    one.WebTitle = QStringLiteral("Morning");
    one.AudioFile = folder + QStringLiteral("waves.mp3");
    one.Rotation = 1;
    one.Description = {QStringLiteral("First"), QString(), QStringLiteral("<b>Third</b>"), longer};
    FileStorage &two = addPhoto(QStringLiteral("two.jpg"));
    two.Rotation = 3;
    FileStorage &three = addPhoto(QStringLiteral("three.png"));
    three.WebTitle = QStringLiteral("Only a title");

    AlbumPart album;
    album.SourceDirectory = folder;
    album.AlbumTitle = QStringLiteral("Sommer på Fanø");
    album.AlbumIndex = 2;
    album.AlbumFilename = QStringLiteral("Beach");
    album.PhotoTileBgFileName = folder + QStringLiteral("tile photo.gif");
    album.IndexPageBgFileName = folder + QStringLiteral("tile index.jpg");
    controls.texts[QStringLiteral("edUploadDirectory")] = QStringLiteral("trips/2026");
    controls.texts[QStringLiteral("edShortAlbumName")] = QStringLiteral("fano");
    controls.checks[QStringLiteral("cbCDROM")] = true;
    controls.items[QStringLiteral("rgWatermark")] = 1;
    controls.texts[QStringLiteral("edWatermarkText")] = QStringLiteral("© me");
    controls.texts[QStringLiteral("edThumbWidth")] = QStringLiteral("120");
    // This output folder is the one the album read and the settings read must both give back.
    values.mirrors.OutputFolder = folder + QStringLiteral("web/");
    WriteAlbumFile(path, photos, album, controls, values.mirrors);

    // No line passes the limit older readers keep to.
    for (const QByteArray &line : readBytes(path).split('\n'))
        EXPECT_LE(line.trimmed().size(), 255) << line.constData();
    // An older reader sees the long line cut where it always was.
    EXPECT_EQ(IniFile(path).ReadString(QStringLiteral("Files"), QStringLiteral("Descr_1_Line_4"), {}).toUtf8().size()
                  + QByteArrayLiteral("Descr_1_Line_4=").size(),
              255);

    // The version is the one the writer stamps. missingPhotos is 0 because addPhoto created every
    // photo file.
    const OpenedAlbum opened = read();
    EXPECT_EQ(opened.Version, QStringLiteral("3.03"));
    EXPECT_EQ(opened.missingPhotos, 0);
    EXPECT_EQ(opened.OutputFolder, folder + QStringLiteral("web/"));
    EXPECT_EQ(opened.album.SourceDirectory, album.SourceDirectory);
    EXPECT_EQ(opened.album.AlbumTitle, album.AlbumTitle);
    EXPECT_EQ(opened.album.AlbumIndex, 2);
    EXPECT_EQ(opened.album.AlbumFilename, QStringLiteral("Beach"));
    EXPECT_EQ(opened.album.PhotoTileBgFileName, album.PhotoTileBgFileName);
    EXPECT_EQ(opened.album.IndexPageBgFileName, album.IndexPageBgFileName);
    ASSERT_EQ(opened.photos.size(), 3u);
    const FileStorage &r1 = *opened.photos[0];
    EXPECT_EQ(r1.SourcePath, one.SourcePath);
    // A record that has been read has the source path as its working path too.
    EXPECT_EQ(r1.WorkingPath, one.SourcePath);
    EXPECT_EQ(r1.Caption, one.Caption);
    EXPECT_EQ(r1.WebTitle, one.WebTitle);
    EXPECT_EQ(r1.AudioFile, one.AudioFile);
    EXPECT_EQ(r1.Rotation, 1);
    // An empty line comes back as a line holding one blank.
    EXPECT_EQ(r1.Description,
              (QStringList{QStringLiteral("First"), QStringLiteral(" "), QStringLiteral("<b>Third</b>"), longer}));
    // The second and third photos set only some fields, and their unset fields come back empty.
    EXPECT_EQ(opened.photos[1]->Rotation, 3);
    EXPECT_TRUE(opened.photos[1]->Caption.isEmpty());
    EXPECT_TRUE(opened.photos[1]->Description.isEmpty());
    EXPECT_EQ(opened.photos[2]->WebTitle, QStringLiteral("Only a title"));
    // The second photo has no caption, and no Caption_2 key is written at all, so an empty value
    // takes no line in the file.
    EXPECT_FALSE(IniFile(path).ValueExists(QStringLiteral("Files"), QStringLiteral("Caption_2")));

    // The settings part and the album-only keys come back through the settings reader.
    MemoryControls back;
    // With full set to true, reading the album file as a settings file gives back the controls the
    // album write saved, including album-only ones such as the upload folder and the short album
    // name.
    ProgramValues backValues;
    backValues.files.ProgramFolder = folder;
    ReadConfigFile(path, true, back, backValues.files, backValues.mirrors);
    EXPECT_EQ(back.texts[QStringLiteral("edUploadDirectory")], QStringLiteral("trips/2026"));
    EXPECT_EQ(back.texts[QStringLiteral("edShortAlbumName")], QStringLiteral("fano"));
    EXPECT_TRUE(back.checks[QStringLiteral("cbCDROM")]);
    EXPECT_EQ(back.items[QStringLiteral("rgWatermark")], 1);
    EXPECT_EQ(back.texts[QStringLiteral("edWatermarkText")], QStringLiteral("© me"));
    EXPECT_EQ(back.texts[QStringLiteral("edThumbWidth")], QStringLiteral("120"));
    EXPECT_EQ(backValues.mirrors.OutputFolder, folder + QStringLiteral("web/"));

    // A shorter list leaves nothing of the longer one behind.
    photos.removeAt(2);
    // Index 2 is removed first so that index 0 still names the first photo. Only two.jpg, with
    // rotation 3, remains.
    photos.removeAt(0);
    WriteAlbumFile(path, photos, album, controls, values.mirrors);
    const QStringList keys = IniFile(path).ReadSection(QStringLiteral("Files"));
    // The one remaining photo writes only its file and its rotation. Source_File_2 follows as the
    // entry after the last photo.
    EXPECT_EQ(keys, (QStringList{QStringLiteral("Source_File_1"), QStringLiteral("Rotation_1"),
                                 QStringLiteral("Source_File_2")}));
    // The reader stops after the one photo, so no stale record from the three-photo file comes
    // back.
    EXPECT_EQ(read().photos.size(), 1u);
    // The sections of a new file stand in the album file's order.
    EXPECT_EQ(IniFile(path).ReadSections(),
              (QStringList{QStringLiteral("Directories"), QStringLiteral("Files"), QStringLiteral("Preferences"),
                           QStringLiteral("FTP"), QStringLiteral("Generate Options"), QStringLiteral("Appearance"),
                           QStringLiteral("FTP Appearance"), QStringLiteral("Size"), QStringLiteral("Program")}));
}

// A value too long for one line goes on in keys of its own ("_More_1", "_More_2", ...). Saving a
// shorter value over the same file leaves none of the longer one's continuations behind, in
// [Files] and in the other sections alike, so nothing of it is joined to the new value.
TEST_F(AlbumFile, ShorterValuesSavedOverTheFileLeaveNoContinuations)
{
    // 600 characters need a first key plus _More_1 and _More_2, while 300 need only _More_1. So
    // after the second save, a _More_2 key would be a leftover of the first value.
    const QString threeLines = QString(600, QLatin1Char('x'));
    const QString twoLines = QString(300, QLatin1Char('y'));
    FileStorage &photo = addPhoto(QStringLiteral("one.jpg"));
    photo.Description = {threeLines};
    AlbumPart album;
    album.AlbumTitle = threeLines;
    // The background image shows that sections other than [Files] are cleaned as well. Its second
    // value fits on one line, so even its _More_1 key must go.
    album.PhotoTileBgFileName = threeLines;
    WriteAlbumFile(path, photos, album, controls, values.mirrors);
    ASSERT_TRUE(IniFile(path).ValueExists(QStringLiteral("Files"), QStringLiteral("Descr_1_Line_1_More_2")));
    ASSERT_TRUE(IniFile(path).ValueExists(QStringLiteral("Preferences"), QStringLiteral("Album Title_More_2")));

    // Adding a second line makes the list grow while its first line shrinks, so the cleanup cannot
    // simply follow the line count.
    photo.Description = {twoLines, QStringLiteral("short")};
    album.AlbumTitle = twoLines;
    album.PhotoTileBgFileName = QStringLiteral("short.gif");
    WriteAlbumFile(path, photos, album, controls, values.mirrors);

    const IniFile ini(path);
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("Files"), QStringLiteral("Descr_1_Line_1_More_2")));
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("Preferences"), QStringLiteral("Album Title_More_2")));
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("Preferences"), QStringLiteral("Background Image_More_1")));
    // Reading back proves that no leftover piece was joined to the shorter values.
    const OpenedAlbum opened = read();
    ASSERT_EQ(opened.photos.size(), 1u);
    EXPECT_EQ(opened.photos[0]->Description, (QStringList{twoLines, QStringLiteral("short")}));
    EXPECT_EQ(opened.album.AlbumTitle, twoLines);
    EXPECT_EQ(opened.album.PhotoTileBgFileName, QStringLiteral("short.gif"));
}

// The first save succeeds. The second adds a photo and empties edThumbFontSize, which the writer
// cannot store as a whole number, so that save throws.
TEST_F(AlbumFile, SettingThatStopsTheWriteLeavesTheFileAsItWas)
{
    addPhoto(QStringLiteral("one.jpg"));
    WriteAlbumFile(path, photos, AlbumPart(), controls, values.mirrors);
    const QByteArray before = readBytes(path);
    addPhoto(QStringLiteral("two.jpg"));
    controls.texts[QStringLiteral("edThumbFontSize")] = QString(); // not a whole number
    EXPECT_THROW(WriteAlbumFile(path, photos, AlbumPart(), controls, values.mirrors), std::exception);
    // Byte equality shows that nothing of the failed save reached the file, not even the new
    // photo's entry in [Files].
    EXPECT_EQ(readBytes(path), before);
}

// An album file written by hand in the older program's layout.
TEST_F(AlbumFile, HandWrittenFileOfAPriorVersion)
{
    // Only harbour.jpg is created. The fixture's other photo, gone.jpg, stays absent, so
    // missingPhotos counts it.
    ASSERT_TRUE(writeBytes(folder + QStringLiteral("harbour.jpg"), "jpeg"));
    // The fixture holds @PHOTOS@ where the photo folder belongs. Replacing it with the temporary
    // folder makes its paths name the files created here.
    QByteArray text = readBytes(fixture("summer-2.75.CAT"));
    ASSERT_FALSE(text.isEmpty());
    text.replace("@PHOTOS@", dir.path().toUtf8());
    ASSERT_TRUE(writeBytes(path, text));

    // An empty reason means the file is accepted as an album.
    EXPECT_TRUE(AlbumFileUnreadable(path).isEmpty());
    const OpenedAlbum opened = read();
    EXPECT_EQ(opened.Version, QStringLiteral("2.75"));
    // 2.75 counts both as a prior catalog version and as a known one, so the prior-version message
    // applies to it.
    EXPECT_TRUE(PriorCatalogVersion(opened.Version));
    EXPECT_TRUE(KnownCatalogVersion(opened.Version));
    EXPECT_EQ(PriorVersionMessage(opened.Version),
              QStringLiteral("You are loading a photo album from a prior version.\r\nSome features in version 2.75 "
                             "are not transferable to this newer version.\r\nThis mainly includes the various "
                             "generated album directories.\r\nBe assured your photos, descriptions and most options "
                             "will be transferred."));
    ASSERT_EQ(opened.photos.size(), 2u); // the empty third entry ends the list
    EXPECT_EQ(opened.missingPhotos, 1);
    EXPECT_TRUE(MissingPhotosMessage(1).endsWith(QStringLiteral("Files missing : 1")));
    EXPECT_EQ(opened.photos[0]->Caption, QStringLiteral("The harbour"));
    EXPECT_EQ(opened.photos[0]->Rotation, 2);
    EXPECT_EQ(opened.photos[0]->Description,
              (QStringList{QStringLiteral("First line"), QStringLiteral(" "), QStringLiteral("<b>Third</b> line")}));
    EXPECT_EQ(opened.photos[1]->SourcePath, dir.path() + QStringLiteral("/gone.jpg"));
    EXPECT_EQ(opened.album.AlbumTitle, QStringLiteral("Summer 1999"));
    EXPECT_EQ(opened.album.AlbumIndex, 7);
    EXPECT_TRUE(opened.album.PhotoTileBgFileName.isEmpty());
    EXPECT_EQ(opened.OutputFolder, QStringLiteral("/default/out/")); // missing key: the current folder

    // The same file with a lone CR ending each line reads the same.
    QByteArray crOnly = text;
    crOnly.replace("\r\n", "\r");
    ASSERT_TRUE(writeBytes(path, crOnly));
    // Both the acceptance check and the reader must split lines on a lone CR.
    EXPECT_TRUE(AlbumFileUnreadable(path).isEmpty());
    EXPECT_EQ(read().photos.size(), 2u);
    EXPECT_EQ(read().album.AlbumTitle, QStringLiteral("Summer 1999"));
}

// Each case pairs a file name with the exact reason AlbumFileUnreadable must give for it.
TEST_F(AlbumFile, FilesThatCannotBeOpenedAsAlbums)
{
    const QString garbage = folder + QStringLiteral("garbage.CAT");
    // Sixteen bytes of binary data are passed with their length, so the zero bytes inside are kept
    // and the file is not cut short.
    ASSERT_TRUE(writeBytes(garbage, QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)));
    // An empty file is refused with the same reason as binary data.
    ASSERT_TRUE(writeBytes(folder + QStringLiteral("empty.CAT"), QByteArray()));
    // A folder named like an album file gets a reason of its own.
    QDir().mkdir(folder + QStringLiteral("folder.CAT"));
    const struct
    {
        const char *name;
        const char *reason;
    } cases[] = {
        {"missing.CAT", "the file does not exist"},
        {"folder.CAT", "it is a folder"},
        {"garbage.CAT", "it is not a photo album file"},
        {"empty.CAT", "it is not a photo album file"},
    };
    // The case name is streamed so that a failure says which file it was.
    for (const auto &c : cases)
        EXPECT_EQ(AlbumFileUnreadable(folder + QLatin1String(c.name)), QLatin1String(c.reason)) << c.name;
}

TEST(CatalogNames, ExtensionAndNewAlbumChecks)
{
    EXPECT_EQ(WithCatalogExtension(QStringLiteral("/a/trip")), QStringLiteral("/a/trip.CAT"));
    // WithCatalogExtension accepts .cat in any case and keeps it. Any other extension gets .CAT
    // appended after it.
    EXPECT_EQ(WithCatalogExtension(QStringLiteral("/a/trip.cat")), QStringLiteral("/a/trip.cat"));
    EXPECT_EQ(WithCatalogExtension(QStringLiteral("/a/trip.txt")), QStringLiteral("/a/trip.txt.CAT"));
    // The month abbreviation follows the current locale, so the expected name builds it with
    // QLocale in the same way.
    EXPECT_EQ(DefaultCatalogFileName(QDate(2026, 12, 11)),
              QStringLiteral("Album_") + QLocale().toString(QDate(2026, 12, 11), QStringLiteral("MMM"))
                  + QStringLiteral("_11_2026.Cat"));

    QTemporaryDir dir;
    const QString folder = dir.path();
    // taken.CAT exists beforehand for the case that is refused because the name is taken.
    ASSERT_TRUE(writeBytes(folder + QStringLiteral("/taken.CAT"), "x"));
    const struct
    {
        const char *name;
        const char *path; // relative to the folder
        bool exists;
        bool refused;
    } cases[] = {
        {"trip", "trip.CAT", false, false},
        {"trip.cat", "trip.cat.CAT", false, false}, // the test for the extension keeps its case
        {"trip.CAT", "trip.CAT", false, false},
        {"taken", "taken.CAT", true, true},
        {"no such folder/trip", "no such folder/trip.CAT", false, true}, // the test file cannot be made
    };
    // For each case the check gives the full path and whether the file exists, and a non-empty
    // message means the name is refused. CheckNewCatalogName makes a test file to see if the name
    // can be created, and the last expectation checks that this file is gone afterwards.
    for (const auto &c : cases) {
        const NewCatalogCheck check = CheckNewCatalogName(QString::fromUtf8(c.name), folder);
        EXPECT_EQ(check.path, folder + QLatin1Char('/') + QString::fromUtf8(c.path)) << c.name;
        EXPECT_EQ(check.exists, c.exists) << c.name;
        EXPECT_EQ(!check.message.isEmpty(), c.refused) << c.name;
        EXPECT_FALSE(QFile::exists(check.path) && !c.exists) << "test file left behind: " << c.name;
    }
    // The refusal message names the full path and uses CRLF line breaks.
    EXPECT_EQ(CheckNewCatalogName(QStringLiteral("taken"), folder).message,
              QStringLiteral("Photo Album [") + folder
                  + QStringLiteral("/taken.CAT] already exists.\r\n\r\nPlease use a different name! "));
}

// ListTemplates keeps a name only when both a .bmp and a .CFG file of it are in ALBUMS, matched
// without regard to case. Orphan has no picture and readme.txt is neither kind, so Beach and night
// remain.
TEST(Templates, ListFilesAndGrid)
{
    QTemporaryDir dir;
    const QString program = dir.path() + QLatin1Char('/');
    QDir().mkdir(program + QStringLiteral("ALBUMS"));
    for (const char *file : {"Beach.bmp", "Beach.CFG", "Orphan.CFG", "night.BMP", "Night.cfg", "readme.txt"})
        ASSERT_TRUE(writeBytes(program + QStringLiteral("ALBUMS/") + QLatin1String(file), "x"));
    EXPECT_EQ(ListTemplates(program), (QStringList{QStringLiteral("Beach"), QStringLiteral("night")}));
    // Names are matched without regard to case.
    EXPECT_EQ(TemplateFile(program, QStringLiteral("night"), QStringLiteral(".bmp")),
              program + QStringLiteral("ALBUMS/night.BMP"));
    EXPECT_EQ(TemplateFile(program, QStringLiteral("night"), QStringLiteral(".CFG")),
              program + QStringLiteral("ALBUMS/Night.cfg"));
    // When no file matches, the name comes back as asked, with the extension as given.
    EXPECT_EQ(TemplateFile(program, QStringLiteral("Gone"), QStringLiteral(".CFG")),
              program + QStringLiteral("ALBUMS/Gone.CFG"));

    TemplateGridInput in{640, 480, 40, 40, 40, 40, 80, 80, 15, 15};
    // These inputs give a grid of 5 thumbnails per row and 4 rows per page, with no error.
    TemplateGrid grid = ComputeTemplateGrid(in);
    EXPECT_EQ(grid.ThumbsPerRow, 5);
    EXPECT_EQ(grid.RowsPerPage, 4);
    EXPECT_TRUE(grid.error.isEmpty());
    in.thumbWidth = 0;
    in.spacingCols = 0;
    // With thumbWidth and spacingCols both zero, the grid reports an error and 0 thumbnails per
    // row.
    grid = ComputeTemplateGrid(in);
    EXPECT_FALSE(grid.error.isEmpty());
    EXPECT_EQ(grid.ThumbsPerRow, 0);
}

} // namespace
