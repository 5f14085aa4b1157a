/*
 * Tests fileio::Folder, a handle to a folder that resolves later names from where the folder is
 * then, not from the path it was opened by. The OpenedFolder fixture builds out and user with
 * same-named files and opens out. Tests then move, replace or link things after opening and check
 * several rules. Writes land in the opened folder, names with .., absolute paths or links are
 * refused, and only regular files within a byte bound are read. facts and realPath report what is
 * actually there. readRegularFile and setUnnamedFilesAllowed are also called directly.
 */
#include "platform/fileio/folder.h"
#include "platform/fileio/unnamedfiles.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <tuple>
#include <sys/stat.h>
#include <sys/types.h>

using namespace fileio;
using testsupport::readBytes;
using testsupport::writeBytes;

namespace {

QStringList entriesOf(const QString &folder)
{
    // Lists every entry, links and folders included, without . and ..
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// The chosen folder "out" holding web.jpg and old.jpg, opened; "user" a folder of the user's own
// files of the same names, which nothing may touch.
class OpenedFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both trees get a sub folder so that sub/web.jpg exists in each.
        ASSERT_TRUE(QDir(top.path()).mkpath("out/sub"));
        ASSERT_TRUE(QDir(top.path()).mkpath("user/sub"));
        for (const char *name : {"web.jpg", "old.jpg", "sub/web.jpg"}) {
            ASSERT_TRUE(writeBytes(top.filePath(QStringLiteral("out/") + name), "album's"));
            ASSERT_TRUE(writeBytes(top.filePath(QStringLiteral("user/") + name), "user's own"));
        }
        QString error;
        // Opened once here; most tests work through this handle.
        folder = Folder::open(top.filePath("out"), &error);
        ASSERT_TRUE(folder.isOpen()) << error.toStdString();
    }

    QString path(const QString &name) const { return top.filePath(name); }

    QTemporaryDir top;
    Folder folder;
};

struct Swap
{
    const char *what;
    bool link; // a link to the user's folder in the folder's place, else a new folder
};

struct Write
{
    const char *what;
    // run gets the opened folder and a file outside it; only copyFileIn uses from, and the other
    // writes ignore it.
    std::function<bool(const Folder &, const QString &from, QString *error)> run;
    const char *landed; // the name the write leaves in the opened folder
};

TEST_F(OpenedFolder, NoRenameNorReplacementOfTheFolderRedirectsAWrite)
{
    ASSERT_TRUE(writeBytes(path("photo.jpg"), "rendered"));
    const Write writes[] = {
        {"replace", [](const Folder &f, const QString &, QString *e) { return f.replaceFile("web.jpg", "new", e); },
         "web.jpg"},
        {"replace beneath",
         [](const Folder &f, const QString &, QString *e) { return f.replaceFile("sub/web.jpg", "new", e); },
         "sub/web.jpg"},
        {"create", [](const Folder &f, const QString &, QString *e) { return f.createFile("new.jpg", "new", e); },
         "new.jpg"},
        {"copy", [](const Folder &f, const QString &from, QString *e) { return f.copyFileIn(from, "web.jpg", e); },
         "web.jpg"},
        {"rename", [](const Folder &f, const QString &, QString *e) { return f.rename("old.jpg", "web.jpg", e); },
         "web.jpg"},
        {"remove", [](const Folder &f, const QString &, QString *e) { return f.remove("web.jpg", e); }, nullptr},
    };
    // Each pair gets a fresh scratch folder, because the swap moves its out away; the fixture's
    // folder is not used here.
    for (const Swap swap : {Swap{"a new folder", false}, Swap{"a link to the user's folder", true}}) {
        for (const Write &write : writes) {
            SCOPED_TRACE(std::string(write.what) + " after the folder was swapped for " + swap.what);
            QTemporaryDir scratch;
            ASSERT_TRUE(QDir().mkpath(scratch.filePath("out/sub")));
            for (const char *name : {"web.jpg", "old.jpg", "sub/web.jpg"})
                ASSERT_TRUE(writeBytes(scratch.filePath(QStringLiteral("out/") + name), "album's"));
            QString error;
            const Folder opened = Folder::open(scratch.filePath("out"), &error);
            ASSERT_TRUE(opened.isOpen());
            // The rename comes after opening, so the handle now stands for moved, while out
            // becomes an empty folder or a link to user.
            ASSERT_TRUE(QDir().rename(scratch.filePath("out"), scratch.filePath("moved")));
            if (swap.link)
                ASSERT_TRUE(QFile::link(path("user"), scratch.filePath("out")));
            else
                ASSERT_TRUE(QDir().mkdir(scratch.filePath("out")));

            EXPECT_TRUE(write.run(opened, path("photo.jpg"), &error)) << error.toStdString();
            // The handle follows the folder itself through the rename, not the name it was opened
            // by.
            EXPECT_FALSE(opened.isAt(scratch.filePath("out")));
            EXPECT_TRUE(opened.isAt(scratch.filePath("moved")));
            for (const char *name : {"web.jpg", "old.jpg", "sub/web.jpg"})
                EXPECT_EQ(readBytes(path(QStringLiteral("user/") + name)), "user's own") << name;
            // Only for a new folder: through a link, the entries listed would be the user's own
            // files.
            if (!swap.link) {
                EXPECT_TRUE(entriesOf(scratch.filePath("out")).isEmpty());
            }
            // landed names the entry the write made in moved; remove has none, so web.jpg must
            // instead be gone from moved.
            if (write.landed) {
                EXPECT_TRUE(QFileInfo::exists(scratch.filePath(QStringLiteral("moved/") + write.landed)));
            } else {
                EXPECT_FALSE(QFileInfo::exists(scratch.filePath("moved/web.jpg")));
            }
        }
    }
}

