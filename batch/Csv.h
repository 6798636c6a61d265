#pragma once
// Comma-separated records: fields may be quoted with ", a quote inside one
// doubled; a quoted field may hold commas and line breaks. Lines end in LF or
// CR LF. A UTF-8 byte-order mark before the first record is skipped.

#include <istream>
#include <string>
#include <string_view>
#include <vector>

struct TCsvRecord {
  std::vector<std::string> Fields;
  int Line = 0;  // where the record starts, from 1
};

class TCsvReader {
 public:
  explicit TCsvReader(std::istream& in) : FIn(in) {}

  // The next record; false at the end of the input. Throws std::runtime_error
  // for a quoted field that never ends.
  bool Next(TCsvRecord& record);

 private:
  std::istream& FIn;
  int FLine = 1;
  bool FStarted = false;
};

// A field as written to CSV: quoted where it holds a comma, quote or line break.
std::string CsvField(std::string_view text);
