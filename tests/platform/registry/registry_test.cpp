/*
 * Tests registry::Registry against Wine hive text written into temporary folders, either as a
 * prefix made of system.reg and user.reg or as one hive file opened alone. Before each test,
 * PrefixTest writes kSystem and kUser into a fresh QTemporaryDir and opens that folder as a
 * prefix, so every TEST_F starts from the same bytes. The tests read the files back with readBytes
 * to see exactly what each change wrote. Helpers from tests/support force faults: a file size
 * limit, an address-space ceiling and an immutable file. The faults check that failed reads and
 * saves leave both the files and memory as they were.
 */
#include "platform/registry/registry.h"
#include "tests/support/filefaults.h"
#include "tests/support/memoryuse.h"
#include "tests/support/testfiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

using namespace registry;
using testsupport::FileSizeLimit;
using testsupport::readBytes;
using testsupport::writeBytes;

namespace {

// Machine hive. "Both" also appears in kUser with a different "From", so the merged view can be
// told apart from either hive. Wow6432Node\Both is marked #link and carries a SymbolicLinkValue,
// and the tests expect paths through it to reach Software\Classes\Both. The Run key comes last, so
// a test can check that every byte before its header survives a change to it.
const QByteArray kSystem = "WINE REGISTRY Version 2\n"
                           ";; All keys relative to REGISTRY\\\\Machine\n"
                           "\n"
                           "#arch=win64\n"
                           "\n"
                           "[Software\\\\Classes\\\\.txt] 1797100104\n"
                           "#time=1dd8a6692d45dfc\n"
                           "@=\"txtfile\"\n"
                           "\"Content Type\"=\"text/plain\"\n"
                           "\n"
                           "[Software\\\\Classes\\\\Both] 1797100104\n"
                           "#time=1dd8a6692d45dfc\n"
                           "\"From\"=\"machine\"\n"
                           "\"MachineOnly\"=\"m\"\n"
                           "\n"
                           "[Software\\\\Classes\\\\Both\\\\MachineSub] 1797100104\n"
                           "#time=1dd8a6692d45dfc\n"
                           "\n"
                           "[Software\\\\Classes\\\\Both\\\\Shared] 1797100104\n"
                           "#time=1dd8a6692d45dfc\n"
                           "\n"
                           "[Software\\\\Classes\\\\Wow6432Node\\\\Both] 1797100098\n"
                           "#time=1dd8a668f5d7136\n"
                           "#link\n"
                           "\"SymbolicLinkValue\"=hex(6):5c,00,52,00,45,00,47,00,49,00,53,00,54,00,52,00,59,\\\n"
                           "  00,5c,00,4d,00,61,00,63,00,68,00,69,00,6e,00,65,00,5c,00,53,00,6f,00,66,00,\\\n"
                           "  74,00,77,00,61,00,72,00,65,00,5c,00,43,00,6c,00,61,00,73,00,73,00,65,00,73,\\\n"
                           "  00,5c,00,42,00,6f,00,74,00,68,00\n"
                           "\n"
                           "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Run] 1797100104\n"
                           "#time=1dd8a6692d45dfc\n"
                           "\"Tool\"=\"C:\\\\tool.exe\"\n";

// User hive. Both\Shared overlaps the machine hive, while Both\UserSub and UserOnly exist only
// here, so merged listings show keys from each side.
const QByteArray kUser = "WINE REGISTRY Version 2\n"
                         ";; All keys relative to REGISTRY\\\\User\\\\S-1-5-21-0-0-0-1000\n"
                         "\n"
                         "#arch=win64\n"
                         "\n"
                         "[Software\\\\Classes\\\\Both] 1797100104\n"
                         "#time=1dd8a6692d45dfc\n"
                         "\"From\"=\"user\"\n"
                         "\n"
                         "[Software\\\\Classes\\\\Both\\\\Shared] 1797100104\n"
                         "#time=1dd8a6692d45dfc\n"
                         "\n"
                         "[Software\\\\Classes\\\\Both\\\\UserSub] 1797100104\n"
                         "#time=1dd8a6692d45dfc\n"
                         "\n"
                         "[Software\\\\Classes\\\\UserOnly] 1797100104\n"
                         "#time=1dd8a6692d45dfc\n"
                         "@=\"u\"\n";

// Fixture that writes both hives and opens the folder as a prefix. Each TEST_F gets its own folder
// and Registry.
class PrefixTest : public ::testing::Test
{
protected:
    // Uses ASSERT so the test stops at the first setup failure. If the open fails, Registry's own
    // error text is printed.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(writeBytes(dir.filePath(QStringLiteral("system.reg")), kSystem));
        ASSERT_TRUE(writeBytes(dir.filePath(QStringLiteral("user.reg")), kUser));
        ASSERT_TRUE(reg.openPrefix(dir.path())) << reg.errorString().toStdString();
    }
    QString system() const { return dir.filePath(QStringLiteral("system.reg")); }
    QString user() const { return dir.filePath(QStringLiteral("user.reg")); }