TEST_F(OpenedFolder, NamesNeverLeadOutOfTheFolder)
{
    // away links to the user folder and linked.jpg to user/web.jpg, both from inside out.
    ASSERT_TRUE(QFile::link(path("user"), path("out/away")));
    ASSERT_TRUE(QFile::link(path("user/web.jpg"), path("out/linked.jpg")));
    const QString outside[] = {
        "../user/web.jpg", "/tmp/web.jpg", "sub/../../user/web.jpg", "away/web.jpg", "away/sub/web.jpg", "", "sub/.."};
    for (const QString &name : outside) {
        SCOPED_TRACE(name.toStdString());
        QString error;
        EXPECT_FALSE(folder.replaceFile(name, "new", &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(folder.remove(name, nullptr));
        EXPECT_FALSE(folder.createFile(name, "new", nullptr));
        QByteArray data;
        EXPECT_FALSE(folder.readFile(name, 100, &data, nullptr));
        EXPECT_FALSE(folder.folder(name, nullptr).isOpen());
    }
    // A link at the last component is never read nor written through: it is replaced or removed.
    QByteArray data;
    QString error;
    EXPECT_FALSE(folder.readFile("linked.jpg", 100, &data, &error));
    EXPECT_TRUE(error.contains("linked.jpg")) << error.toStdString();
    EXPECT_FALSE(folder.createFile("linked.jpg", "new", nullptr));
    // replaceFile puts a regular file in place of the link itself; facts then reports File, and
    // user/web.jpg keeps its bytes, as checked at the end.
    ASSERT_TRUE(folder.replaceFile("linked.jpg", "new", nullptr));
    EXPECT_EQ(folder.facts("linked.jpg")->kind, EntryFacts::Kind::File);
    // remove on away deletes the link, not the user folder it points at.
    ASSERT_TRUE(folder.remove("away", nullptr));
    EXPECT_FALSE(QFileInfo(path("out/away")).exists());
    for (const char *name : {"web.jpg", "old.jpg", "sub/web.jpg"})
        EXPECT_EQ(readBytes(path(QStringLiteral("user/") + name)), "user's own") << name;
}

TEST_F(OpenedFolder, OnlyARegularFileIsReadAndNeverPastItsBound)
{
    // A FIFO inside out, and zero, beside out, a link to /dev/zero.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("out/pipe")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link("/dev/zero", path("zero")));
    QByteArray data;
    QString error;
    EXPECT_FALSE(folder.readFile("pipe", 1 << 20, &data, &error)); // returns at once: no writer is waited for
    EXPECT_TRUE(error.contains("not a regular file")) << error.toStdString();
    // readRegularFile follows the link to /dev/zero and refuses it, naming its kind in the error.
    EXPECT_FALSE(readRegularFile(path("zero"), 1 << 20, &data, &error));
    EXPECT_TRUE(error.contains("not a regular file but a character device")) << error.toStdString();
    EXPECT_FALSE(readRegularFile(path("out/pipe"), 1 << 20, &data, &error));
    EXPECT_TRUE(error.contains("not a regular file but a FIFO")) << error.toStdString();
    // web.jpg holds 7 bytes, album's, above the bound of 3; sub/web.jpg holds the same 7 and is
    // read with a bound of 7, so a file exactly at its bound is taken.
    EXPECT_FALSE(folder.readFile("web.jpg", 3, &data, &error));
    EXPECT_TRUE(error.contains("larger than 3 bytes")) << error.toStdString();
    ASSERT_TRUE(folder.readFile("sub/web.jpg", 7, &data, &error)) << error.toStdString();
    EXPECT_EQ(data, "album's");
    struct stat status
    {
    };
    // The optional stat out-parameter gives the status of the file that was read, matched by inode
    // against a fresh stat.
    ASSERT_TRUE(readRegularFile(path("user/web.jpg"), 100, &data, &error, &status));
    EXPECT_EQ(data, "user's own");
    struct stat there
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(path("user/web.jpg")).constData(), &there), 0);
    EXPECT_EQ(status.st_ino, there.st_ino) << "the status of the file read";
}

