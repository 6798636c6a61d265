#include "redlist/ShownText.h"

TUtf8Character Utf8CharacterAt(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return {lead, 1};
  const std::size_t length = lead >= 0xF0 && lead < 0xF5   ? 4
                             : lead >= 0xE0 && lead < 0xF0 ? 3
                             : lead >= 0xC2 && lead < 0xE0 ? 2
                                                           : 0;
  if (length == 0 || at + length > text.size()) return {-1, 1};
  auto point = static_cast<long>(lead & (0x7F >> length));
  for (std::size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(text[at + i]);
    if ((byte & 0xC0) != 0x80) return {-1, 1};
    point = point << 6 | (byte & 0x3F);
  }
  return {point, length};
}

bool IsControlCharacter(long point) {
  return point < 0x20 || point == 0x7F || (point >= 0x80 && point <= 0x9F) || point == 0x061C || point == 0x200E ||
         point == 0x200F || (point >= 0x202A && point <= 0x202E) || (point >= 0x2066 && point <= 0x2069);
}

namespace {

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
    const TUtf8Character c = Utf8CharacterAt(text, at);
    if (c.Point >= 0 && IsControlCharacter(c.Point)) {
      out += c.Point < 0x80 ? "\\x" + Hex(static_cast<unsigned long>(c.Point), 2)
                            : "\\u" + Hex(static_cast<unsigned long>(c.Point), 4);
    } else {
      out.append(text.substr(at, c.Length));
    }
    at += c.Length;
  }
  return out;
}

std::string ShownName(std::string_view name) {
  std::size_t kept = 0;  // the bytes of the first ShownNameCharacters - 1 characters
  std::size_t characters = 0;
  for (std::size_t at = 0; at < name.size(); ++characters) {
    if (characters == ShownNameCharacters) return std::string(name.substr(0, kept)) + "…";
    at += Utf8CharacterAt(name, at).Length;
    if (characters + 1 < ShownNameCharacters) kept = at;
  }
  return std::string(name);
}
