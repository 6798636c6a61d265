#pragma once
// Text read as UTF-8 whatever it was saved in: UTF-8, with or without a
// byte-order mark, or CP932, the Shift_JIS that spreadsheets on Japanese
// Windows save as "CSV". Standard library only.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class TEncoding { Utf8, Cp932 };

struct TDecodedText {
  std::string Utf8;  // without a byte-order mark
  TEncoding Encoding = TEncoding::Utf8;
  // The lines (from 1; CR, LF and CR LF end a line) holding bytes that are no
  // text in that encoding, each such byte U+FFFD in Utf8, and where the
  // encoding was found from the bytes, the lines of UTF-8 text in a file read
  // as CP932 (which CP932 reads as other characters); ascending.
  std::vector<int> BadLines;
  // Those of BadLines that are whole text in the other encoding: rows pasted
  // in from a file saved in it. Only where the encoding was found from the bytes.
  std::vector<int> ForeignLines;
};

// Decodes in `encoding` where given (a UTF-8 byte-order mark skipped).
// Otherwise (after a byte-order mark EF BB BF too, which a tool may have put
// before CP932 bytes): as UTF-8 when the bytes are all UTF-8 text; else in
// whichever of the two more lines are text in alone, UTF-8 on a tie, the
// lines of the other one named as bad.
TDecodedText DecodeText(std::string_view bytes, std::optional<TEncoding> encoding);

// "UTF-8" or "CP932 (Shift_JIS)".
const char* EncodingName(TEncoding encoding);

// Where a line ends: at LF, at CR LF (on the LF) and at a CR alone.
inline bool EndsLine(std::string_view text, std::size_t i) {
  return text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'));
}