TEST_F(OpenedFolder, TheNamedRoadNeverReplacesNorWritesThroughALink)
{
    // With unnamed files off, createFile takes the named road; the setting is put back right after
    // the writes, before the checks.
    setUnnamedFilesAllowed(false);
    ASSERT_TRUE(QFile::link(path("user/web.jpg"), path("out/linked.jpg")));
    ASSERT_TRUE(QFile::link(path("user/none.jpg"), path("out/dangling.jpg")));
    for (const char *name : {"web.jpg", "linked.jpg", "dangling.jpg"}) {
        bool existed = false;
        // existed is true for a file, for a link to a file and for a dangling link alike: none is
        // replaced, and none is written through.
        EXPECT_FALSE(folder.createFile(name, "new", nullptr, &existed)) << name;
        EXPECT_TRUE(existed) << name;
    }
    EXPECT_TRUE(folder.createFile("fresh.jpg", "new", nullptr));
    setUnnamedFilesAllowed(true);
    EXPECT_EQ(readBytes(path("out/web.jpg")), "album's");
    EXPECT_EQ(readBytes(path("user/web.jpg")), "user's own");
    EXPECT_FALSE(QFileInfo::exists(path("user/none.jpg")));
    EXPECT_EQ(readBytes(path("out/fresh.jpg")), "new");
    struct stat st
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(path("out/fresh.jpg")).constData(), &st), 0);
    // umask can only be read by setting it, so it is set to 0 and at once put back; the new file
    // must have 0666 with that mask's bits cleared.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0666u & ~mask);
    QStringList names;
    ASSERT_TRUE(folder.names(&names, nullptr));
    names.sort();
    // names lists links and the sub folder too, in no set order, so the list is sorted first.
    EXPECT_EQ(names, QStringList({"dangling.jpg", "fresh.jpg", "linked.jpg", "old.jpg", "sub", "web.jpg"}));
}

// A link followed on purpose leads where it leads when it is opened; what is done through the
// opened folder stays there even when the link is changed afterwards, and realPath() tells where.
TEST_F(OpenedFolder, AFolderOpenedThroughALinkSaysWhereItIsAndStaysThere)
{
    ASSERT_TRUE(QFile::link(path("user"), path("out/mine")));
    EXPECT_FALSE(folder.folder("mine", nullptr).isOpen()) << "an ordinary open follows no link";
    QString error;
    // folderThroughLink follows the link once, at opening; mine keeps pointing at user even after
    // out/mine is changed below.
    const Folder mine = folder.folderThroughLink("mine", &error);
    ASSERT_TRUE(mine.isOpen()) << error.toStdString();
    const QString user = QFileInfo(path("user")).canonicalFilePath();
    EXPECT_EQ(mine.realPath(), user);
    EXPECT_EQ(folder.realPath(), QFileInfo(path("out")).canonicalFilePath());

    ASSERT_TRUE(QFile::remove(path("out/mine")));
    ASSERT_TRUE(QFile::link(path("out/sub"), path("out/mine"))); // the link changed after the judgement
    ASSERT_TRUE(mine.createFile("made.jpg", "new", &error)) << error.toStdString();
    EXPECT_EQ(readBytes(path("user/made.jpg")), "new");
    EXPECT_FALSE(QFileInfo::exists(path("out/sub/made.jpg")));

    ASSERT_TRUE(QDir(path("user")).rename("sub", "moved"));
    // moved is opened through mine and then renamed into out; realPath reports where it is now.
    const Folder moved = mine.folder("moved", nullptr);
    ASSERT_TRUE(QDir().rename(path("user/moved"), path("out/moved")));
    EXPECT_EQ(moved.realPath(), QFileInfo(path("out/moved")).canonicalFilePath()) << "renamed since it was opened";
    EXPECT_FALSE(folder.folderThroughLink("sub/../mine", nullptr).isOpen()) << "a name leading out";
    EXPECT_FALSE(folder.folderThroughLink("web.jpg", nullptr).isOpen()) << "no folder";
}

