#pragma once
// Number texts as the window reads and writes them.

#include <cstdint>
#include <string>
#include <string_view>

#include "extended/Extended.h"

// Reads a signed 32-bit integer: any number of leading spaces, an optional
// "+" or "-", then decimal digits within -2147483648 .. 2147483647, or one of
// "$", "x", "X", "0x", "0X" and one to eight hexadecimal digits taken as a
// 32-bit pattern (a sign before them changes nothing); nothing may follow.
// Returns false, leaving `value` alone, for any other text.
bool TryStrToInt(std::string_view text, std::int32_t& value);
// The same for UTF-16 text, as the window's fields hold it.
bool TryStrToInt(std::u16string_view text, std::int32_t& value);

// A real number truncated toward zero, as fast as a double conversion.
// REQUIRES: the result fits in 32 bits.
std::int32_t Trunc(const TExtended& value);

// Trunc(v * scale) with the product formed in extended precision.
// REQUIRES: the result fits in 32 bits.
std::int32_t TruncExtendedProduct(std::int32_t v, double scale);

// The same, mostly reached in double precision, and inline: the chart places
// a hundred thousand points a Calculate with it. The double product lies
// within 2^-52 of the extended one, relatively, so it truncates the same way
// unless it is that close to an integer.
inline std::int32_t TruncProduct(std::int32_t v, double scale) {
  const double product = v * scale;
  if (product > 0 && product < 0x1p31) {
    const auto whole = static_cast<std::int32_t>(product);
    const double margin = product * 0x1p-45;
    if (product - whole > margin && whole + 1 - product > margin) return whole;
  }
  return TruncExtendedProduct(v, scale);
}

// Plain decimal digits, a minus sign for negatives, no grouping.
std::string IntToStr(std::int64_t value);
