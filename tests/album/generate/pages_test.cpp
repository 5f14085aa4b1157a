/*
 * Builds a small album of five photos under six scenarios (basic or template, with or without
 * frames, with the default options or with every option the defaults leave off turned the other
 * way) and compares each written page with an expected copy under the source tree. It also checks
 * that every link names a file beside the pages and that tidy finds no errors. Setting
 * UPDATE_EXPECTED_PAGES rewrites the expected copies from the run instead of comparing them. The
 * GeneratePlan tests then check single runs: ten photos split over index pages, quick mode, a
 * template too small for one thumbnail, CD-ROM output and the start page.
 */
#include "albumfixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <ostream>

using namespace document;
using namespace generate;

namespace {

// One parameter of GeneratedPages; its name also names the expected folder and the test instance,
// so renaming a scenario means renaming its folder of expected pages.
struct Scenario
{
    const char *name;
    bool templateAlbum;
    bool frames;
    bool otherOptions = false; // every option the defaults leave off, the other way round
};

// googletest calls this to print the parameter in failure messages, so a failing case shows its
// scenario name rather than the struct's raw bytes.
void PrintTo(const Scenario &s, std::ostream *out)
{
    *out << s.name;
}

// The two option scenarios differ in frames as well as template, so the turned options meet both
// frame modes.
const Scenario Scenarios[] = {
    {"basic", false, false},         {"basic_frames", false, true},  {"template", true, false},
    {"template_frames", true, true}, {"options", false, true, true}, {"options_template", true, false, true},
};

// A picture file of our own in the program folder.
QString programPicture(AlbumFixture &album, const QString &name)
{
    // The file has to exist, because the settings only hold its path; a fixed colour and size keep
    // the output the same from run to run.
    const QString path = album.programFolder() + name;
    QImage picture(32, 32, QImage::Format_RGB32);
    picture.fill(Qt::cyan);
    picture.save(path, "PNG");
    return path;
}

// Where an option is read from both the settings and the program values' mirrors, both are set to
// the same path, as with StyleSheetPath and StyleSheetFile.
void turnOptions(AlbumFixture &album)
{
    GenerateSettings &s = album.settings;
    ProgramValues &v = album.values;
    s.GenerateMeta = false;
    s.AlbumTitleAlign = 1;
    s.FrameAlignment = 1;
    s.Labels = false;
    s.Backdrop = true;
    s.CenterAlbum = true;
    s.Pages = false;
    s.StyleSheet = 1;
    // The spaces in these file names, and the quotes and ampersand in the links below, give the
    // pages something to escape when they name them.
    s.StyleSheetPath = album.programFolder() + QStringLiteral("Album Style.css");
    QFile css(s.StyleSheetPath);
    css.open(QIODevice::WriteOnly);
    css.write("BODY { color: black }\n");
    v.mirrors.StyleSheetFile = s.StyleSheetPath;
    v.mirrors.PhotoTileBgFileName = programPicture(album, QStringLiteral("Tile.png"));
    v.mirrors.IndexPageBgFileName = programPicture(album, QStringLiteral("Index Back.png"));
    s.ButtonSelection = 1;
    v.mirrors.ButtonNextImage = programPicture(album, QStringLiteral("1Next.png"));
    v.mirrors.ButtonPrevImage = programPicture(album, QStringLiteral("1Prev.png"));
    v.mirrors.ButtonIndexImage = programPicture(album, QStringLiteral("1Index.png"));
    v.mirrors.ButtonHomeImage = programPicture(album, QStringLiteral("1Home.png"));
    s.HomeButton = true;
    s.HomeButtonURL = QStringLiteral("http://example.org/?a=1&b='x'");
    s.DescLink = QStringLiteral("My \"site\"");
    s.Link = QStringLiteral("http://example.org/");
    s.NewWindow1 = false;
    s.DescLink2 = QStringLiteral("Other");
    s.Link2 = QStringLiteral("http://example.net/");
    s.Photo = 0;
    s.DisplayListboxAt = 1;
    s.DisplayNavigationButtonsAt = 2;
    s.PhotoListboxPrefix = QStringLiteral("Photo");
    s.FadeIn = true;
    s.Protect = true;
    s.SlideShow = true;
    s.Refresh = QStringLiteral("7");
    s.PhotoTitle = false;
    s.StyleTheme = 11;
    album.settings.Naming.lowercase = true;
}

// Five photos on a 2 x 2 grid: two index pages, the second not full. Their
// names and texts carry what pages must escape.
void fillAlbum(AlbumFixture &album)
{
    // Two photos get sizes of their own (160 x 120, and a tall 64 x 96) so that the thumbnails
    // differ in shape; the description's middle line is left empty.
    FileStorage &sunset = album.addPhoto(QStringLiteral("IMG_0001.jpg"), 160, 120);
    sunset.Caption = QStringLiteral("Sunset");
    sunset.Description = {QStringLiteral("A <b>fine</b> evening"), QString(), QStringLiteral("Caf\u00e9 au lait")};
    album.addPhoto(QStringLiteral("beach #2.jpg")).Caption = QStringLiteral("Tom's \"big\" day");
    album.addPhoto(QStringLiteral("what?.jpg"), 64, 96);
    album.addPhoto(QStringLiteral("IMG_0004.jpg")).WebTitle = QStringLiteral("Harbour \u00e0 Nice");
    FileStorage &last = album.addPhoto(QStringLiteral("IMG_0005.jpg"));
    // The last photo is turned and has a sound; the sound file only needs to exist, and its four
    // bytes are not a playable recording.
    last.Rotation = 1;
    last.AudioFile = album.photosFolder() + QStringLiteral("song 5.wav");
    QFile sound(last.AudioFile);
    sound.open(QIODevice::WriteOnly);
    sound.write("RIFF");
}

QString expectedFolder(const Scenario &s)
{
    // TEST_SOURCE_DIR is fixed at build time, so the expected pages are read from, and written
    // into, the source tree rather than the build folder.
    return QStringLiteral(TEST_SOURCE_DIR "/expected/") + QLatin1String(s.name) + QLatin1Char('/');
}

class GeneratedPages : public ::testing::TestWithParam<Scenario>
{
protected:
    // googletest skips the test body when an assertion fails here, so no page comparison runs on a
    // failed generation.
    void SetUp() override
    {
        const Scenario &s = GetParam();
        fillAlbum(album);
        if (s.templateAlbum)
            album.useTemplate();
        if (s.otherOptions)
            turnOptions(album);
        // MultipleFrames is 0 for framed pages and 1 without frames, the reverse of the scenario's
        // flag.
        album.settings.MultipleFrames = s.frames ? 0 : 1;
        ASSERT_EQ(album.generate(), GenerateJob::Outcome::Finished)
            << album.logged.join(QLatin1Char('\n')).toStdString();
    }

