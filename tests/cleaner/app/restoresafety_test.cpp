// What a restore may write: only the files of the prefix's own drives as Windows sees them,
// whatever names and sizes an archive claims. The prefix is written by hand (no Wine needed)
// and its drives are read as the program reads them, so Z: opens the host's root.
#include "cleaner/app/backuparchive.h"
#include "cleaner/app/backupfile.h"
#include "cleaner/app/environmentpaths.h"
#include "cleaner/app/restorejob.h"
#include "cleaner/scan/wineprefixenvironment.h"
#include "platform/fileio/unnamedfiles.h"
#include "tests/support/handmadeprefix.h"
#include "tests/support/testfiles.h"
#include "fakeregistry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zip.h>

#include <zlib.h>

#include <sys/stat.h>

using namespace app;
using namespace scan;
using testsupport::readBytes;
using testsupport::writeBytes;

namespace {

// Builds a real archive with libzip holding one entry per name, each the eight bytes "restored".
// ZIP_EXCL makes the open fail when the file already exists. The names are stored as UTF-8 exactly
// as given, drive letters and ".." included.
bool makeArchive(const QString &path, const QStringList &names)
{
    int code = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_EXCL, &code);
    if (!z)
        return false;
    for (const QString &name : names)
        zip_file_add(z, name.toUtf8().constData(), zip_source_buffer(z, "restored", 8, 0), ZIP_FL_ENC_UTF_8);
    // libzip writes the entries only on close, so a failed close means the archive is not usable.
    return zip_close(z) == 0;
}

// Each test gets a throwaway folder holding a home, a folder outside the prefix and a hand-made
// prefix. HOME points at that home while the test runs, so user-folder links made by a test lead
// into the temporary folder.
class Restore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The prefix is written in the member initializers, and a failure there only shows here.
        ASSERT_TRUE(prefixMade.ok());
        // qputenv changes HOME for the whole process, so the real value is kept for TearDown;
        // otherwise later tests would see this home.
        m_home = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(home));
        QDir().mkpath(home + "/Desktop");
        QDir().mkpath(outside);
        // target.txt is the host file no restore may touch, and the tests check that it still
        // reads "keep me".
        ASSERT_TRUE(writeBytes(outside + "/target.txt", "keep me"));
        QString error;
        environment = WinePrefixEnvironment::open(prefixMade.path(), &error);
        // A null environment means the prefix could not be read, and error says why.
        ASSERT_TRUE(environment) << error.toStdString();
    }
    void TearDown() override { qputenv("HOME", m_home); }

    QString driveC() const { return prefixMade.driveC(); }
    // An ASSERT in a void helper ends only the helper, so a failed link is reported but the test
    // goes on.
    static void link(const QString &target, const QString &name)
    {
        ASSERT_TRUE(QFile::link(target, name)) << name.toStdString();
    }

    // Members are initialized in declaration order, so dir must come before home, outside and
    // prefixMade, which all build on its path.
    QTemporaryDir dir;
    QString home = dir.path() + "/home";
    QString outside = dir.path() + "/outside";
    // The comma operator first creates the prefix folder and then passes its path to
    // HandMadePrefix, so the folder exists before the prefix is written into it.
    testsupport::HandMadePrefix prefixMade{(QDir().mkpath(dir.path() + "/prefix"), dir.path() + "/prefix")};
    // Set in SetUp; each test dereferences it to build the EnvironmentPaths it hands to the
    // restore.
    std::unique_ptr<WinePrefixEnvironment> environment;
    QByteArray m_home;
};

// One stored entry whose headers claim `claimed` bytes; zip64 puts the sizes in its extra field.
struct ZipEntry
{
    QByteArray name;
    QByteArray data;
    quint64 claimed;
    bool zip64;
};