    // Declared before reg, so reg is destroyed first and the folder is removed only after it.
    QTemporaryDir dir;
    Registry reg;
};

TEST_F(PrefixTest, ClassesRootMergesUserOverMachine)
{
    // Keys the user hive has come first in its file order, followed by the machine-only ones. Both
    // is listed once even though both hives hold it.
    EXPECT_EQ(reg.subKeyNames(HKEY_CLASSES_ROOT, {}),
              QStringList({QStringLiteral("Both"), QStringLiteral("UserOnly"), QStringLiteral(".txt"),
                           QStringLiteral("Wow6432Node")}));
    // The lowercase "both" finds the key, so lookups ignore case. Shared, which is in both hives,
    // appears once, ahead of the machine-only MachineSub.
    EXPECT_EQ(reg.subKeyNames(HKEY_CLASSES_ROOT, QStringLiteral("both")),
              QStringList({QStringLiteral("Shared"), QStringLiteral("UserSub"), QStringLiteral("MachineSub")}));
    // A key the user has shows the user's values only, as the merged view does.
    EXPECT_EQ(reg.queryValue(HKEY_CLASSES_ROOT, QStringLiteral("Both"), QStringLiteral("From"))->toText(),
              QStringLiteral("user"));
    // The machine's value is hidden because the user's copy of the key replaces its values instead
    // of adding to them.
    EXPECT_FALSE(reg.queryValue(HKEY_CLASSES_ROOT, QStringLiteral("Both"), QStringLiteral("MachineOnly")));
    // An empty value name reads the "@" default value, and ".TXT" matches ".txt".
    EXPECT_EQ(reg.queryValue(HKEY_CLASSES_ROOT, QStringLiteral(".TXT"), {})->toText(), QStringLiteral("txtfile"));
    // Subkeys still merge even though values do not: MachineSub exists only in the machine hive.
    EXPECT_TRUE(reg.keyExists(HKEY_CLASSES_ROOT, QStringLiteral("Both\\MachineSub")));
    // A leading backslash is accepted. Through HKEY_LOCAL_MACHINE the machine value is seen
    // unmerged.
    EXPECT_EQ(reg.queryValue(HKEY_LOCAL_MACHINE, QStringLiteral("\\Software\\Classes\\Both"), QStringLiteral("From"))
                  ->toText(),
              QStringLiteral("machine"));
}

TEST_F(PrefixTest, ClassesRootWritesWhereTheKeyIsShown)
{
    ASSERT_EQ(reg.setValue(HKEY_CLASSES_ROOT, QStringLiteral("Both"),
                           RegValue::fromString(QStringLiteral("New"), QStringLiteral("1"))),
              RegResult::Success);
    ASSERT_EQ(reg.createKeyAndSetValue(HKEY_CLASSES_ROOT, QStringLiteral(".new\\ShellNew"),
                                       RegValue::fromString(QStringLiteral("NullFile"), {})),
              RegResult::Success);
    // UserOnly exists only in user.reg, so its new child is written there.
    ASSERT_EQ(reg.createKey(HKEY_CLASSES_ROOT, QStringLiteral("UserOnly\\Child")), RegResult::Success);
    // The new value is appended right after the key's existing value, inside the same block.
    EXPECT_TRUE(readBytes(user()).contains("\"From\"=\"user\"\n\"New\"=\"1\"\n"));
    EXPECT_TRUE(readBytes(system()).contains("[Software\\\\Classes\\\\.new\\\\ShellNew] "));
    EXPECT_TRUE(readBytes(user()).contains("[Software\\\\Classes\\\\UserOnly\\\\Child] "));
}

