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

// Trunc(v * scale) with the product formed in extended precision, mostly
// reached in double precision. REQUIRES: the result fits in 32 bits.
std::int32_t TruncProduct(std::int32_t v, double scale);

// Plain decimal digits, a minus sign for negatives, no grouping.
std::string IntToStr(std::int64_t value);
