#include "batch/TextEncoding.h"

#include <algorithm>
#include <iterator>

#include "batch/Cp932Table.h"

namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
constexpr char32_t Replacement = 0xFFFD;

// One character of non-ASCII text: its code point and length in bytes; a
// length of 0 where no character starts.
struct TChar {
  char32_t Code = 0;
  std::size_t Length = 0;
};

unsigned char Byte(std::string_view s, std::size_t i) { return i < s.size() ? static_cast<unsigned char>(s[i]) : 0; }

// Shortest forms only, no surrogates, nothing above U+10FFFF.
TChar NextUtf8(std::string_view s, std::size_t i) {
  const unsigned char lead = Byte(s, i);
  std::size_t length = 0;
  char32_t code = 0;
  char32_t least = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code = lead & 0x07, least = 0x10000;
  } else {
    return {};
  }
  for (std::size_t k = 1; k < length; ++k) {
    const unsigned char next = Byte(s, i + k);
    if ((next & 0xC0) != 0x80) return {};
    code = (code << 6) | (next & 0x3F);
  }
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {};
  return {code, length};
}

TChar NextCp932(std::string_view s, std::size_t i) {
  const unsigned char lead = Byte(s, i);
  if (lead >= 0xA1 && lead <= 0xDF) return {static_cast<char32_t>(0xFF61 + lead - 0xA1), 1};  // half-width katakana
  int row = -1;
  if (lead >= 0x81 && lead <= 0x9F) row = lead - 0x81;
  if (lead >= 0xE0 && lead <= 0xFC) row = lead - 0xE0 + (0x9F - 0x81 + 1);
  const unsigned char trail = Byte(s, i + 1);
  if (row < 0 || trail < 0x40 || trail > 0xFC) return {};
  const char32_t code = Cp932DoubleByte[row][trail - 0x40];
  return code == 0 ? TChar{} : TChar{code, 2};
}

void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

template <typename NextChar>
TDecodedText Decode(std::string_view bytes, TEncoding encoding, NextChar next) {
  TDecodedText text;
  text.Encoding = encoding;
  text.Utf8.reserve(bytes.size());
  int line = 1;
  for (std::size_t i = 0; i < bytes.size();) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      // ASCII is the same in both; runs of it are copied whole.
      std::size_t end = i;
      while (end < bytes.size() && static_cast<unsigned char>(bytes[end]) < 0x80) {
        if (EndsLine(bytes, end)) ++line;
        ++end;
      }
      text.Utf8.append(bytes.substr(i, end - i));
      i = end;
      continue;
    }
    const TChar c = next(bytes, i);
    if (c.Length == 0) {
      if (text.BadLines.empty() || text.BadLines.back() != line) text.BadLines.push_back(line);
      AppendUtf8(text.Utf8, Replacement);
      ++i;
    } else if (encoding == TEncoding::Utf8) {
      text.Utf8.append(bytes.substr(i, c.Length));
      i += c.Length;
    } else {
      AppendUtf8(text.Utf8, c.Code);
      i += c.Length;
    }
  }
  return text;
}

TDecodedText DecodeAs(std::string_view bytes, TEncoding encoding) {
  return encoding == TEncoding::Utf8 ? Decode(bytes, encoding, NextUtf8) : Decode(bytes, encoding, NextCp932);
}

// The lines holding a byte that is not ASCII.
std::vector<int> NonAsciiLines(std::string_view bytes) {
  std::vector<int> lines;
  int line = 1;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (static_cast<unsigned char>(bytes[i]) >= 0x80 && (lines.empty() || lines.back() != line)) lines.push_back(line);
    if (EndsLine(bytes, i)) ++line;
  }
  return lines;
}

// The lines of `of` not in `without`, both ascending.
std::vector<int> Without(const std::vector<int>& of, const std::vector<int>& without) {
  std::vector<int> lines;
  std::set_difference(of.begin(), of.end(), without.begin(), without.end(), std::back_inserter(lines));
  return lines;
}

TDecodedText Detected(std::string_view bytes) {
  TDecodedText utf8 = DecodeAs(bytes, TEncoding::Utf8);
  if (utf8.BadLines.empty()) return utf8;
  TDecodedText cp932 = DecodeAs(bytes, TEncoding::Cp932);
  // UTF-8 text is mostly CP932 text as well, read as other characters: the
  // lines it holds are told by their being UTF-8.
  const std::vector<int> onlyUtf8 = Without(NonAsciiLines(bytes), utf8.BadLines);
  std::vector<int> onlyCp932 = Without(utf8.BadLines, cp932.BadLines);
  if (onlyCp932.size() <= onlyUtf8.size()) {
    utf8.ForeignLines = std::move(onlyCp932);
    return utf8;
  }
  std::vector<int> bad;
  std::set_union(cp932.BadLines.begin(), cp932.BadLines.end(), onlyUtf8.begin(), onlyUtf8.end(),
                 std::back_inserter(bad));
  cp932.BadLines = std::move(bad);
  cp932.ForeignLines = onlyUtf8;
  return cp932;
}

}  // namespace

TDecodedText DecodeText(std::string_view bytes, std::optional<TEncoding> encoding) {
  const bool marked = bytes.starts_with(ByteOrderMark);
  if (encoding == TEncoding::Cp932) return DecodeAs(bytes, TEncoding::Cp932);
  if (marked) bytes.remove_prefix(ByteOrderMark.size());
  if (encoding) return DecodeAs(bytes, TEncoding::Utf8);
  return Detected(bytes);
}

const char* EncodingName(TEncoding encoding) { return encoding == TEncoding::Utf8 ? "UTF-8" : "CP932 (Shift_JIS)"; }
