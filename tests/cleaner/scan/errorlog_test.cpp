/*
 * Checks the scan's error log. Each entry, whether written by WriteErrorLog or by trapErrors
 * catching a ScanError, adds five CR LF-ended lines to the file set by setErrorLogFile. The error
 * number comes first, the message second and the routine name fifth. A log path that cannot be
 * written to must neither stop the caller nor leave a file behind.
 */
#include "cleaner/scan/errorlog.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace scan;

TEST(ErrorLog, EntriesAppendFiveLinesEach)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ErrSaltrune.txt"));
    setErrorLogFile(path);
    // Arguments run routine, number, message, while the file puts the number first and the routine
    // last.
    WriteErrorLog(QStringLiteral("EndScan of frmMain"), 5, QStringLiteral("Invalid procedure call or argument"));
    // trapErrors runs the lambda, catches the thrown ScanError and logs its number 13 and message
    // under the name "QueryValue", as the second entry.
    trapErrors(QStringLiteral("QueryValue"), [] { throw ScanError(QStringLiteral("Type mismatch"), 13); });
    setErrorLogFile(QString());

    QFile log(path);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    QList<QByteArray> lines = log.readAll().split('\n');
    // Ten lines each ending in '\n' split into eleven pieces, the last one empty.
    ASSERT_EQ(lines.size(), 11); // ten lines, each ended by CR LF
    EXPECT_EQ(lines[0], " 5 \r");
    EXPECT_EQ(lines[1], "Invalid procedure call or argument\r");
    EXPECT_EQ(lines[4], "EndScan of frmMain\r");
    EXPECT_EQ(lines[5], " 13 \r");
    EXPECT_EQ(lines[6], "Type mismatch\r");
    EXPECT_EQ(lines[9], "QueryValue\r");
}

TEST(ErrorLog, UnwritableLogDoesNotStopTheCaller)
{
    // Folders cannot be created under /proc, so this log path can never be written.
    setErrorLogFile(QStringLiteral("/proc/no-such-folder/ErrSaltrune.txt"));
    // A ScanError built from a message alone; trapErrors returns false because the call threw, and
    // the test goes on past it.
    EXPECT_FALSE(trapErrors(QStringLiteral("GetTarget"), [] { throw ScanError(QStringLiteral("x")); }));
    WriteErrorLog(QStringLiteral("EndScan of frmMain"), 5, QStringLiteral("x"));
    setErrorLogFile(QString());
    // Neither call created the file.
    EXPECT_FALSE(QFile::exists(QStringLiteral("/proc/no-such-folder/ErrSaltrune.txt")));
}