// Little-endian, as every zip field is: 0x0800 goes out as the bytes 00 08.
void put16(QByteArray &out, quint32 v)
{
    out.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
}
void put32(QByteArray &out, quint32 v)
{
    // The low half goes first, so 0x04034b50 is written as 50 4b 03 04.
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}
void put64(QByteArray &out, quint64 v)
{
    // The low 32 bits go first, then the high 32.
    put32(out, quint32(v));
    put32(out, quint32(v >> 32));
}

// Writes a zip by hand so that its headers can claim sizes the data does not have, which libzip
// would not write. Each entry is a local header followed by its name, extra field and raw data.
// Then come a central directory record per entry that points back at it, and an end record.
QByteArray zipBytes(const QList<ZipEntry> &entries)
{
    QByteArray file, central;
    for (const ZipEntry &e : entries) {
        // The CRC is taken over the real data, so only the claimed size is wrong.
        const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(e.data.constData()), uInt(e.data.size())));
        QByteArray extra;
        // Zip64 extra field: header id 1 and 16 bytes of payload. The payload is the uncompressed
        // (claimed) size and then the compressed (real) size, each 64 bits.
        if (e.zip64) {
            put16(extra, 0x0001);
            put16(extra, 16);
            put64(extra, e.claimed);
            put64(extra, quint64(e.data.size()));
        }
        // 0xFFFFFFFF in the 32-bit fields sends a reader to the zip64 extra field. Without zip64
        // the claim must fit in 32 bits and stay below that marker, so 0xFFFFFFFE is the largest
        // plain claim.
        const quint32 size32 = e.zip64 ? 0xFFFFFFFFu : quint32(e.claimed);
        const quint32 packed32 = e.zip64 ? 0xFFFFFFFFu : quint32(e.data.size());
        // Taken before this entry's local header is appended, so the central record points at the
        // header's first byte.
        const quint32 offset = quint32(file.size());
        put32(file, 0x04034b50);
        // Version needed: 45 where zip64 fields are used, 20 otherwise.
        put16(file, e.zip64 ? 45 : 20);
        put16(file, 0x0800); // UTF-8 name
        // Method 0 (stored): the data is raw, so the packed size is the real data length.
        put16(file, 0);      // stored
        put16(file, 0);
        put16(file, 0x21);
        put32(file, crc);
        put32(file, packed32);
        put32(file, size32);
        put16(file, quint32(e.name.size()));
        put16(file, quint32(extra.size()));
        file += e.name + extra + e.data;

        put32(central, 0x02014b50);
        // The high byte 3 marks a Unix host, which makes the external attributes below carry a
        // Unix mode.
        put16(central, 0x0300 | 45);
        put16(central, e.zip64 ? 45 : 20);
        put16(central, 0x0800);
        put16(central, 0);
        put16(central, 0);
        put16(central, 0x21);
        put32(central, crc);
        put32(central, packed32);
        put32(central, size32);
        put16(central, quint32(e.name.size()));
        put16(central, quint32(extra.size()));
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        // The upper 16 bits of the external attributes hold the Unix mode, here a regular file
        // with permissions 644.
        put32(central, 0100644u << 16);
        put32(central, offset);
        central += e.name + extra;
    }
    // The end record holds two zero disk numbers, the entry count for this disk and in total, and
    // the central directory's size. It then gives the directory's offset, which is just past all
    // local data, and a zero-length comment.
    QByteArray end;
    put32(end, 0x06054b50);
    put16(end, 0);
    put16(end, 0);
    put16(end, quint32(entries.size()));
    put16(end, quint32(entries.size()));
    put32(end, quint32(central.size()));
    put32(end, quint32(file.size()));
    put16(end, 0);
    return file + central + end;
}

} // namespace

