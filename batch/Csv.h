#pragma once
// Records of delimiter-separated text (commas unless told otherwise): a field
// may be quoted with ", a quote inside it doubled, and may then hold
// delimiters and line breaks; spaces around a quoted field are dropped. Lines
// end in LF, CR LF or CR alone. Standard library only.
//
// Quoting that leaves the fields in doubt (a quote inside an unquoted field,
// text after a closing quote, a quote that never closes) makes the record's
// first line an error rather than a guess; reading goes on at the line after
// it, even where the quote took in lines below it, so that no line is given
// up unnamed.

#include <string>
#include <string_view>
#include <vector>

struct TCsvRecord {
  std::vector<std::string> Fields;
  int Line = 0;       // where the record starts, from 1
  int LastLine = 0;   // where it ends
  std::string Error;  // why its quoting is malformed, with Fields empty and LastLine its Line; else empty

  // A blank line, or one of empty fields only.
  bool IsBlank() const;
};

class TCsvReader {
 public:
  // REQUIRES: `text` outlives the reader; the delimiter is neither a quote nor a line end.
  explicit TCsvReader(std::string_view text, char delimiter = ',') : FText(text), FDelimiter(delimiter) {}

  // The next record; false at the end of the text.
  bool Next(TCsvRecord& record);

  // Reads on from the line after the first of the last record: where a
  // record over several lines fails as a row, its opening quote was likely a
  // slip, and the lines it took in are read as rows of their own.
  void RereadAfterFirstLine();

 private:
  enum class TFieldEnd { Delimiter, Record, Malformed, Unclosed };

  TFieldEnd ReadField(std::string& field, TCsvRecord& record);
  TFieldEnd ReadPlain(std::string& field, TCsvRecord& record);
  TFieldEnd ReadQuoted(std::string& field, TCsvRecord& record);
  TFieldEnd EndField(TCsvRecord& record);
  void SkipLine();
  bool IsBlank(char c) const { return (c == ' ' || c == '\t') && c != FDelimiter; }
  bool AtLineEnd() const { return FPos < FText.size() && (FText[FPos] == '\n' || FText[FPos] == '\r'); }
  void TakeLineEnd();

  std::string_view FText;
  char FDelimiter;
  std::size_t FPos = 0;
  int FLine = 1;
  std::size_t FRecordStart = 0;  // where the last record began
  int FRecordLine = 1;
};

// A field as written to CSV: quoted where it holds a comma, quote or line break.
std::string CsvField(std::string_view text);

// A cell of a table made to be opened in a spreadsheet, which would take a
// cell beginning with =, +, -, @, a tab or a carriage return for a formula:
// such a cell prefixed with ', so that it is read as text. A lone "-" (no
// category) is no formula and stays as it is.
std::string SpreadsheetCell(std::string_view cell);

// `row`, one record as CsvField writes its fields, with each field made a
// SpreadsheetCell; a row that needs none comes back byte for byte.
std::string SpreadsheetRow(std::string_view row);
