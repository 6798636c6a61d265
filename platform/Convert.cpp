#include "platform/Convert.h"

#include <limits>

namespace {

template <typename Char>
int HexDigit(Char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

template <typename Char>
std::size_t HexPrefixLength(std::basic_string_view<Char> s) {
  if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) return 2;
  if (!s.empty() && (s[0] == '$' || s[0] == 'x' || s[0] == 'X')) return 1;
  return 0;
}

template <typename Char>
bool ReadInteger(std::basic_string_view<Char> text, std::int32_t& value) {
  std::size_t i = text.find_first_not_of(Char{' '});
  if (i == std::basic_string_view<Char>::npos) return false;
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
  const std::basic_string_view<Char> rest = text.substr(i);

  if (const std::size_t prefix = HexPrefixLength(rest)) {
    const std::basic_string_view<Char> digits = rest.substr(prefix);
    if (digits.empty() || digits.size() > 8) return false;
    std::uint32_t pattern = 0;
    for (Char c : digits) {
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
  for (Char c : rest) {
    if (c < '0' || c > '9') return false;
    magnitude = magnitude * 10 + (c - '0');
    if (magnitude > limit) return false;
  }
  if (!negative && magnitude == limit) return false;
  value = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
  return true;
}

}  // namespace

bool TryStrToInt(std::string_view text, std::int32_t& value) { return ReadInteger(text, value); }

bool TryStrToInt(std::u16string_view text, std::int32_t& value) { return ReadInteger(text, value); }

std::int32_t TruncExtendedProduct(std::int32_t v, double scale) { return v == 0 ? 0 : Trunc(TExtended(v) * scale); }

std::int32_t Trunc(const TExtended& value) { return static_cast<std::int32_t>(value.Truncated()); }

std::string IntToStr(std::int64_t value) { return std::to_string(value); }
