#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// Whole numbers in text as the class library read and wrote them.
//
// Accepted: leading blanks (spaces), one optional "+" or "-", then either
// decimal digits or a hexadecimal number introduced by "$", "0x" or "0X".
// Nothing may follow the digits, not even a blank. Decimal values must lie in
// -2147483648..2147483647; hexadecimal digits give a 32-bit pattern up to
// FFFFFFFF read as signed ("$FFFFFFFF" is -1), the sign applied afterwards.
namespace core {

std::optional<std::int32_t> parseInt(const QString &text);

// Throws ConvertError "'<text>' is not a valid integer value" on failure.
std::int32_t StrToInt(const QString &text);

std::int32_t StrToIntDef(const QString &text, std::int32_t fallback);

QString IntToStr(std::int64_t value);

} // namespace core
