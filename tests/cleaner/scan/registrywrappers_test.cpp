/*
 * Checks the text GetSubKeyValue gives for each registry value type: strings come back as stored,
 * a multi-string gives its first entry, a DWORD is read as a signed 32-bit number, binary data
 * gives empty text, and a 300-character string comes back whole.
 */
#include "cleaner/scan/registrywrappers.h"

#include <gtest/gtest.h>

using namespace registry;
using namespace scan;

TEST(GetSubKeyValue, TextOfEachValueType)
{
    const struct
    {
        RegValue value;
        const char *text;
    } cases[] = {
        {RegValue::fromString(QStringLiteral("a"), QStringLiteral("C:\\x\\y.dll")), "C:\\x\\y.dll"},
        {RegValue::fromMultiString(QStringLiteral("b"), {QStringLiteral("a.dll"), QStringLiteral("b.dll")}), "a.dll"},
        {RegValue::fromDWord(QStringLiteral("c"), 4294967295u), "-1"},
        {RegValue::fromDWord(QStringLiteral("d"), 1u), "1"},
        // Expandable strings read as stored; the walk expands them.
        {RegValue::fromString(QStringLiteral("e"), QStringLiteral("%SystemRoot%\\x.dll"), REG_EXPAND_SZ),
         "%SystemRoot%\\x.dll"},
        {RegValue::fromBinary(QStringLiteral("f"), QByteArray("C\0:\0", 4)), ""},
        {RegValue::fromString(QStringLiteral("g"), QString(300, QLatin1Char('x'))), nullptr},
    };
    for (const auto &c : cases) {
        // A null text means the expected result is the 300-character string itself, built here
        // rather than written out as a literal. Example: 4294967295 has all 32 bits set, so read
        // as signed it becomes "-1".
        const QString expected = c.text ? QString::fromLatin1(c.text) : QString(300, QLatin1Char('x'));
        EXPECT_EQ(GetSubKeyValue(c.value), expected) << c.value.name().toStdString();
    }
}
