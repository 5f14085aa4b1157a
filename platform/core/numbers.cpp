/*
 * Parses whole numbers in one pass. parseInt skips leading spaces and one sign, then gives the
 * rest either to the hex digit reader or to the decimal one. Each reader rejects any character
 * that is not a digit, up to the end of the text, and stops as soon as the value leaves its range.
 * StrToInt and StrToIntDef differ only in what a failure gives: an exception or the fallback.
 */
#include "platform/core/numbers.h"

#include "platform/core/error.h"

namespace core {

namespace {

// Gives -1 for a character that is not a hex digit; the caller turns that into a failure of the
// whole text.
int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// "$" is tested first. A "0" not followed by x or X is not a hex start, so "0" and "07" go on to
// the decimal reader.
bool isHexStart(const QString &text, qsizetype at, qsizetype *digitsAt)
{
    if (at < text.size() && text.at(at) == u'$') {
        *digitsAt = at + 1;
        return true;
    }
    if (at + 1 < text.size() && text.at(at) == u'0' && (text.at(at + 1) == u'x' || text.at(at + 1) == u'X')) {
        *digitsAt = at + 2;
        return true;
    }
    return false;
}

std::optional<std::uint32_t> parseHexDigits(const QString &text, qsizetype at)
{
    // An empty digit run, as in "$" or "0x" alone, is a failure.
    if (at >= text.size())
        return std::nullopt;
    std::uint64_t value = 0;
    for (; at < text.size(); ++at) {
        const int digit = hexDigit(text.at(at));
        if (digit < 0)
            return std::nullopt;
        value = value * 16 + std::uint64_t(digit);
        // The 64-bit accumulator lets the test run before anything can overflow: "100000000"
        // passes FFFFFFFF on its ninth digit and fails.
        if (value > 0xFFFFFFFFu)
            return std::nullopt;
    }
    return std::uint32_t(value);
}

// Magnitude up to 2147483648, the largest a negative number needs.
std::optional<std::uint32_t> parseDecimalDigits(const QString &text, qsizetype at)
{
    if (at >= text.size())
        return std::nullopt;
    std::uint64_t value = 0;
    for (; at < text.size(); ++at) {
        const char16_t u = text.at(at).unicode();
        if (u < u'0' || u > u'9')
            return std::nullopt;
        value = value * 10 + std::uint64_t(u - u'0');
        // The bound is 2147483648 so that "-2147483648" can pass; parseInt rejects that magnitude
        // when there is no minus sign.
        if (value > 2147483648u)
            return std::nullopt;
    }
    return std::uint32_t(value);
}

} // namespace

std::optional<std::int32_t> parseInt(const QString &text)
{
    qsizetype at = 0;
    // Only spaces are skipped; a leading tab makes the text invalid.
    while (at < text.size() && text.at(at) == u' ')
        ++at;
    bool negative = false;
    if (at < text.size() && (text.at(at) == u'-' || text.at(at) == u'+')) {
        negative = text.at(at) == u'-';
        ++at;
    }

    qsizetype digitsAt = 0;
    if (isHexStart(text, at, &digitsAt)) {
        const auto bits = parseHexDigits(text, digitsAt);
        if (!bits)
            return std::nullopt;
        // Two's complement in unsigned arithmetic, so 0x80000000 negated stays defined.
        const std::uint32_t result = negative ? 0u - *bits : *bits;
        return std::int32_t(result);
    }

    const auto magnitude = parseDecimalDigits(text, at);
    if (!magnitude)
        return std::nullopt;
    if (negative)
        return std::int32_t(-std::int64_t(*magnitude));
    // "2147483648" with no minus sign fails here.
    if (*magnitude > 2147483647u)
        return std::nullopt;
    return std::int32_t(*magnitude);
}

std::int32_t StrToInt(const QString &text)
{
    if (const auto value = parseInt(text))
        return *value;
    // The message quotes the text exactly as it was given, blanks included.
    throw ConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
}

std::int32_t StrToIntDef(const QString &text, std::int32_t fallback)
{
    return parseInt(text).value_or(fallback);
}

QString IntToStr(std::int64_t value)
{
    return QString::number(value);
}

} // namespace core
