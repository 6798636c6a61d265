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
//
// Text that arrives in pieces (TCsvStream) gives the same records as the
// whole text: a record is given out once the text that follows can no longer
// change it. A field may hold at most MaxFieldBytes.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The most bytes a field may hold: a record with a longer one is read to
// its end, but its fields are not kept (TCsvRecord::FieldTooLong), so that
// what a record holds stays bounded. Far more than any cell of a red list.
inline constexpr std::size_t MaxFieldBytes = std::size_t{1} << 20;

struct TCsvRecord {
  std::vector<std::string> Fields;
  int Line = 0;               // where the record starts, from 1
  int LastLine = 0;           // where it ends
  std::string Error;          // why its quoting is malformed, with Fields empty and LastLine its Line; else empty
  bool FieldTooLong = false;  // a field of more than MaxFieldBytes; then Fields is empty

  // A blank line, or one of empty fields only (none too long).
  bool IsBlank() const;
};

enum class TCsvStep { Record, End, More };

class TCsvReader {
 public:
  // REQUIRES: `text` outlives the reader; the delimiter is neither a quote nor a line end.
  explicit TCsvReader(std::string_view text, char delimiter = ',') : FText(text), FDelimiter(delimiter) {}

  // The next record; false at the end of the text.
  bool Next(TCsvRecord& record);

  // The next record of a text that may go on after `text` (unless `whole`):
  // More where what follows could change the record, the reader then back
  // where it was. `text` starts where the text given before started, holds
  // it and what came since.
  TCsvStep Step(std::string_view text, bool whole, TCsvRecord& record);

  // Where the last record began in the text: what comes before it is no
  // longer needed.
  std::size_t RecordStart() const { return FRecordStart; }
  // Where the next record begins.
  std::size_t NextRecordStart() const { return FPos; }
  // Moves the text's start on by `bytes`, which the caller drops.
  // REQUIRES: bytes <= RecordStart().
  void Dropped(std::size_t bytes) {
    FPos -= bytes;
    FRecordStart -= bytes;
  }

  // Reads on from the line after the first of the last record: where a
  // record over several lines fails as a row, its opening quote was likely a
  // slip, and the lines it took in are read as rows of their own.
  void RereadAfterFirstLine();

 private:
  enum class TFieldEnd { Delimiter, Record, Malformed, Unclosed };

  TCsvStep ReadRecord(TCsvRecord& record);
  TFieldEnd ReadField(std::string& field, TCsvRecord& record);
  TFieldEnd ReadPlain(std::string& field, TCsvRecord& record);
  TFieldEnd ReadQuoted(std::string& field, TCsvRecord& record);
  TFieldEnd EndField(TCsvRecord& record);
  void Keep(std::string& field, std::string_view text, TCsvRecord& record);
  void SkipLine();
  bool IsBlank(char c) const { return (c == ' ' || c == '\t') && c != FDelimiter; }
  // Whether the text holds position `at`; where it does not and more may
  // come, the record waits for it.
  bool Holds(std::size_t at) {
    if (at < FText.size()) return true;
    FRanOut = FRanOut || !FWhole;
    return false;
  }
  bool AtLineEnd() { return Holds(FPos) && (FText[FPos] == '\n' || FText[FPos] == '\r'); }
  void TakeLineEnd();

  std::string_view FText;
  char FDelimiter;
  std::size_t FPos = 0;
  int FLine = 1;
  std::size_t FRecordStart = 0;  // where the last record began
  int FRecordLine = 1;
  bool FWhole = true;
  bool FRanOut = false;
};

// Records of text that arrives in pieces.
class TCsvStream {
 public:
  explicit TCsvStream(char delimiter = ',') : FReader({}, delimiter) {}

  void Add(std::string_view text) { FText.append(text); }
  // No more text comes.
  void Close() { FWhole = true; }
  TCsvStep Next(TCsvRecord& record);
  // As TCsvReader's, for the last record Next gave.
  // REQUIRES: no text added since that Next.
  void RereadAfterFirstLine() { FReader.RereadAfterFirstLine(); }

 private:
  std::string FText;  // from the start of the last record given out, or earlier
  TCsvReader FReader;
  bool FWhole = false;
  // The text of the record waited for when it was last tried: it is tried
  // again once there is twice as much, so that a record of n bytes arriving
  // in slices is read in time proportional to n, not n squared.
  std::size_t FTried = 0;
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
