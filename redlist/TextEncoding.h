#pragma once
// Text read as UTF-8 whatever it was saved in: UTF-8, with or without a
// byte-order mark, or CP932, the Shift_JIS that spreadsheets on Japanese
// Windows save as "CSV". The bytes may come whole or in slices of any size:
// the text and its lines come out the same. Standard library only.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class TEncoding { Utf8, Cp932 };

// Decodes bytes in one encoding, slice after slice. Each byte that is no
// text in that encoding becomes U+FFFD, and its line is noted.
class TTextDecoder {
 public:
  // `skipMark`: a UTF-8 byte-order mark at the start is skipped.
  explicit TTextDecoder(TEncoding encoding, bool skipMark = true) : FEncoding(encoding), FSkipMark(skipMark) {}

  // Appends the UTF-8 text of the next slice to `out`. Unless `last`, the
  // bytes of a character (or of a CR that an LF may follow) that the slice
  // leaves unfinished wait for the next slice.
  void Decode(std::string_view slice, bool last, std::string& out);

  TEncoding Encoding() const { return FEncoding; }
  // The line the next byte is on. Every line before it is decoded whole: a
  // character left unfinished at the end of a slice never waits across a
  // line end, so decoders of two encodings fed the same slices have passed
  // the same lines (but for a CR at the very end, which both keep).
  int Line() const { return FLine; }
  // The lines (from 1; CR, LF and CR LF end a line) that held bytes that are
  // no text, ascending, as far as decoded and not forgotten.
  const std::vector<int>& BadLines() const { return FBadLines; }
  // Forgets the bad and non-ASCII lines before `line`, for a reader that
  // has passed them, so that what is kept is bounded by a slice's lines.
  void ForgetLinesBefore(int line);

  // Notes the lines holding a byte that is not ASCII too, from now on.
  void NoteNonAsciiLines() { FNoteNonAscii = true; }
  const std::vector<int>& NonAsciiLines() const { return FNonAsciiLines; }

 private:
  template <typename NextChar>
  std::size_t DecodeWith(std::string_view bytes, bool last, std::string& out, NextChar next);

  TEncoding FEncoding;
  bool FSkipMark;
  std::string FWaiting;  // bytes of an unfinished character or line end
  bool FStarted = false;
  int FLine = 1;
  std::vector<int> FBadLines;
  bool FNoteNonAscii = false;
  std::vector<int> FNonAsciiLines;
};

// The encoding of text found from its bytes (after a byte-order mark too,
// which a tool may have put before CP932 bytes): UTF-8 when the bytes are all
// UTF-8 text; else whichever of the two more lines are text in alone, UTF-8
// on a tie.
struct TFoundEncoding {
  TEncoding Encoding = TEncoding::Utf8;
  // Found from the bytes rather than named by the user: the lines that are
  // text in the other encoding alone are then rows pasted in from a file
  // saved in it (TForeignLines).
  bool FromBytes = false;
};

// Finds the encoding from the bytes, fed slice by slice. It keeps two counts
// and the lines of the slice being decoded, whatever the file's length.
class TEncodingGuess {
 public:
  TEncodingGuess();
  void Add(std::string_view bytes);
  // REQUIRES: every byte added. Ends the guess.
  TFoundEncoding Found();

 private:
  void Count(int beforeLine);

  TTextDecoder FUtf8;
  TTextDecoder FCp932;
  std::string FScratch;
  std::size_t FOnlyUtf8 = 0;   // lines not ASCII that are UTF-8 text, which is mostly CP932 text too
  std::size_t FOnlyCp932 = 0;  // lines of CP932 text that are no UTF-8 text
};

// In text read in an encoding found from its bytes, the lines that are whole
// text in the other encoding (rows pasted in from a file saved in it), and in
// text read as CP932 the lines of UTF-8 text, which CP932 reads as other
// characters and which are bad lines too. Fed the same slices as the
// reader's decoder; what it keeps is bounded as that decoder's is.
class TForeignLines {
 public:
  explicit TForeignLines(TEncoding read);
  void Decode(std::string_view bytes, bool last);
  // The foreign lines so far, ascending, given `read`, the reader's decoder.
  std::vector<int> Lines(const TTextDecoder& read) const;
  // Whether they are bad lines too (text read as CP932).
  bool AreBad() const { return FRead == TEncoding::Cp932; }
  void ForgetLinesBefore(int line) { FOther.ForgetLinesBefore(line); }

 private:
  TEncoding FRead;
  TTextDecoder FOther;  // in the other encoding
  std::string FScratch;
};

TFoundEncoding FindEncoding(std::string_view bytes);

struct TDecodedText {
  std::string Utf8;  // without a byte-order mark
  TEncoding Encoding = TEncoding::Utf8;
  // The lines holding bytes that are no text in that encoding, each such
  // byte U+FFFD in Utf8, and the found encoding's AlsoBadLines; ascending.
  std::vector<int> BadLines;
  // The found encoding's ForeignLines; none where the encoding was given.
  std::vector<int> ForeignLines;
};

// Decodes in `encoding` where given (a UTF-8 byte-order mark skipped before
// UTF-8), else in the one FindEncoding finds.
TDecodedText DecodeText(std::string_view bytes, std::optional<TEncoding> encoding);

// "UTF-8" or "CP932 (Shift_JIS)".
const char* EncodingName(TEncoding encoding);

// Where a line ends: at LF, at CR LF (on the LF) and at a CR alone.
inline bool EndsLine(std::string_view text, std::size_t i) {
  return text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'));
}
