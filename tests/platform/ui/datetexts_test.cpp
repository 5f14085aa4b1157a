/*
 * Checks the US-style text forms: month/day/year dates without leading zeros, twelve-hour times
 * with seconds, and a date-time that drops its time part at exactly midnight.
 */
#include "platform/ui/datetexts.h"

#include <gtest/gtest.h>

using namespace ui;

TEST(DateTexts, ShortDateLongTimeAndGeneral)
{
    EXPECT_EQ(shortDateText(QDate(2026, 12, 1)), QStringLiteral("12/1/2026"));
    EXPECT_EQ(shortDateText(QDate(2026, 3, 14)), QStringLiteral("3/14/2026"));
    EXPECT_EQ(longTimeText(QTime(15, 4, 5)), QStringLiteral("3:04:05 PM"));
    // Hour zero reads as 12 AM.
    EXPECT_EQ(longTimeText(QTime(0, 0, 1)), QStringLiteral("12:00:01 AM"));
    EXPECT_EQ(longTimeText(QTime(12, 30, 0)), QStringLiteral("12:30:00 PM"));

    EXPECT_EQ(dateTimeText(QDateTime(QDate(2026, 12, 11), QTime(9, 5, 7))), QStringLiteral("12/11/2026 9:05:07 AM"));
    EXPECT_EQ(dateTimeText(QDateTime(QDate(2026, 12, 11), QTime(0, 0))), QStringLiteral("12/11/2026"));
}
