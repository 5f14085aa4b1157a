// Reading a whole file that anything may stand in for: a FIFO nobody writes to, a device that
// never ends, a folder, a file larger than its reader allows.
#include "platform/fileio/regularfile.h"
#include "tests/support/memoryuse.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace fileio;
using testsupport::writeBytes;

namespace {

using Outcome = RegularFile::Outcome;

struct Case
{
    const char *name;
    Outcome outcome;
    const char *reason; // part of the reason given; empty: none asked for
};

class ReadRegularFile : public ::testing::Test
{
protected:
    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir;
};

} // namespace

TEST_F(ReadRegularFile, TakesOnlyARegularFileOfAtMostTheBound)
{
    ASSERT_TRUE(writeBytes(path("hive"), "WINE REGISTRY Version 2\n"));
    ASSERT_TRUE(writeBytes(path("large"), QByteArray(65, 'x')));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("fifo")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link("/dev/zero", path("zero")));
    ASSERT_TRUE(QDir().mkdir(path("folder")));
    ASSERT_TRUE(QFile::link(path("nowhere"), path("dangling")));

    const Case cases[] = {
        {"hive", Outcome::Read, ""},
        {"large", Outcome::Refused, "it holds 65 bytes, more than the 64 that are read at most"},
        {"fifo", Outcome::Refused, "it is a FIFO, not a regular file"},
        {"zero", Outcome::Refused, "it is a character device, not a regular file"},
        {"folder", Outcome::Refused, "it is a folder, not a regular file"},
        {"dangling", Outcome::Missing, ""},
        {"absent", Outcome::Missing, ""},
    };
    // Were /dev/zero read to its end, the read would fail here instead of filling the machine.
    testsupport::AddressSpaceCeiling ceiling(qint64(1) << 30);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const RegularFile file = readRegularFile(path(c.name), 64);
        EXPECT_EQ(file.outcome, c.outcome) << file.error.toStdString();
        EXPECT_TRUE(file.error.contains(QString::fromLatin1(c.reason))) << file.error.toStdString();
        if (c.outcome != Outcome::Read)
            EXPECT_TRUE(file.bytes.isEmpty());
    }
    const RegularFile hive = readRegularFile(path("hive"), 64);
    EXPECT_EQ(hive.bytes, "WINE REGISTRY Version 2\n");
    EXPECT_TRUE(S_ISREG(hive.status.st_mode));
    EXPECT_EQ(hive.status.st_size, 24);
}
