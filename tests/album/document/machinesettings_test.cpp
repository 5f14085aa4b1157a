#include "album/document/hivemachinesettings.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace document;
using namespace registry;

namespace {

TEST(MachineSettings, FirstStartWritesTwoKeysIntoTheHive)
{
    QTemporaryDir dir;
    const QString hive = dir.path() + QLatin1String("/album.reg");
    {
        HiveMachineSettings settings(hive);
        ProgramValues values;
        ReadMachineSettings(settings, values);
        EXPECT_EQ(values.ProfileName, QStringLiteral("default.prf"));
    }
    HiveMachineSettings again(hive);
    EXPECT_EQ(again.value(QStringLiteral("FileMask")), QStringLiteral("*.jpg;*.gif;*.png"));
    EXPECT_EQ(again.value(QStringLiteral("LastProfile")), QStringLiteral("default.prf"));
    EXPECT_FALSE(again.exists(QStringLiteral("SmallFileSize")));
    QFile file(hive);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.startsWith("WINE REGISTRY Version 2"));
    EXPECT_TRUE(text.contains("[SOFTWARE\\\\Morvane Software\\\\Thumbs\\\\FileMask]"));
}

} // namespace
