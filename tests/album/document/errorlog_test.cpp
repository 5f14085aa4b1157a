/*
 * Checks that AppendErrorLog adds one line per call to error.log in the given folder, as the time,
 * ">", three spaces and the message, and that it returns false when the log cannot be written.
 */
#include "album/document/errorlog.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace document;

namespace {

TEST(ErrorLog, AppendsMessageVerbatim)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    ASSERT_TRUE(AppendErrorLog(folder, QStringLiteral("12/11/2026 3:04:05 PM"), QStringLiteral("first")));
    // Printf and QString::arg placeholders in the message must come out as typed, not expanded or
    // dropped.
    ASSERT_TRUE(AppendErrorLog(folder, QStringLiteral("12/11/2026 3:04:06 PM"), QStringLiteral("100% %s %n %1")));
    QFile log(folder + QLatin1String("error.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(log.readAll(), QByteArray("12/11/2026 3:04:05 PM>   first\n"
                                        "12/11/2026 3:04:06 PM>   100% %s %n %1\n"));
}

TEST(ErrorLog, UnwritableLogReportsFalse)
{
    EXPECT_FALSE(AppendErrorLog(QStringLiteral("/nonexistent-folder/"), QStringLiteral("t"), QStringLiteral("m")));
}

} // namespace
