// Reaching a file on a prefix's drives as the deep scan reaches it: from the drive's folder one
// component at a time, through a link only where the scan follows one. No Wine is needed: the
// drive is a folder, the home folder another.
#include "cleaner/scan/drivewalk.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace scan;
using testsupport::readBytes;
using testsupport::writeBytes;

namespace {

using Outcome = DriveWalk::Step::Outcome;

class Walk : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char *folder : {"drive_c/Data/Deeper", "drive_c/users/me", "home/me/Desktop", "outside"})
            ASSERT_TRUE(QDir(dir.path()).mkpath(folder));
        ASSERT_TRUE(writeBytes(driveC() + "/Data/Deeper/Gone Tool.lnk", "shortcut"));
        ASSERT_TRUE(writeBytes(path("outside/Gone Tool.lnk"), "outside's own"));
        link(path("home/me/Desktop"), driveC() + "/users/me/Desktop"); // the desktop's own folder
        link(path("home/me"), driveC() + "/users/me/Documents");       // the home folder itself
        link(driveC() + "/Data", driveC() + "/Alias");                 // a link that stays on the drive
    }

    QString path(const QString &name) const { return dir.path() + "/" + name; }
    QString driveC() const { return path("drive_c"); }
    static void link(const QString &target, const QString &name)
    {
        ASSERT_TRUE(QFile::link(target, name)) << name.toStdString();
    }
    DriveWalk walk() const { return DriveWalk({driveC()}, {path("home/me")}); }

    QTemporaryDir dir;
};

struct Case
{
    const char *path; // below drive_c
    Outcome outcome;
    const char *folder; // where it led, below the temporary folder; or part of why
    const char *name;
};

} // namespace

TEST_F(Walk, FollowsOnlyTheLinksTheScanFollows)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath("drive_c/Games/old/drive_c"));
    ASSERT_TRUE(writeBytes(driveC() + "/Games/old/system.reg", "WINE REGISTRY Version 2\n"));
    link("/proc/self", driveC() + "/proc");

    const Case cases[] = {
        {"Data/Deeper/Gone Tool.lnk", Outcome::Reached, "drive_c/Data/Deeper", "Gone Tool.lnk"},
        {"DATA/deeper/gone tool.LNK", Outcome::Reached, "drive_c/Data/Deeper", "Gone Tool.lnk"}, // as Windows looks
        {"Alias/Deeper/Gone Tool.lnk", Outcome::Reached, "drive_c/Data/Deeper", "Gone Tool.lnk"},
        {"users/me/Desktop/x.lnk", Outcome::Reached, "home/me/Desktop", "x.lnk"},
        {"users/me/Documents/x.lnk", Outcome::Refused, "outside the drives or to a home folder", ""},
        {"Games/old/drive_c/x.lnk", Outcome::Refused, "it is a Wine prefix", ""},
        {"proc/x.lnk", Outcome::Refused, "outside the drives", ""},
        {"Nowhere/x.lnk", Outcome::Missing, "", ""},
    };
    const DriveWalk drives = walk();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        const DriveWalk::Step step = drives.parentOf(driveC() + "/" + c.path, false);
        ASSERT_EQ(step.outcome, c.outcome) << step.why.toStdString();
        if (c.outcome == Outcome::Reached) {
            EXPECT_EQ(step.folder.realPath(), QFileInfo(path(c.folder)).canonicalFilePath());
            EXPECT_EQ(step.name, c.name);
        } else {
            EXPECT_TRUE(step.why.contains(c.folder)) << step.why.toStdString();
            EXPECT_FALSE(step.folder.isOpen());
        }
    }
}

// The deep scan listed C:\Data\Deeper\Gone Tool.lnk; then the folder was moved away and a link to
// a folder outside the prefix, holding a file of that name, put in its place. The walk does not
// go there, however it is named, and makes nothing on the way.
TEST_F(Walk, ALinkPutInPlaceOfAFolderAfterTheScanLeadsNowhere)
{
    const DriveWalk drives = walk(); // as at the scan
    ASSERT_TRUE(QDir().rename(driveC() + "/Data", path("moved")));
    link(path("outside"), driveC() + "/Data");
    ASSERT_TRUE(QDir(path("outside")).mkpath("Deeper"));
    ASSERT_TRUE(writeBytes(path("outside/Deeper/Gone Tool.lnk"), "outside's own"));

    for (const bool make : {false, true}) {
        const DriveWalk::Step step = drives.parentOf(driveC() + "/Data/Deeper/Gone Tool.lnk", make);
        EXPECT_EQ(step.outcome, Outcome::Refused) << step.why.toStdString();
        EXPECT_TRUE(step.why.contains(QFileInfo(path("outside")).canonicalFilePath())) << step.why.toStdString();
        const DriveWalk::Step missing = drives.parentOf(driveC() + "/Data/New/x.lnk", make);
        EXPECT_EQ(missing.outcome, Outcome::Refused);
    }
    EXPECT_FALSE(QFileInfo::exists(path("outside/New")));
    EXPECT_EQ(readBytes(path("outside/Deeper/Gone Tool.lnk")), "outside's own");
}

TEST_F(Walk, MakesMissingFoldersOnlyBeneathFoldersItReached)
{
    const DriveWalk drives = walk();
    const DriveWalk::Step step = drives.parentOf(driveC() + "/users/me/Desktop/New Folder/Inner/x.lnk", true);
    ASSERT_EQ(step.outcome, Outcome::Reached) << step.why.toStdString();
    EXPECT_TRUE(QFileInfo(path("home/me/Desktop/New Folder/Inner")).isDir());
    ASSERT_TRUE(step.folder.createFile(step.name, "restored", nullptr));
    EXPECT_EQ(readBytes(path("home/me/Desktop/New Folder/Inner/x.lnk")), "restored");

    ASSERT_TRUE(writeBytes(driveC() + "/File", "a file"));
    const DriveWalk::Step blocked = drives.parentOf(driveC() + "/File/x.lnk", true);
    EXPECT_EQ(blocked.outcome, Outcome::Failed);
    EXPECT_TRUE(blocked.why.contains("in the way")) << blocked.why.toStdString();
    EXPECT_EQ(drives.parentOf(path("outside/x.lnk"), true).outcome, Outcome::Refused) << "on no drive";
    EXPECT_FALSE(QFileInfo::exists(path("home/me/x.lnk")));
}
