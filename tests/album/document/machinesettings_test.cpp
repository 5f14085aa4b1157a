/*
 * Tests HiveMachineSettings, which keeps machine settings in one text hive file. A first
 * ReadMachineSettings writes its FileMask and LastProfile defaults into a new hive. A batch given
 * to writeAllChecked reaches disk in a single save, or leaves both the file and the values read
 * back unchanged.
 */
#include "album/document/hivemachinesettings.h"

#include "tests/support/filefaults.h"
#include "tests/support/testfiles.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace document;

namespace {

TEST(MachineSettings, FirstStartWritesTwoKeysIntoTheHive)
{
    QTemporaryDir dir;
    const QString hive = dir.path() + QLatin1String("/album.reg");
    {
        HiveMachineSettings settings(hive);
        ProgramValues values;
        ReadMachineSettings(settings, values.files, values.machine);
        EXPECT_EQ(values.files.ProfileName, QStringLiteral("default.prf"));
    }
    HiveMachineSettings again(hive);
    EXPECT_EQ(again.value(QStringLiteral("FileMask")), QStringLiteral("*.jpg;*.gif;*.png"));
    EXPECT_EQ(again.value(QStringLiteral("LastProfile")), QStringLiteral("default.prf"));
    // Only the two keys named in the test are written on a first start; SmallFileSize stays out of
    // the hive.
    EXPECT_FALSE(again.exists(QStringLiteral("SmallFileSize")));
    QFile file(hive);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.startsWith("WINE REGISTRY Version 2"));
    // Backslashes in the key path are doubled in the file, so the C++ literal has four per
    // separator.
    EXPECT_TRUE(text.contains("[SOFTWARE\\\\Morvane Software\\\\Thumbs\\\\FileMask]"));
}

// The JPEG dialog's two qualities go into one save of the hive file: when it fails, neither is
// stored, on disk or in what the settings read afterwards.
TEST(MachineSettings, SeveralSettingsAreStoredInOneSaveOrNotAtAll)
{
    QTemporaryDir dir;
    const QString hive = dir.path() + QLatin1String("/album.reg");
    HiveMachineSettings settings(hive);
    settings.write(QStringLiteral("Compression1"), QStringLiteral("80"));
    // The bytes after the one successful write are what the failed batch must leave in place.
    const QByteArray before = testsupport::readBytes(hive);
    const QList<std::pair<QString, QString>> qualities = {{QStringLiteral("Compression1"), QStringLiteral("55")},
                                                          {QStringLiteral("Compression2"), QStringLiteral("66")}};
    {
        // The save is attempted while a 64-byte file size limit is in force, so it must fail and
        // set error.
        const testsupport::FileSizeLimit full(64);
        QString error;
        EXPECT_FALSE(settings.writeAllChecked(qualities, &error));
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_EQ(settings.value(QStringLiteral("Compression1")), QStringLiteral("80"));
    EXPECT_FALSE(settings.exists(QStringLiteral("Compression2")));
    EXPECT_EQ(testsupport::readBytes(hive), before);

    // Once the limit is gone, the same batch succeeds and a fresh reader sees both values.
    QString error;
    ASSERT_TRUE(settings.writeAllChecked(qualities, &error)) << error.toStdString();
    const HiveMachineSettings again(hive);
    EXPECT_EQ(again.value(QStringLiteral("Compression1")), QStringLiteral("55"));
    EXPECT_EQ(again.value(QStringLiteral("Compression2")), QStringLiteral("66"));
}

} // namespace
