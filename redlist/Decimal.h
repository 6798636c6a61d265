#pragma once
// Real numbers as red-list tables read and write them, alike on every
// platform: std::from_chars and std::to_chars where the standard library has
// them for doubles, and the same results built from the C library where it
// has not (the WebAssembly build).

#include <string>
#include <string_view>

// The shortest decimal text that reads back as the same double: fixed or
// scientific notation, whichever is shorter, fixed on a tie ("30", "1e+20").
std::string ShortestDecimal(double value);
// The same, always built from the C library's formatting.
std::string ShortestDecimalFromPrintf(double value);

// Reads all of `text` as a finite decimal number: an optional "-", digits
// with an optional fraction, an optional exponent. Returns false, leaving
// `value` alone, for any other text and for a value out of range.
bool ReadDecimal(std::string_view text, double& value);
// The same, always built from the C library's conversion.
bool ReadDecimalFromStrtod(std::string_view text, double& value);