TEST_F(Restore, WritesOnlyInsideThePrefixsOwnDrives)
{
    link(outside + "/target.txt", driveC() + "/link.lnk");   // the name itself is a link out
    link(outside, driveC() + "/linkdir");                    // a folder that leads out
    link(home + "/Desktop", driveC() + "/users/me/Desktop"); // Wine's user-folder links
    link(home, driveC() + "/users/me/Documents");            // no XDG folder: the home itself
    QDir().mkpath(driveC() + "/a");                          // so "C:/a/../in.lnk" would land in the root of C:

    // The archive lies beside the prefix in the temporary folder, not on any of its drives.
    const QString zipPath = dir.path() + "/SaltruneBK1.zip";
    // Z: maps to the host's root, so Z: followed by a host path names that very host file.
    const QString throughZ = "Z:" + outside + "/z.lnk";
    const QStringList names = {throughZ,
                               "C:/link.lnk",
                               "C:/linkdir/deeper/x.lnk",
                               "C:/a/../in.lnk",
                               "C:/users/me/Documents/no.lnk",
                               "C:/users/me/Desktop/ok.lnk",
                               "C:/new/folder/made.lnk"};
    ASSERT_TRUE(makeArchive(zipPath, names));
    const EnvironmentPaths paths(*environment);
    // Every name is passed as recorded, so no entry is turned away for being unrecorded, and each
    // entry kept back is kept back because of where its name leads.
    const backuparchive::ExtractResult result = backuparchive::extract(zipPath, paths, names); // all recorded
    // Joined only for the failure output, so a wrong count shows which entry landed where.
    const QString notRestored = (result.failures + result.refused + result.leftAlone).join('\n');

    EXPECT_EQ(result.restored, 2) << notRestored.toStdString();
    // Which of the three lists each entry falls into is not pinned down; the count only says that
    // all five were kept from being written.
    EXPECT_EQ(result.failures.size() + result.refused.size() + result.leftAlone.size(), 5) << notRestored.toStdString();
    EXPECT_FALSE(QFileInfo::exists(outside + "/z.lnk")) << "written to the host through Z:";
    EXPECT_EQ(readBytes(outside + "/target.txt"), "keep me") << "written through the link at the name";
    // The link at the name must still be a link, neither written through nor replaced by a regular
    // file.
    EXPECT_TRUE(QFileInfo(driveC() + "/link.lnk").isSymLink());
    EXPECT_FALSE(QFileInfo::exists(outside + "/deeper")) << "a refused entry made its folder";
    EXPECT_FALSE(QFileInfo::exists(driveC() + "/in.lnk")) << "a name with \"..\" was followed";
    EXPECT_FALSE(QFileInfo::exists(home + "/no.lnk")) << "written into the home folder";
    // Desktop is a link to the home's Desktop, so a restore through it lands in the fake home.
    EXPECT_EQ(readBytes(home + "/Desktop/ok.lnk"), "restored") << "the desktop's own folder is the drive's";
    // Folders that do not exist yet are created inside the drive.
    EXPECT_EQ(readBytes(driveC() + "/new/folder/made.lnk"), "restored");
}

