/*
 * Checks core's integer parsing against one table of texts. parseInt must give an optional,
 * StrToIntDef must fall back to a given default, and StrToInt must throw ConvertError, and all
 * three must agree on every case. The table covers several forms: decimal with an optional sign
 * and leading spaces, hex after $ or 0x in either case, and hex that wraps into the negative
 * 32-bit range, as $FFFFFFFF gives -1. Overflow, a trailing space, a tab, a fraction and empty
 * text are all refused. Separate tests check that a failure message quotes the text and that
 * IntToStr prints the lowest int32.
 */
#include "platform/core/error.h"
#include "platform/core/numbers.h"

#include <gtest/gtest.h>

using namespace core;

namespace {

struct Case
{
    const char *text;
    // nullopt marks a text that every parser must refuse.
    std::optional<std::int32_t> value;
};

const Case cases[] = {
    {"0", 0},
    {"42", 42},
    {"   42", 42},
    {"+42", 42},
    {"-42", -42},
    {"  -7", -7},
    {"007", 7},
    {"$FF", 255},
    {"$ff", 255},
    {"0x1A", 26},
    {"0X1a", 26},
    {"-$10", -16},
    {"$7FFFFFFF", 2147483647},
    {"$FFFFFFFF", -1},
    {"$80000000", -2147483647 - 1},
    {"2147483647", 2147483647},
    {"-2147483648", -2147483647 - 1},
    {"2147483648", std::nullopt},
    {"-2147483649", std::nullopt},
    {"$100000000", std::nullopt},
    {"99999999999999999999", std::nullopt},
    {"", std::nullopt},
    {"   ", std::nullopt},
    {"-", std::nullopt},
    {"+-1", std::nullopt},
    {"$", std::nullopt},
    {"0x", std::nullopt},
    {"12 ", std::nullopt},
    {"1 2", std::nullopt},
    {"12px", std::nullopt},
    {"1.5", std::nullopt},
    {"\t12", std::nullopt},
    {"$G1", std::nullopt},
    {"abc", std::nullopt},
    {"\xd9\xa3", std::nullopt}, // Arabic-Indic digit three is no digit here
};

} // namespace

TEST(Numbers, ParsesAsTheClassLibraryDid)
{
    for (const Case &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseInt(text), c.value);
        // -99 is the value of no accepted case in the table, so a refused text shows as -99 and
        // cannot be taken for a parsed one.
        EXPECT_EQ(StrToIntDef(text, -99), c.value.value_or(-99));
        if (c.value)
            EXPECT_EQ(StrToInt(text), *c.value);
        else
            EXPECT_THROW(StrToInt(text), ConvertError);
    }
}

TEST(Numbers, FailureMessageQuotesTheText)
{
    try {
        StrToInt(QStringLiteral("12px"));
        FAIL() << "no exception";
    } catch (const Error &e) {
        EXPECT_EQ(e.message(), QStringLiteral("'12px' is not a valid integer value"));
        EXPECT_STREQ(e.what(), "'12px' is not a valid integer value");
    }
    try {
        // A null QString is refused too, and its message quotes it as two bare quotes.
        StrToInt(QString());
        FAIL() << "no exception";
    } catch (const Error &e) {
        EXPECT_EQ(e.message(), QStringLiteral("'' is not a valid integer value"));
    }
}

TEST(Numbers, IntToStr)
{
    EXPECT_EQ(IntToStr(-2147483647 - 1), QStringLiteral("-2147483648"));
    EXPECT_EQ(IntToStr(0), QStringLiteral("0"));
}
