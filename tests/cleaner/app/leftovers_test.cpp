// What a kill leaves of the program's writes is removed at the next start, and nothing else: not
// another program's files, not a folder or a link of the same name, and nothing in the Backup
// folder while a repair of another instance works there.
#include "cleaner/app/leftovers.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace app;
using testsupport::writeBytes;

namespace {

QStringList entries(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

} // namespace

TEST(Leftovers, OnlyTheProgramsOwnTemporaryFilesAreRemoved)
{
    QTemporaryDir dir;
    const QString prefix = dir.path() + "/prefix", backups = dir.path() + "/Backup";
    for (const char *name : {"system.reg", ".~1z141z3.tmp", ".~k2.old", ".~lock.system.reg#", "notes.tmp",
                             ".~toolong12.tmp", ".~ab.tmp.x"})
        ASSERT_TRUE(writeBytes(prefix + "/" + name, "x"));
    ASSERT_TRUE(QDir().mkpath(prefix + "/.~dir.tmp"));
    ASSERT_TRUE(QFile::link(prefix + "/system.reg", prefix + "/.~link.tmp"));
    for (const char *name : {"SaltruneBK300.bkp", "SaltruneBK300.zip", "SaltruneBK300.zip.aB3xYz", ".~q.tmp",
                             "Other.zip.aB3xYz", "SaltruneBK300.zip.toolong"})
        ASSERT_TRUE(writeBytes(backups + "/" + name, "x"));

    {
        const BackupFolderInUse repairing(backups); // another instance's repair
        EXPECT_EQ(removeLeftovers(prefix, backups).size(), 2);
        EXPECT_EQ(entries(backups).size(), 6) << "removed while a repair worked there";
    }
    EXPECT_EQ(removeLeftovers(prefix, backups).size(), 2);
    EXPECT_EQ(entries(prefix), QStringList({".~ab.tmp.x", ".~dir.tmp", ".~link.tmp", ".~lock.system.reg#",
                                            ".~toolong12.tmp", "notes.tmp", "system.reg"}));
    EXPECT_EQ(entries(backups),
              QStringList({"Other.zip.aB3xYz", "SaltruneBK300.bkp", "SaltruneBK300.zip", "SaltruneBK300.zip.toolong"}));
}