// huge64 claims 2^60 bytes through zip64, four claims 0xFFFFFFFE in the plain fields, and short
// claims 5 bytes but holds 3. Only fine's claim matches its three bytes of data.
TEST_F(Restore, EntriesClaimingHugeSizesAreRefusedWithTheirReason)
{
    const QString zipPath = dir.path() + "/SaltruneBK2.zip";
    ASSERT_TRUE(writeBytes(zipPath, zipBytes({{"C:/huge64.lnk", "abc", quint64(1) << 60, true},
                                              {"C:/four.lnk", "abc", 0xFFFFFFFEu, false},
                                              {"C:/short.lnk", "abc", 5, false},
                                              {"C:/fine.lnk", "abc", 3, false}})));
    const EnvironmentPaths paths(*environment);
    const backuparchive::ExtractResult result = backuparchive::extract(
        zipPath, paths, {"C:\\huge64.lnk", "C:\\four.lnk", "C:\\short.lnk", "C:\\fine.lnk"});
    EXPECT_EQ(result.restored, 1);
    // Failures come in archive order, which the indexes below rely on.
    ASSERT_EQ(result.failures.size(), 3) << result.failures.join('\n').toStdString();
    // 1 << 60 is 1152921504606846976, printed in full in the reason.
    EXPECT_TRUE(result.failures[0].startsWith("C:/huge64.lnk: the entry claims 1152921504606846976 bytes"))
        << result.failures[0].toStdString();
    // 0xFFFFFFFE is 4294967294.
    EXPECT_TRUE(result.failures[1].startsWith("C:/four.lnk: the entry claims 4294967294 bytes"))
        << result.failures[1].toStdString();
    EXPECT_TRUE(result.failures[2].startsWith("C:/short.lnk: ")) << result.failures[2].toStdString();
    // A claim larger than the data must come with a real reason, not the text "No error".
    EXPECT_FALSE(result.failures[2].contains("No error")) << result.failures[2].toStdString();
    EXPECT_EQ(readBytes(driveC() + "/fine.lnk"), "abc");
    // No refused entry may leave a file behind, whether empty or partly written.
    for (const char *name : {"/huge64.lnk", "/four.lnk", "/short.lnk"})
        EXPECT_FALSE(QFileInfo::exists(driveC() + name)) << name;
}

// A backup's archive holding more than its records say the repair deleted: only the recorded
// shortcut files come back, never in place of a file there now, and the rest is listed.
TEST_F(Restore, GivesBackOnlyTheShortcutFilesItsRecordsSayTheRepairDeleted)
{
    // The .bkp record and the .zip archive are a pair in the source tree, and the archive holds
    // more than the record says was deleted.
    const QString fixture = QStringLiteral(TEST_SOURCE_DIR "/fixtures/crafted-backup/SaltruneBK1");
    // As in Wine, the user's Desktop and Documents lead into the home, so a restore that goes too
    // far shows up there.
    link(home + "/Desktop", driveC() + "/users/me/Desktop");
    QDir().mkpath(home + "/Documents");
    link(home + "/Documents", driveC() + "/users/me/Documents");
    // notes.txt must survive untouched, and Kept.lnk must not be replaced by the archive's copy.
    ASSERT_TRUE(writeBytes(home + "/Documents/notes.txt", "my notes"));
    ASSERT_TRUE(writeBytes(home + "/Desktop/Kept.lnk", "mine"));

    FakeRegistry registry;
    const EnvironmentPaths paths(*environment);
    RestoreJob job(registry, paths);
    const RestoreReport report = job.run(backupfile::read(fixture + ".bkp"), fixture + ".zip");

    EXPECT_EQ(report.filesRestored, 1);
    // The explicit length 21 keeps the embedded NUL bytes; without it the constructor would stop
    // at the first NUL and hold only "L".
    EXPECT_EQ(readBytes(home + "/Desktop/Gone App.lnk"), QByteArray("L\0\0\0restored shortcut", 21));
    EXPECT_EQ(readBytes(home + "/Desktop/Kept.lnk"), "mine");
    EXPECT_EQ(readBytes(home + "/Documents/notes.txt"), "my notes");
    EXPECT_FALSE(QFileInfo::exists(home + "/Desktop/evil.desktop"));
    EXPECT_FALSE(QFileInfo::exists(driveC() + "/extra.lnk"));
    EXPECT_FALSE(QFileInfo::exists(driveC() + "/users/me/AppData")) << "the Startup folder was made";
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/escape.lnk"));
    // Left-alone names are reported in Windows form, with backslashes.
    EXPECT_EQ(report.leftAlone, QStringList({"C:\\users\\me\\Desktop\\Kept.lnk"}));
    // Seven refusals in all; the message check below names five of them.
    EXPECT_EQ(report.entriesRefused.size(), 7) << report.entriesRefused.join('\n').toStdString();
    EXPECT_TRUE(report.failures.isEmpty()) << report.failures.join('\n').toStdString();

    const QString message = report.message();
    // Lines end in CRLF. Failures is empty, so the refusals and the left-alone file are what make
    // the restore "completed with errors".
    EXPECT_TRUE(message.startsWith("Restore completed with errors.\r\n\r\nValues restored: 0\r\nFiles restored: 1"))
        << message.toStdString();
    EXPECT_TRUE(message.contains("\r\nLeft alone, a file of that name is there now: 1\r\n\r\nC:\\users\\me\\Desktop"
                                 "\\Kept.lnk"))
        << message.toStdString();
    EXPECT_TRUE(message.contains("\r\nRefused: 7\r\n")) << message.toStdString();
    for (const char *named : {"evil.desktop: refused, only shortcut files (.lnk) are restored",
                              "notes.txt: refused, only shortcut files (.lnk) are restored",
                              "run.bat: refused, only shortcut files (.lnk) are restored",
                              "C:/extra.lnk: refused, the backup records no repair that deleted this file",
                              "../../escape.lnk: refused, it does not name a file on the drives"})
        EXPECT_TRUE(message.contains(named)) << named;
}

