#include "redlist/TextEncoding.h"

#include <algorithm>
#include <iterator>

#include "redlist/Cp932Table.h"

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

// The lines of `of` not in `without`, both ascending.
std::vector<int> Without(const std::vector<int>& of, const std::vector<int>& without) {
  std::vector<int> lines;
  std::set_difference(of.begin(), of.end(), without.begin(), without.end(), std::back_inserter(lines));
  return lines;
}

bool HoldsLineEnd(std::string_view bytes) { return bytes.find_first_of("\r\n") != std::string_view::npos; }

// Drops the lines before `line`.
void Forget(std::vector<int>& lines, int line) {
  lines.erase(lines.begin(), std::lower_bound(lines.begin(), lines.end(), line));
}

// The lines of `lines` before `line`.
std::vector<int> Before(const std::vector<int>& lines, int line) {
  return {lines.begin(), std::lower_bound(lines.begin(), lines.end(), line)};
}

void Note(std::vector<int>& lines, int line) {
  if (lines.empty() || lines.back() != line) lines.push_back(line);
}

}  // namespace

template <typename NextChar>
std::size_t TTextDecoder::DecodeWith(std::string_view bytes, bool last, std::string& out, NextChar next) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      // ASCII is the same in both; runs of it are copied whole.
      std::size_t end = i;
      while (end < bytes.size() && static_cast<unsigned char>(bytes[end]) < 0x80) {
        if (!last && end + 1 == bytes.size() && bytes[end] == '\r') break;  // an LF may follow
        if (EndsLine(bytes, end)) ++FLine;
        ++end;
      }
      out.append(bytes.substr(i, end - i));
      if (end == i) break;
      i = end;
      continue;
    }
    const TChar c = next(bytes, i);
    // The next slice may finish it, unless a line end comes first, which no
    // character holds.
    if (c.Length == 0 && !last && bytes.size() - i < 4 && !HoldsLineEnd(bytes.substr(i))) break;
    if (FNoteNonAscii) Note(FNonAsciiLines, FLine);
    if (c.Length == 0) {
      Note(FBadLines, FLine);
      AppendUtf8(out, Replacement);
      ++i;
    } else if (FEncoding == TEncoding::Utf8) {
      out.append(bytes.substr(i, c.Length));
      i += c.Length;
    } else {
      AppendUtf8(out, c.Code);
      i += c.Length;
    }
  }
  return i;
}

void TTextDecoder::Decode(std::string_view slice, bool last, std::string& out) {
  std::string joined;
  std::string_view bytes = slice;
  if (!FWaiting.empty()) {
    joined = FWaiting + std::string(slice);
    bytes = joined;
  }
  if (!FStarted && FSkipMark) {
    if (!last && bytes.size() < ByteOrderMark.size() && ByteOrderMark.starts_with(bytes)) {
      FWaiting.assign(bytes);
      return;
    }
    if (bytes.starts_with(ByteOrderMark)) bytes.remove_prefix(ByteOrderMark.size());
  }
  FStarted = true;
  const std::size_t used =
      FEncoding == TEncoding::Utf8 ? DecodeWith(bytes, last, out, NextUtf8) : DecodeWith(bytes, last, out, NextCp932);
  FWaiting.assign(bytes.substr(used));
}

void TTextDecoder::ForgetLinesBefore(int line) {
  Forget(FBadLines, line);
  Forget(FNonAsciiLines, line);
}

TEncodingGuess::TEncodingGuess() : FUtf8(TEncoding::Utf8, true), FCp932(TEncoding::Cp932, true) {
  FUtf8.NoteNonAsciiLines();
}

void TEncodingGuess::Add(std::string_view bytes) {
  FUtf8.Decode(bytes, false, FScratch);
  FCp932.Decode(bytes, false, FScratch);
  FScratch.clear();
  Count(std::min(FUtf8.Line(), FCp932.Line()));
}

// Counts the lines before `beforeLine`, which both decoders have passed, and
// forgets them.
void TEncodingGuess::Count(int beforeLine) {
  const std::vector<int> utf8Bad = Before(FUtf8.BadLines(), beforeLine);
  // UTF-8 text is mostly CP932 text as well, read as other characters: the
  // lines it holds are told by their being UTF-8.
  FOnlyUtf8 += Without(Before(FUtf8.NonAsciiLines(), beforeLine), utf8Bad).size();
  FOnlyCp932 += Without(utf8Bad, Before(FCp932.BadLines(), beforeLine)).size();
  FUtf8.ForgetLinesBefore(beforeLine);
  FCp932.ForgetLinesBefore(beforeLine);
}

TFoundEncoding TEncodingGuess::Found() {
  FUtf8.Decode({}, true, FScratch);
  FCp932.Decode({}, true, FScratch);
  FScratch.clear();
  Count(std::max(FUtf8.Line(), FCp932.Line()) + 1);
  return {FOnlyCp932 <= FOnlyUtf8 ? TEncoding::Utf8 : TEncoding::Cp932, true};
}

TFoundEncoding FindEncoding(std::string_view bytes) {
  TEncodingGuess guess;
  guess.Add(bytes);
  return guess.Found();
}

TForeignLines::TForeignLines(TEncoding read)
    : FRead(read), FOther(read == TEncoding::Utf8 ? TEncoding::Cp932 : TEncoding::Utf8, true) {
  if (read == TEncoding::Cp932) FOther.NoteNonAsciiLines();
}

void TForeignLines::Decode(std::string_view bytes, bool last) {
  FOther.Decode(bytes, last, FScratch);
  FScratch.clear();
}

std::vector<int> TForeignLines::Lines(const TTextDecoder& read) const {
  // Read as UTF-8: the bad lines that are CP932 text. Read as CP932: the
  // lines not ASCII that are UTF-8 text.
  if (FRead == TEncoding::Utf8) return Without(read.BadLines(), FOther.BadLines());
  return Without(FOther.NonAsciiLines(), FOther.BadLines());
}

TDecodedText DecodeText(std::string_view bytes, std::optional<TEncoding> encoding) {
  const TFoundEncoding found = encoding ? TFoundEncoding{*encoding, false} : FindEncoding(bytes);
  // A byte-order mark is skipped but before text asked to be read as CP932.
  TTextDecoder decoder(found.Encoding, encoding != TEncoding::Cp932);
  TDecodedText text;
  text.Utf8.reserve(bytes.size());
  decoder.Decode(bytes, true, text.Utf8);
  text.Encoding = found.Encoding;
  text.BadLines = decoder.BadLines();
  if (found.FromBytes) {
    TForeignLines foreign(found.Encoding);
    foreign.Decode(bytes, true);
    text.ForeignLines = foreign.Lines(decoder);
    if (foreign.AreBad()) {
      text.BadLines.clear();
      std::set_union(decoder.BadLines().begin(), decoder.BadLines().end(), text.ForeignLines.begin(),
                     text.ForeignLines.end(), std::back_inserter(text.BadLines));
    }
  }
  return text;
}

const char* EncodingName(TEncoding encoding) { return encoding == TEncoding::Utf8 ? "UTF-8" : "CP932 (Shift_JIS)"; }