TEST_F(OpenedFolder, FoldersAreMadeAndRemovedBeneath)
{
    bool existed = false;
    // makeFolder succeeds both times, and existed tells whether the folder was already there.
    ASSERT_TRUE(folder.makeFolder("thumbs", nullptr, &existed));
    EXPECT_FALSE(existed);
    ASSERT_TRUE(folder.makeFolder("thumbs", nullptr, &existed));
    EXPECT_TRUE(existed);
    ASSERT_TRUE(folder.replaceFile("thumbs/t.jpg", "t", nullptr));
    const Folder thumbs = folder.folder("thumbs", nullptr);
    ASSERT_TRUE(thumbs.isOpen());
    EXPECT_EQ(thumbs.facts("t.jpg")->size, 1);
    EXPECT_FALSE(folder.removeFolder("thumbs", nullptr)); // not empty
    ASSERT_TRUE(thumbs.remove("t.jpg", nullptr));
    bool gone = false;
    // Removing a name that is already gone still succeeds, and gone tells that nothing was there.
    EXPECT_TRUE(thumbs.remove("t.jpg", nullptr, &gone));
    EXPECT_TRUE(gone);
    EXPECT_TRUE(folder.removeFolder("thumbs", nullptr));
    EXPECT_FALSE(folder.facts("thumbs").has_value());
    EXPECT_FALSE(folder.makeFolder("web.jpg", nullptr, &existed)); // a file in the way
}

} // namespace

// A write tells what it wrote, taken before the file got its name: a file put there afterwards
// has other facts. The folder says where it is now, or nothing once it is deleted.
TEST_F(OpenedFolder, AWriteTellsWhatItWroteAndTheFolderWhereItIsNow)
{
    ASSERT_TRUE(writeBytes(path("photo.jpg"), "rendered photo"));
    QString error;
    EntryFacts replaced;
    // With an EntryFacts out-parameter, a deferred replace reports the facts of the file it wrote.
    ASSERT_TRUE(folder.replaceFile("web.jpg", "four", &error, Sync::Deferred, &replaced)) << error.toStdString();
    EntryFacts copied;
    ASSERT_TRUE(folder.copyFileIn(path("photo.jpg"), "copy.jpg", &error, Sync::Deferred, &copied));
    // Each tuple pairs a name with the facts returned and the expected size: 4 bytes for four and
    // 14 for rendered photo.
    for (const auto &[name, written, size] :
         {std::tuple{"web.jpg", replaced, qint64(4)}, std::tuple{"copy.jpg", copied, qint64(14)}}) {
        SCOPED_TRACE(name);
        const std::optional<EntryFacts> now = folder.facts(QString::fromLatin1(name));
        ASSERT_TRUE(now);
        EXPECT_EQ(written.kind, EntryFacts::Kind::File);
        EXPECT_EQ(written.size, size);
        EXPECT_EQ(written.inode, now->inode);
        EXPECT_EQ(written.modifiedNanoseconds, now->modifiedNanoseconds);
        // modified is modifiedNanoseconds in whole seconds, truncated.
        EXPECT_EQ(written.modified, written.modifiedNanoseconds / 1000000000);
        struct stat st
        {
        };
        ASSERT_EQ(::stat(QFile::encodeName(path(QStringLiteral("out/") + name)).constData(), &st), 0);
        // stat's st_mtim gives seconds times 1000000000 plus its nanosecond part, which must equal
        // what the write reported.
        EXPECT_EQ(written.modifiedNanoseconds, qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec);
    }
    ASSERT_TRUE(folder.replaceFile("web.jpg", "five!", &error));
    // A new replace puts a new inode at the name, so facts kept from the earlier write no longer
    // match it.
    EXPECT_NE(folder.facts("web.jpg")->inode, replaced.inode);

    EXPECT_EQ(folder.realPath(), QFileInfo(path("out")).canonicalFilePath());
    ASSERT_TRUE(QDir().rename(path("out"), path("moved")));
    EXPECT_EQ(folder.realPath(), QFileInfo(path("moved")).canonicalFilePath());
    ASSERT_TRUE(QDir(path("moved")).removeRecursively());
    // Once the folder is deleted, realPath is empty.
    EXPECT_EQ(folder.realPath(), QString());
}
