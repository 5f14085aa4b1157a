/*
 * Checks cInifile as the backup file uses it. setPath names the file, setSection and setKey choose
 * where setValue writes and Value reads. EnumerateAllSections and EnumerateCurrentSection fill a
 * caller's list together with its count.
 */
#include "cleaner/scan/inifile.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace scan;

TEST(cInifile, WritesReadsAndEnumeratesLikeABackupFile)
{
    QTemporaryDir dir;
    cInifile ini;
    ini.setPath(dir.filePath(QStringLiteral("SaltruneBK1.bkp")));

    // Starting values that must be overwritten: before anything is written, the enumeration clears
    // the stale list and sets the count to 0.
    int count = -1;
    QStringList names{QStringLiteral("stale")};
    ini.EnumerateAllSections(names, count);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(names.isEmpty());

    // 3 + 300 + 4 = 307 characters, long enough to show that a value is read back whole.
    const QString longValue = QStringLiteral("C:\\") + QString(300, QLatin1Char('x')) + QStringLiteral(".dll");
    ini.setSection(QStringLiteral("Restore: 3"));
    ini.setKey(QStringLiteral("MainKey"));
    ini.setValue(QStringLiteral("-2147483646"));
    // Success reports whether the last write worked.
    ASSERT_TRUE(ini.Success());
    ini.setKey(QStringLiteral("KeyName"));
    // A value with an embedded NUL; it reads back at the KeyName check as "AppPath", with the NUL
    // dropped and the text after it kept.
    ini.setValue(QStringLiteral("App") + QChar(0) + QStringLiteral("Path"));
    ini.setKey(QStringLiteral("KeyValue"));
    ini.setValue(longValue);

    EXPECT_EQ(ini.Value(), longValue); // read whole: a cut value would be restored cut
    ini.setKey(QStringLiteral("KeyName"));
    EXPECT_EQ(ini.Value(), QStringLiteral("AppPath"));
    ini.setKey(QStringLiteral("Missing"));
    // A key that is absent reads as a null QString.
    EXPECT_EQ(ini.Value(), QString());

    ini.EnumerateCurrentSection(names, count);
    // Keys are listed in the order they were first written.
    EXPECT_EQ(count, 3);
    EXPECT_EQ(names, (QStringList{QStringLiteral("MainKey"), QStringLiteral("KeyName"), QStringLiteral("KeyValue")}));
    ini.EnumerateAllSections(names, count);
    EXPECT_EQ(names, QStringList{QStringLiteral("Restore: 3")});
}
