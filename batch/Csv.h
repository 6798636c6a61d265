#pragma once
// Records of delimiter-separated text (commas unless told otherwise): a field
// may be quoted with ", a quote inside it doubled, and may then hold
// delimiters and line breaks; spaces around a quoted field are dropped. Lines
// end in LF, CR LF or CR alone. Standard library only.
//
// Quoting that leaves the fields in doubt (a quote inside an unquoted field,
// text after a closing quote, a quote that never closes) makes the record an
// error rather than a guess; reading goes on at the next line.

#include <string>
#include <string_view>
#include <vector>

struct TCsvRecord {
  std::vector<std::string> Fields;
  int Line = 0;       // where the record starts, from 1
  int LastLine = 0;   // where it ends
  std::string Error;  // why its quoting is malformed, with Fields empty; else empty

  // A blank line, or one of empty fields only.
  bool IsBlank() const;
};

class TCsvReader {
 public:
  // REQUIRES: `text` outlives the reader; the delimiter is neither a quote nor a line end.
  explicit TCsvReader(std::string_view text, char delimiter = ',') : FText(text), FDelimiter(delimiter) {}

  // The next record; false at the end of the text.
  bool Next(TCsvRecord& record);

 private:
  enum class TFieldEnd { Delimiter, Record, Malformed, Unclosed };

  TFieldEnd ReadField(std::string& field, TCsvRecord& record);
  TFieldEnd ReadPlain(std::string& field, TCsvRecord& record);
  TFieldEnd ReadQuoted(std::string& field, TCsvRecord& record);
  TFieldEnd EndField(TCsvRecord& record);
  int SkipLine();
  bool IsBlank(char c) const { return (c == ' ' || c == '\t') && c != FDelimiter; }
  bool AtLineEnd() const { return FPos < FText.size() && (FText[FPos] == '\n' || FText[FPos] == '\r'); }
  void TakeLineEnd();

  std::string_view FText;
  char FDelimiter;
  std::size_t FPos = 0;
  int FLine = 1;
};

// A field as written to CSV: quoted where it holds a comma, quote or line break.
std::string CsvField(std::string_view text);
