#include "redlist/ShownText.h"

namespace {

// The length of the UTF-8 character starting with `lead`; 1 for a byte that starts none.
std::size_t CharacterLength(unsigned char lead) {
  if (lead >= 0xF0 && lead < 0xF8) return 4;
  if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
  if (lead >= 0xC2) return 2;
  return 1;
}

// The code point of the well-formed character of `length` bytes at `at`; -1 where it is not one.
long CodePoint(std::string_view text, std::size_t at, std::size_t length) {
  if (length == 1 || at + length > text.size()) return -1;
  auto point = static_cast<long>(static_cast<unsigned char>(text[at]) & (0x7F >> length));
  for (std::size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(text[at + i]);
    if ((byte & 0xC0) != 0x80) return -1;
    point = point << 6 | (byte & 0x3F);
  }
  return point;
}

bool IsHiddenControl(long point) {
  return (point >= 0x80 && point <= 0x9F) || point == 0x061C || point == 0x200E || point == 0x200F ||
         (point >= 0x202A && point <= 0x202E) || (point >= 0x2066 && point <= 0x2069);
}

std::string Hex(unsigned long value, int digits) {
  constexpr std::string_view hex = "0123456789abcdef";
  std::string out(static_cast<std::size_t>(digits), '0');
  for (int i = digits - 1; i >= 0; --i, value >>= 4) out[static_cast<std::size_t>(i)] = hex[value & 0xF];
  return out;
}

}  // namespace

std::string ControlsEscaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x20 || byte == 0x7F) {
      out += "\\x" + Hex(byte, 2);
      ++at;
      continue;
    }
    const std::size_t length = CharacterLength(byte);
    const long point = CodePoint(text, at, length);
    if (point >= 0 && IsHiddenControl(point)) {
      out += "\\u" + Hex(static_cast<unsigned long>(point), 4);
    } else {
      out.append(text.substr(at, point >= 0 ? length : 1));
    }
    at += point >= 0 ? length : 1;
  }
  return out;
}