TEST_F(PrefixTest, LinkKeysAreFollowed)
{
    // MachineOnly is read through the link key, so the lookup lands on the machine's
    // Software\Classes\Both.
    EXPECT_EQ(reg.queryValue(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Classes\\Wow6432Node\\Both"),
                             QStringLiteral("MachineOnly"))
                  ->toText(),
              QStringLiteral("m"));
    // The listing shows the target's subkeys in file order. UserSub is absent because
    // HKEY_LOCAL_MACHINE reads only system.reg.
    EXPECT_EQ(reg.subKeyNames(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Classes\\Wow6432Node\\Both")),
              QStringList({QStringLiteral("MachineSub"), QStringLiteral("Shared")}));
    // A write through the link lands in the target; deleting the link removes only the link.
    ASSERT_EQ(reg.setValue(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Classes\\Wow6432Node\\Both\\Shared"),
                           RegValue::fromDWord(QStringLiteral("n"), 7)),
              RegResult::Success);
    // The value written through the link is read back at the target's own path.
    EXPECT_EQ(reg.queryValue(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Classes\\Both\\Shared"), QStringLiteral("n"))
                  ->toDWord(),
              7u);
    // Deleting the link key must not delete through it, so Shared survives under the target.
    ASSERT_EQ(reg.deleteKey(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Classes\\Wow6432Node\\Both")),
              RegResult::Success);
    EXPECT_TRUE(reg.keyExists(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Classes\\Both\\Shared")));
    EXPECT_FALSE(reg.keyExists(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Classes\\Wow6432Node\\Both")));
}

TEST(Registry, LinksResolveInHivesOfOlderWine)
{
    QTemporaryDir dir;
    QByteArray system = kSystem;
    system.replace(";; All keys relative to REGISTRY\\\\Machine", ";; All keys relative to \\\\Machine");
    ASSERT_TRUE(writeBytes(dir.filePath(QStringLiteral("system.reg")), system));
    Registry reg;
    ASSERT_TRUE(reg.openPrefix(dir.path()));
    EXPECT_TRUE(reg.keyExists(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Classes\\Wow6432Node\\Both\\Shared")));
}

// Write-through is the default here, so each change reaches the file before the call returns.
TEST_F(PrefixTest, ChangesAreWrittenAtOnceKeepingModeAndOtherKeys)
{
    // Sets an unusual mode first, so the rewrite can be shown to keep it.
    ASSERT_EQ(::chmod(QFile::encodeName(system()).constData(), 0640), 0);
    // The value is stored as "Tool", so value names match without regard to case.
    ASSERT_EQ(reg.deleteValue(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Run"),
                              QStringLiteral("tool")),
              RegResult::Success);
    // Zero-initialised before stat fills it.
    struct stat st
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(system()).constData(), &st), 0);
    // The 07777 mask also covers the setuid, setgid and sticky bits, so the rewrite must not add
    // any of them.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    const QByteArray text = readBytes(system());
    EXPECT_FALSE(text.contains("tool.exe"));
    // Every byte before the Run key's header is unchanged, so the rewrite keeps the other keys
    // exactly as read.
    EXPECT_TRUE(text.startsWith(kSystem.left(kSystem.indexOf("[Software\\\\Microsoft"))));
    // A change to the machine hive leaves user.reg untouched.
    EXPECT_EQ(readBytes(user()), kUser);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2); // no temporary left

    // The value is already gone, so a second delete reports FileNotFound.
    EXPECT_EQ(reg.deleteValue(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Run"),
                              QStringLiteral("tool")),
              RegResult::FileNotFound);
    // setValue does not create a missing key. Only createKey and createKeyAndSetValue do that.
    EXPECT_EQ(reg.setValue(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Missing"),
                           RegValue::fromDWord(QStringLiteral("x"), 1)),
              RegResult::FileNotFound);
    // An empty path names the root itself, which cannot be deleted.
    EXPECT_EQ(reg.deleteKey(HKEY_LOCAL_MACHINE, {}), RegResult::InvalidParameter);
}

TEST_F(PrefixTest, AFileChangedByAnotherProgramIsReadAgainBeforeAChange)
{
    // Another program appends a key to user.reg after the prefix was opened.
    QByteArray changed = kUser + "\n[Software\\\\Other] 1797100200\n#time=1dd8a6692d45dfc\n\"x\"=\"y\"\n";
    ASSERT_TRUE(writeBytes(user(), changed));
    // The change must start from the file as it is now, not from the copy read at open.
    ASSERT_EQ(reg.createKeyAndSetValue(HKEY_CURRENT_USER, QStringLiteral("Software\\Mine"),
                                       RegValue::fromString(QStringLiteral("a"), QStringLiteral("b"))),
              RegResult::Success);
    const QByteArray text = readBytes(user());
    // The other program's block is kept byte for byte, stamp and #time included.
    EXPECT_TRUE(text.contains("[Software\\\\Other] 1797100200\n#time=1dd8a6692d45dfc\n\"x\"=\"y\"\n"));
    EXPECT_TRUE(text.contains("[Software\\\\Mine] "));
}

// With write-through off, changes stay in memory until flush is called.
TEST_F(PrefixTest, BatchedChangesWaitForFlush)
{
    reg.setWriteThrough(false);
    ASSERT_EQ(reg.deleteKey(HKEY_CURRENT_USER, QStringLiteral("Software\\Classes\\Both")), RegResult::Success);
    // The file still holds exactly what was read before the flush.
    EXPECT_EQ(readBytes(user()), kUser);
    ASSERT_EQ(reg.flush(), RegResult::Success);
    const QByteArray text = readBytes(user());
    // Deleting Both also removes its subkeys Shared and UserSub.
    EXPECT_FALSE(text.contains("Both"));
    // The remaining key's block is written back exactly as it was read.
    EXPECT_TRUE(text.contains("[Software\\\\Classes\\\\UserOnly] 1797100104\n#time=1dd8a6692d45dfc\n@=\"u\"\n"));
}

// An empty folder holds no hive files, so it is refused as a prefix.
TEST(Registry, NotAPrefixIsSaidPlainly)
{
    QTemporaryDir dir;
    Registry reg;
    EXPECT_FALSE(reg.openPrefix(dir.path()));
    EXPECT_TRUE(reg.errorString().contains(QStringLiteral("not a Wine prefix")));
    QString why;
    // canWrite fills the reason string when it refuses.
    EXPECT_FALSE(reg.canWrite(&why));
    // Without an opened registry every change is refused with AccessDenied.
    EXPECT_EQ(reg.createKey(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\x")), RegResult::AccessDenied);
}

// A hive file that does not exist yet can still be opened and mapped to a root key.
TEST(Registry, OwnHiveFileIsCreatedByTheFirstChange)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("settings.reg"));
    Registry reg;
    ASSERT_TRUE(reg.openHiveFile(file, HKEY_LOCAL_MACHINE));
    // The missing file reads as an empty hive.
    EXPECT_FALSE(reg.keyExists(HKEY_LOCAL_MACHINE, QStringLiteral("\\SOFTWARE\\Morvane Software\\Thumbs\\FileMask")));
    ASSERT_EQ(
        reg.createKeyAndSetValue(HKEY_LOCAL_MACHINE, QStringLiteral("\\SOFTWARE\\Morvane Software\\Thumbs\\FileMask"),
                                 RegValue::fromString(QStringLiteral("FileMask"), QStringLiteral("*.jpg;*.gif;*.png"))),
        RegResult::Success);
    ASSERT_EQ(reg.createKeyAndSetValue(
                  HKEY_LOCAL_MACHINE, QStringLiteral("\\SOFTWARE\\Morvane Software\\Thumbs\\LastProfile"),
                  RegValue::fromString(QStringLiteral("LastProfile"), QStringLiteral("default.prf"))),
              RegResult::Success);
    const QByteArray text = readBytes(file);
    // The header names the Machine root because the file was opened for HKEY_LOCAL_MACHINE. The
    // leading backslash is dropped, and the parent keys get no blocks of their own: FileMask's
    // block follows the header directly.
    EXPECT_TRUE(text.startsWith("WINE REGISTRY Version 2\n;; All keys relative to "
                                "REGISTRY\\\\Machine\n\n[SOFTWARE\\\\Morvane Software\\\\Thumbs\\\\FileMask] "));
    // Key blocks are separated by one blank line.
    EXPECT_TRUE(text.contains(
        "\"FileMask\"=\"*.jpg;*.gif;*.png\"\n\n[SOFTWARE\\\\Morvane Software\\\\Thumbs\\\\LastProfile] "));
    EXPECT_TRUE(text.endsWith("\"LastProfile\"=\"default.prf\"\n"));

    // A second Registry reads the written file. It must parse without warnings.
    Registry again;
    ASSERT_TRUE(again.openHiveFile(file, HKEY_LOCAL_MACHINE));
    EXPECT_TRUE(again.warnings().isEmpty());
    // The lowercase "lastprofile" finds the key, so paths read from the file also match without
    // regard to case.
    EXPECT_EQ(again
                  .queryValue(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Morvane Software\\Thumbs\\lastprofile"),
                              QStringLiteral("LastProfile"))
                  ->toText(),
              QStringLiteral("default.prf"));
    EXPECT_EQ(again.subKeyNames(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Morvane Software\\Thumbs")),
              QStringList({QStringLiteral("FileMask"), QStringLiteral("LastProfile")}));
    // The file is mapped only to HKEY_LOCAL_MACHINE, so HKEY_CURRENT_USER shows nothing.
    EXPECT_FALSE(again.keyExists(HKEY_CURRENT_USER, QStringLiteral("Software")));
}

TEST(Registry, AFileNotInWineFormatIsNeverWritten)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("export.reg"));
    // A regedit export, whose header differs from the one Wine's hives use.
    const QByteArray text = "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software]\n\"a\"=\"b\"\n";
    ASSERT_TRUE(writeBytes(file, text));
    Registry reg;
    // Opening still succeeds but records warnings, so the content can be read.
    ASSERT_TRUE(reg.openHiveFile(file));
    EXPECT_FALSE(reg.warnings().isEmpty());
    // Any change is refused, and the error names the header that was expected.
    EXPECT_EQ(reg.createKey(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\x")), RegResult::AccessDenied);
    EXPECT_TRUE(reg.errorString().contains(QStringLiteral("WINE REGISTRY Version 2")));
    // The file keeps its bytes exactly.
    EXPECT_EQ(readBytes(file), text);
}

TEST(Registry, AFailedSaveLeavesFileAndMemoryAsTheyWere)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("s.reg"));
    ASSERT_TRUE(writeBytes(file, kUser));
    Registry reg;
    ASSERT_TRUE(reg.openHiveFile(file, HKEY_CURRENT_USER));
    {
        // Limits file size only inside this block. Rewriting the hive takes more than 64 bytes, so
        // the save fails.
        FileSizeLimit limit(64);
        EXPECT_EQ(reg.deleteKey(HKEY_CURRENT_USER, QStringLiteral("Software\\Classes\\Both\\UserSub")),
                  RegResult::WriteFault);
    }
    EXPECT_FALSE(reg.errorString().isEmpty());
    // The original file keeps its bytes, and no temporary file is left beside it.
    EXPECT_EQ(readBytes(file), kUser);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({QStringLiteral("s.reg")}));
    // The deleted key is back in memory, so memory matches the file again.
    EXPECT_TRUE(reg.keyExists(HKEY_CURRENT_USER, QStringLiteral("Software\\Classes\\Both\\UserSub")));
}

// A hive file that cannot be read again is not taken for an empty hive: reading fails and names
// the file and why, and no change is written until it can be read. A FIFO nobody writes to is
// never waited on, a device that never ends is never read, and a file that holds no registry
// (empty, or not in Wine's format) is no registry either.
TEST_F(PrefixTest, AHiveFileThatCannotBeReadAgainIsNamedAndNothingIsWritten)
{
    // One way the hive file can be replaced after the prefix was opened, and the words the error
    // must contain for it.
    struct Fault
    {
        const char *name;
        std::function<bool(const QString &)> make; // puts it in place of the removed file
        const char *why;
    };
    const Fault faults[] = {
        {"a folder", [](const QString &p) { return QDir().mkdir(p); }, "not a regular file but a folder"},
        {"removed", [](const QString &) { return true; }, "is gone"},
        {"a FIFO", [](const QString &p) { return ::mkfifo(QFile::encodeName(p).constData(), 0600) == 0; },
         "not a regular file but a FIFO"},
        {"a link to /dev/zero", [](const QString &p) { return QFile::link("/dev/zero", p); },
         "not a regular file but a character device"},
        {"empty", [](const QString &p) { return writeBytes(p, QByteArray()); }, "is empty"},
        {"not Wine's", [](const QString &p) { return writeBytes(p, "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\x]\n"); },
         "is not in Wine's format"},
        {"too large",
         [](const QString &p) {
             // Extends the file one byte past HiveFile::LargestFile, so the size check alone must
             // refuse it.
             return writeBytes(p, kSystem)
                    && ::truncate(QFile::encodeName(p).constData(), HiveFile::LargestFile + 1) == 0;
         },
         "larger than 268435456 bytes"},
    };
    testsupport::AddressSpaceCeiling ceiling(qint64(2) << 30); // /dev/zero read to its end fails here
    // Each fault gets a fresh Registry that opens the intact files first and only then has
    // system.reg replaced.
    for (const Fault &fault : faults) {
        SCOPED_TRACE(fault.name);
        // Restores system.reg, because the previous pass removed or replaced it.
        ASSERT_TRUE(writeBytes(system(), kSystem));
        Registry prefix;
        ASSERT_TRUE(prefix.openPrefix(dir.path()));
        ASSERT_TRUE(QFile::remove(system()));
        ASSERT_TRUE(fault.make(system()));

        EXPECT_FALSE(prefix.reloadChanged());
        EXPECT_TRUE(prefix.errorString().contains(system())) << prefix.errorString().toStdString();
        EXPECT_TRUE(prefix.errorString().contains(QLatin1String(fault.why))) << prefix.errorString().toStdString();
        // Any failure code is accepted, as long as the change is not reported as a success.
        EXPECT_NE(prefix.createKey(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\New")), RegResult::Success);
        EXPECT_TRUE(prefix.errorString().contains(system())) << prefix.errorString().toStdString();
        // A regular file left in place must not be overwritten by a hive made of the change alone.
        // A folder, FIFO or link must still be there, and a removed file must stay absent.
        if (QFileInfo(system()).isFile()) // a FIFO or a device is never opened here either
            EXPECT_FALSE(readBytes(system()).contains("New")) << "a hive file made of the change alone";
        else if (fault.name != std::string("removed"))
            EXPECT_TRUE(QFileInfo(system()).exists() || QFileInfo(system()).isSymLink()) << "replaced by the change";
        else
            EXPECT_FALSE(QFileInfo::exists(system())) << "a hive file made of the change alone";
        // The failure is not cached away: reading again fails again.
        EXPECT_FALSE(prefix.reloadChanged()) << "the next read fails again";

        // Opened so, the prefix is refused with the same words.
        Registry fresh;
        // Checked only when something exists at the path, so the removed case is not opened again.
        if (QFileInfo::exists(system())) {
            EXPECT_FALSE(fresh.openPrefix(dir.path()));
            EXPECT_TRUE(fresh.errorString().contains(QLatin1String(fault.why))) << fresh.errorString().toStdString();
        }
        // Cleanup for the next pass. Only one of these calls fits what is at the path, and their
        // results are ignored.
        QDir().rmdir(system());
        QFile::remove(system());
    }
}

// A FIFO or a device where some Wine builds name their server's folder is never read: asking
// whether Wine runs on the prefix answers at once.
TEST_F(PrefixTest, AWineserverPointerThatIsNoFileIsNotRead)
{
    // A FIFO stands where the wineserver folder pointer is looked for. Reading it would block,
    // since nothing writes to it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("wineserver"))).constData(), 0600), 0);
    // canWrite must answer at once and must not take the FIFO for a running server.
    EXPECT_TRUE(reg.canWrite()) << "waited on a FIFO, or took it for a running server";
    ASSERT_TRUE(QFile::remove(dir.filePath(QStringLiteral("wineserver"))));
    // A link to a device that never ends.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), dir.filePath(QStringLiteral("wineserver"))));
    // Reading the device to its end would hit this ceiling instead of filling memory.
    testsupport::AddressSpaceCeiling ceiling(qint64(1) << 30);
    EXPECT_TRUE(reg.canWrite());
}

// A save that failed left the files as they were: dropping the changes gives back the read the
// stamp names, so what was built on that read still holds. Another program's write does not.
TEST_F(PrefixTest, DroppingChangesThatNoSaveWroteGivesBackTheSameRead)
{
    reg.setWriteThrough(false);
    // Stamps of the files as read, kept so that a later read can be compared against them.
    const QList<quint64> read = reg.readStamp();
    ASSERT_EQ(reg.deleteValue(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Run"),
                              QStringLiteral("Tool")),
              RegResult::Success);
    // The 4096-character value makes user.reg's new text larger than the size limit below.
    ASSERT_EQ(reg.setValue(HKEY_CURRENT_USER, QStringLiteral("Software\\Classes\\UserOnly"),
                           RegValue::fromString(QStringLiteral("Long"), QString(4096, QLatin1Char('x')))),
              RegResult::Success);
    {
        // system.reg's new text stays under the limit, but user.reg's does not, so the flush
        // fails.
        FileSizeLimit limit(4096); // user.reg's new text cannot be written: no file is replaced
        ASSERT_EQ(reg.flush(), RegResult::WriteFault);
    }
    // Dropping the unsaved changes re-reads files that no save touched, so the stamps match again.
    ASSERT_TRUE(reg.reload());
    EXPECT_EQ(reg.readStamp(), read);
    // No file counts as changed since the first read.
    EXPECT_TRUE(reg.changedSince(read).isEmpty()) << reg.changedSince(read).join(' ').toStdString();

    // A write by another program does change the stamp.
    ASSERT_TRUE(writeBytes(user(), kUser + "\n[Software\\\\Added] 1797100104\n"));
    ASSERT_TRUE(reg.reloadChanged());
    // Only the file that was written is reported.
    EXPECT_EQ(reg.changedSince(read), QStringList{user()});
}

// A repair changes both hives: the files must never end with one changed and the other not.
TEST_F(PrefixTest, AChangeToBothHivesIsSavedWholeOrNotAtAll)
{
    // Two ways the user hive's write can fail while the system hive's write alone would succeed.
    enum class Fault { UserFileTooLarge, UserFileLocked };
    // Each pass uses a fresh Registry over files restored at the end of the previous pass.
    for (const Fault fault : {Fault::UserFileTooLarge, Fault::UserFileLocked}) {
        SCOPED_TRACE(int(fault));
        Registry reg;
        ASSERT_TRUE(reg.openPrefix(dir.path()));
        reg.setWriteThrough(false);
        ASSERT_EQ(reg.deleteValue(HKEY_LOCAL_MACHINE,
                                  QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Run"),
                                  QStringLiteral("Tool")),
                  RegResult::Success);
        ASSERT_EQ(reg.setValue(HKEY_CURRENT_USER, QStringLiteral("Software\\Classes\\UserOnly"),
                               RegValue::fromString(QStringLiteral("Long"), QString(4096, QLatin1Char('x')))),
                  RegResult::Success);
        {
            // Only one fault is set up per pass. Both are released when the block ends, so the
            // later flush runs without them.
            std::optional<FileSizeLimit> limit;
            std::optional<testsupport::ImmutableFile> locked;
            if (fault == Fault::UserFileTooLarge) {
                limit.emplace(4096); // system.reg stays below it, user.reg does not
            } else {
                // Makes user.reg immutable. Where that cannot be done, the whole test is skipped,
                // not just this pass.
                locked.emplace(user());
                if (!locked->active())
                    GTEST_SKIP() << "chattr +i is not available here";
            }
            EXPECT_EQ(reg.flush(), RegResult::WriteFault);
        }
        // The error names the file that could not be written.
        EXPECT_TRUE(reg.errorString().contains(user())) << reg.errorString().toStdString();
        // system.reg is not written either, even though its own text would fit.
        EXPECT_EQ(readBytes(system()), kSystem);
        EXPECT_EQ(readBytes(user()), kUser);
        // No temporary file is left from either hive.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList({QStringLiteral("system.reg"), QStringLiteral("user.reg")}));
        // Both hives still count as holding unsaved changes, so a later flush writes them again.
        for (HiveFile *hive : reg.hives())
            EXPECT_TRUE(hive->isModified()) << hive->path().toStdString() << " counts as saved";

        // Once the fault is gone the same changes reach both files.
        ASSERT_EQ(reg.flush(), RegResult::Success) << reg.errorString().toStdString();
        EXPECT_FALSE(readBytes(system()).contains("tool.exe"));
        EXPECT_TRUE(readBytes(user()).contains("\"Long\"="));
        // Restores both files for the next pass, since the folder is shared.
        ASSERT_TRUE(writeBytes(system(), kSystem));
        ASSERT_TRUE(writeBytes(user(), kUser));
    }
}

} // namespace
