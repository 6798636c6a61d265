#include "platform/Convert.h"

#include <charconv>
#include <limits>

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::size_t HexPrefixLength(std::string_view s) {
  if (s.starts_with("0x") || s.starts_with("0X")) return 2;
  if (s.starts_with('$') || s.starts_with('x') || s.starts_with('X')) return 1;
  return 0;
}

}  // namespace

bool TryStrToInt(std::string_view text, std::int32_t& value) {
  std::size_t i = text.find_first_not_of(' ');
  if (i == std::string_view::npos) return false;
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
  const std::string_view rest = text.substr(i);

  if (const std::size_t prefix = HexPrefixLength(rest)) {
    const std::string_view digits = rest.substr(prefix);
    if (digits.empty() || digits.size() > 8) return false;
    std::uint32_t pattern = 0;
    for (char c : digits) {
      const int d = HexDigit(c);
      if (d < 0) return false;
      pattern = pattern * 16u + static_cast<std::uint32_t>(d);
    }
    value = static_cast<std::int32_t>(pattern);
    return true;
  }

  if (rest.empty()) return false;
  constexpr std::int64_t limit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  std::int64_t magnitude = 0;
  for (char c : rest) {
    if (c < '0' || c > '9') return false;
    magnitude = magnitude * 10 + (c - '0');
    if (magnitude > limit) return false;
  }
  if (!negative && magnitude == limit) return false;
  value = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
  return true;
}

std::string IntToStr(std::int64_t value) { return std::to_string(value); }

std::string FloatToFixed(double value, int decimals, std::string_view decimalSeparator) {
  char buffer[400];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  std::string text(buffer, result.ptr);
  if (const std::size_t point = text.find('.'); point != std::string::npos)
    text.replace(point, 1, decimalSeparator);
  return text;
}
