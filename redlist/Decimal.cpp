#include "redlist/Decimal.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

std::string ShortestDecimalFromPrintf(double value) {
  if (!std::isfinite(value)) return std::isnan(value) ? "nan" : value < 0 ? "-inf" : "inf";
  // The fewest significant digits that read back exactly, in scientific form.
  char scientific[40];
  for (int digits = 1; digits <= 17; ++digits) {
    std::snprintf(scientific, sizeof scientific, "%.*e", digits - 1, value);
    if (std::strtod(scientific, nullptr) == value) break;
  }
  // The same digits in fixed notation: as many decimals as the exponent leaves.
  const std::string_view s = scientific;
  const std::size_t e = s.find('e');
  const int exponent = std::atoi(scientific + e + 1);
  const auto mantissaDigits = std::count_if(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(e),
                                            [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
  const int decimals = std::max(0, static_cast<int>(mantissaDigits) - 1 - exponent);
  char fixed[400];
  std::snprintf(fixed, sizeof fixed, "%.*f", decimals, value);
  const std::string_view f = fixed;
  return f.size() <= s.size() ? std::string(f) : std::string(s);
}

bool ReadDecimalFromStrtod(std::string_view text, double& value) {
  // The text must be all number: checked here, since strtod also takes
  // spaces, a plus sign, hexadecimal and words.
  std::size_t i = 0;
  if (i < text.size() && text[i] == '-') ++i;
  std::size_t digits = 0;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t exponentDigits = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++exponentDigits;
    if (exponentDigits == 0) return false;
  }
  if (i != text.size()) return false;
  const std::string copy(text);
  errno = 0;
  const double read = std::strtod(copy.c_str(), nullptr);
  if (errno == ERANGE || !std::isfinite(read)) return false;
  value = read;
  return true;
}

#if defined(__cpp_lib_to_chars)

std::string ShortestDecimal(double value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

bool ReadDecimal(std::string_view text, double& value) {
  double read = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), read);
  if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(read)) return false;
  value = read;
  return true;
}

#else

std::string ShortestDecimal(double value) { return ShortestDecimalFromPrintf(value); }

bool ReadDecimal(std::string_view text, double& value) { return ReadDecimalFromStrtod(text, value); }

#endif
