#pragma once
// Number texts as the window reads and writes them.

#include <cstdint>
#include <string>
#include <string_view>

// Reads a signed 32-bit integer: any number of leading spaces, an optional
// "+" or "-", then decimal digits within -2147483648 .. 2147483647, or one of
// "$", "x", "X", "0x", "0X" and one to eight hexadecimal digits taken as a
// 32-bit pattern (a sign before them changes nothing); nothing may follow.
// Returns false, leaving `value` alone, for any other text.
bool TryStrToInt(std::string_view text, std::int32_t& value);

// Plain decimal digits, a minus sign for negatives, no grouping.
std::string IntToStr(std::int64_t value);

// Fixed notation with `decimals` digits after the separator, no grouping.
// REQUIRES: a finite value.
std::string FloatToFixed(double value, int decimals, std::string_view decimalSeparator);
