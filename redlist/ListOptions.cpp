#include "redlist/ListOptions.h"

#include <string>

namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

}  // namespace

std::optional<TEncoding> EncodingNamed(std::string_view name) {
  const std::string lower = Lower(name);
  if (lower == "utf-8" || lower == "utf8") return TEncoding::Utf8;
  if (lower == "cp932" || lower == "shift_jis" || lower == "shift-jis" || lower == "sjis") return TEncoding::Cp932;
  return std::nullopt;
}

std::optional<char> DelimiterNamed(std::string_view name) {
  if (name == "," || name == ";") return name[0];
  if (name == "\t" || name == "\\t" || Lower(name) == "tab") return '\t';
  return std::nullopt;
}
