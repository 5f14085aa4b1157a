/*
 * WinePrefixEnvironment::open returns null and fills the error text both for a folder that does
 * not exist, where the text names it, and for an existing folder that is no prefix.
 */
#include "cleaner/scan/wineprefixenvironment.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace scan;

TEST(WinePrefixEnvironment, NoPrefixIsSaidPlainly)
{
    QTemporaryDir home;
    const QString missing = home.filePath(QStringLiteral(".wine"));
    QString error;
    EXPECT_EQ(WinePrefixEnvironment::open(missing, &error), nullptr);
    EXPECT_TRUE(error.contains(missing)) << error.toStdString();

    QString notAPrefix;
    EXPECT_EQ(WinePrefixEnvironment::open(home.path(), &notAPrefix), nullptr);
    EXPECT_FALSE(notAPrefix.isEmpty());
}
