#pragma once
// The names a red list's reading options take, the same for vanterra-batch's
// --encoding and --delimiter, the page and R: an encoding by any of its
// names, letter case aside; a delimiter as itself or, for a tab, by name.
// Standard library only.

#include <optional>
#include <string_view>

#include "redlist/TextEncoding.h"

// "utf-8" and "utf8" name UTF-8; "cp932", "shift_jis", "shift-jis" and "sjis"
// name CP932.
std::optional<TEncoding> EncodingNamed(std::string_view name);
// What EncodingNamed takes, as an error says it.
inline constexpr std::string_view EncodingNamesText = "utf-8 or cp932";

// "," and ";" name themselves; a tab character, "\t" and "tab" name the tab.
std::optional<char> DelimiterNamed(std::string_view name);
// What DelimiterNamed takes, as an error says it.
inline constexpr std::string_view DelimiterNamesText = ", ; or tab";