    AlbumFixture album;
};

TEST_P(GeneratedPages, MatchExpectedPages)
{
    const QString folder = expectedFolder(GetParam());
    // In update mode every written page is copied over the expected one and the listing check is
    // skipped; since nothing is deleted, an expected page the run no longer writes stays behind
    // until it is removed by hand.
    const bool update = qEnvironmentVariableIsSet("UPDATE_EXPECTED_PAGES");
    if (update)
        QDir().mkpath(folder);
    const QStringList written = album.pages();
    if (!update) {
        // The expected folder must hold exactly the pages written, no more and no fewer, in name
        // order.
        EXPECT_EQ(written, QDir(folder).entryList(QDir::Files, QDir::Name));
    }
    for (const QString &page : written) {
        SCOPED_TRACE(page.toStdString());
        QFile expected(folder + page);
        if (update) {
            ASSERT_TRUE(expected.open(QIODevice::WriteOnly));
            expected.write(album.read(page));
            continue;
        }
        ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
        // Comparing as std::string makes a mismatch print both texts in full.
        EXPECT_EQ(album.read(page).toStdString(), expected.readAll().toStdString());
    }
}

// A link passes only if the exact name it holds is present in the output folder; a name that
// escaping changed, or one with a folder in it, fails.
TEST_P(GeneratedPages, EveryLinkNamesAFileWithExactlyThatName)
{
    const QStringList present = QDir(album.outputFolder()).entryList(QDir::Files);
    for (const QString &page : album.pages()) {
        for (const QString &link : LinkedFiles(album.read(page))) {
            SCOPED_TRACE((page + QStringLiteral(" -> ") + link).toStdString());
            EXPECT_FALSE(link.contains(QLatin1Char('/'))) << "pages name files beside them";
            EXPECT_TRUE(present.contains(link));
        }
    }
}

TEST_P(GeneratedPages, PagesParseWithoutErrors)
{
    // tidy is optional: without it on the path the test is skipped rather than failed.
    const QString tidy = QStandardPaths::findExecutable(QStringLiteral("tidy"));
    if (tidy.isEmpty())
        GTEST_SKIP() << "tidy is not installed";
    for (const QString &page : album.pages()) {
        QProcess run;
        run.start(tidy, {QStringLiteral("-e"), QStringLiteral("-q"), album.outputFolder() + page});
        ASSERT_TRUE(run.waitForFinished(30000));
        // 1: warnings only (the pages are HTML 4.01 with legacy tags); 2: errors.
        EXPECT_LT(run.exitCode(), 2) << page.toStdString() << "\n" << run.readAllStandardError().toStdString();
    }
}

// Each instance is named after its scenario, for example
// Albums/GeneratedPages.MatchExpectedPages/basic.
INSTANTIATE_TEST_SUITE_P(Albums, GeneratedPages, ::testing::ValuesIn(Scenarios),
                         [](const auto &info) { return std::string(info.param.name); });

// With 3 thumbnails per row and 2 rows a page holds 6 photos, so ten photos make a full first page
// of 6 and a second page of 4.
TEST(GeneratePlan, PagesOfTenPhotosAndTheirLists)
{
    AlbumFixture album;
    // The counts are set both in the mirrors and in the settings, and the two are kept in step.
    album.values.mirrors.RowsPerPage = 2;
    album.values.mirrors.ThumbsPerRow = 3;
    album.settings.RowsPerPage = QStringLiteral("2");
    album.settings.ThumbsPerRow = QStringLiteral("3");
    for (int i = 1; i <= 10; ++i)
        album.addPhoto(QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
    ASSERT_EQ(album.generate(), GenerateJob::Outcome::Finished);
    const QString out = album.outputFolder();
    EXPECT_EQ(album.values.generated.IndexPageList, QStringList({out + "myalbum.htm", out + "myalbum2.htm"}));
    EXPECT_EQ(album.values.generated.IndexPictureList,
              QStringList({out + "myalbum_thumb.jpg", out + "myalbum_thumb2.jpg"}));
    // No photo shows on two pages.
    const QByteArray first = album.read(QStringLiteral("myalbum.htm"));
    const QByteArray second = album.read(QStringLiteral("myalbum2.htm"));
    // Thumbnail cells are counted by their exact markup, so any change to that cell's HTML changes
    // these counts.
    EXPECT_EQ(first.count("<TD WIDTH=95 ALIGN='CENTER' ><A"), 6);
    EXPECT_EQ(second.count("<TD WIDTH=95 ALIGN='CENTER' ><A"), 4);
    EXPECT_TRUE(second.contains("Page 2 of 2"));
    EXPECT_EQ(album.statuses.last(), QStringLiteral("Finished generating photo album!"));
    EXPECT_TRUE(album.values.state.AlbumGenerated);
    EXPECT_FALSE(album.values.state.RenderNeeded);
}

// Seven photos in quick mode still give one index page only, and the album is not marked as
// generated, unlike a full run.
TEST(GeneratePlan, QuickModeWritesOnePageAndKeepsTheStepFlag)
{
    AlbumFixture album;
    for (int i = 1; i <= 7; ++i)
        album.addPhoto(QStringLiteral("p%1.jpg").arg(i));
    album.settings.SneakPeek = 1;
    album.settings.SlideShow = true;
    ASSERT_EQ(album.generate(), GenerateJob::Outcome::Finished);
    // The slide show of the test page stays on pages that were written.
    for (const QString &page : album.pages()) {
        for (const QString &link : LinkedFiles(album.read(page)))
            EXPECT_TRUE(QFileInfo::exists(album.outputFolder() + link))
                << page.toStdString() << " -> " << link.toStdString();
    }
    EXPECT_EQ(album.values.generated.IndexPageList.size(), 1);
    EXPECT_TRUE(album.read(QStringLiteral("myalbum.htm")).contains("Page 1 of 1"));
    EXPECT_FALSE(QFileInfo::exists(album.outputFolder() + QStringLiteral("myalbum2.htm")));
    EXPECT_EQ(album.statuses.last(), QStringLiteral("Generate Test Mode Photo Album"));
    EXPECT_FALSE(album.values.state.AlbumGenerated);
}

// With 300-pixel margins on the left and on the right no thumbnail fits, so the run fails before
// writing any page; the message text is compared exactly as the program words it.
TEST(GeneratePlan, TemplateTooSmallForOneThumbnailWritesNothing)
{
    AlbumFixture album;
    album.addPhoto(QStringLiteral("p.jpg"));
    album.useTemplate();
    album.settings.Left = QStringLiteral("300");
    album.settings.Right = QStringLiteral("300");
    EXPECT_EQ(album.generate(), GenerateJob::Outcome::Failed);
    ASSERT_FALSE(album.boxes.isEmpty());
    EXPECT_EQ(album.boxes.last(),
              QStringLiteral("An error was detecting - Album is not large enough to display thumbnails"));
    EXPECT_TRUE(album.pages().isEmpty());
}

TEST(GeneratePlan, TemplateThumbnailsAreFittedToThePicture)
{
    AlbumFixture album;
    album.addPhoto(QStringLiteral("p.jpg"));
    album.useTemplate();
    album.values.mirrors.RowsPerPage = 2;
    album.values.mirrors.ThumbsPerRow = 3;
    album.settings.RowsPerPage = QStringLiteral("2");
    album.settings.ThumbsPerRow = QStringLiteral("3");
    ASSERT_EQ(album.generate(), GenerateJob::Outcome::Finished);
    // The fitted sizes here work out to 390 / 3 = 130 wide and 290 / 2 = 145 high.
    EXPECT_EQ(album.values.mirrors.ThumbWidth, (500 - 80 - 30) / 3);
    EXPECT_EQ(album.values.mirrors.ThumbHeight, (400 - 80 - 30) / 2);
    EXPECT_TRUE(QFileInfo::exists(album.outputFolder() + QStringLiteral("myalbum_thumb.jpg")));
}

// With frames and CD-ROM output, AUTORUN.INF opens the frame page with CR LF line ends and a
// backslash path, and __INDEX.HTM is a byte-for-byte copy of that page.
TEST(GeneratePlan, CdromOutputNamesTheStartPage)
{
    AlbumFixture album;
    album.addPhoto(QStringLiteral("p.jpg"));
    album.settings.CDROM = true;
    album.settings.MultipleFrames = 0;
    ASSERT_EQ(album.generate(), GenerateJob::Outcome::Finished);
    EXPECT_EQ(album.read(QStringLiteral("AUTORUN.INF")),
              QByteArray("[autorun]\r\nopen=winopen /max \\myalbum_frame.htm\r\n"));
    EXPECT_EQ(album.read(QStringLiteral("__INDEX.HTM")), album.read(QStringLiteral("myalbum_frame.htm")));
    // No launcher in the program folder: none in the output, and no complaint.
    EXPECT_FALSE(QFileInfo::exists(album.outputFolder() + QStringLiteral("WINOPEN.EXE")));
    EXPECT_TRUE(album.logged.isEmpty());
}

// The start page's path is known before any generation, but the file only exists after a run has
// finished.
TEST(GeneratePlan, OpeningTheAlbumNeedsItsStartPage)
{
    AlbumFixture album;
    album.addPhoto(QStringLiteral("p.jpg"));
    const QString start = album.outputFolder() + QStringLiteral("myalbum.htm");
    EXPECT_EQ(album.generator->startPage(album.settings), start);
    EXPECT_FALSE(QFileInfo::exists(start));
    ASSERT_EQ(album.generate(), GenerateJob::Outcome::Finished);
    EXPECT_TRUE(QFileInfo(start).isFile());
    EXPECT_EQ(album.generator->albumLocation(album.settings),
              QStringLiteral("Photo Album URL : ") + album.outputFolder() + QStringLiteral("myalbum.htm"));
}

} // namespace