// Each shortcut file comes back as a new file with the mode any new file gets (0666 less the
// umask), also where the file system has no unnamed files and the named road is taken (vfat,
// NFS, many FUSE mounts): nothing is left beside it, and nothing at the name is replaced or
// written through.
TEST_F(Restore, ShortcutFilesComeBackAsNewFilesOnEitherRoad)
{
    // With umask 027 a new file gets 0666 & ~027 = 0640, checked after each restore below; the old
    // umask is put back at the end.
    const mode_t umaskBefore = ::umask(027);
    // The same restore runs once with unnamed files allowed and once with them refused, which
    // forces named temporary files.
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed files" : "named temporary files");
        // The switch is process-wide, so it is set to true again after the loop for later tests.
        fileio::setUnnamedFilesAllowed(unnamed);
        // Reset on each pass: the link at link.lnk and the regular file at there.lnk are the two
        // names the restore must leave alone.
        QDir(driveC() + "/new").removeRecursively();
        QFile::remove(driveC() + "/link.lnk");
        link(outside + "/target.txt", driveC() + "/link.lnk");
        ASSERT_TRUE(writeBytes(driveC() + "/there.lnk", "there now"));
        const QString zipPath = dir.path() + "/SaltruneBK3.zip";
        // makeArchive opens with ZIP_EXCL, so the previous pass's archive must be removed first.
        QFile::remove(zipPath);
        const QStringList names = {"C:/new/made.lnk", "C:/link.lnk", "C:/there.lnk"};
        ASSERT_TRUE(makeArchive(zipPath, names));

        const EnvironmentPaths paths(*environment);
        const backuparchive::ExtractResult result = backuparchive::extract(zipPath, paths, names);
        EXPECT_EQ(result.restored, 1) << (result.failures + result.refused).join('\n').toStdString();
        // Both names already present are reported in Windows form and left as they are.
        EXPECT_EQ(result.leftAlone, QStringList({"C:\\link.lnk", "C:\\there.lnk"}));
        EXPECT_EQ(readBytes(driveC() + "/new/made.lnk"), "restored");
        struct stat st
        {
        };
        ASSERT_EQ(::stat(QFile::encodeName(driveC() + "/new/made.lnk").constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0640u);
        EXPECT_EQ(readBytes(outside + "/target.txt"), "keep me");
        EXPECT_TRUE(QFileInfo(driveC() + "/link.lnk").isSymLink());
        EXPECT_EQ(readBytes(driveC() + "/there.lnk"), "there now");
        // Hidden files are listed too, so a temporary file left beside made.lnk would show here.
        EXPECT_EQ(QDir(driveC() + "/new").entryList(QDir::Files | QDir::Hidden), QStringList({"made.lnk"}));
    }
    fileio::setUnnamedFilesAllowed(true);
    ::umask(umaskBefore);
}
