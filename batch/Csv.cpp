#include "batch/Csv.h"

#include <stdexcept>

bool TCsvReader::Next(TCsvRecord& record) {
  record.Fields.clear();
  if (!FStarted) {
    FStarted = true;
    if (FIn.peek() == 0xEF) {
      char bom[3];
      FIn.read(bom, 3);
      if (std::string_view(bom, 3) != "\xEF\xBB\xBF") throw std::runtime_error("not UTF-8 text");
    }
  }
  if (FIn.peek() == std::char_traits<char>::eof()) return false;

  record.Line = FLine;
  std::string field;
  bool quoted = false;
  for (;;) {
    const int c = FIn.get();
    if (c == std::char_traits<char>::eof()) {
      if (quoted) throw std::runtime_error("a quoted field is not closed");
      break;
    }
    if (quoted) {
      if (c == '"') {
        if (FIn.peek() == '"') {
          FIn.get();
          field += '"';
        } else {
          quoted = false;
        }
      } else {
        if (c == '\n') ++FLine;
        field += static_cast<char>(c);
      }
    } else if (c == '"' && field.empty()) {
      quoted = true;
    } else if (c == ',') {
      record.Fields.push_back(std::move(field));
      field.clear();
    } else if (c == '\n') {
      ++FLine;
      break;
    } else if (c == '\r' && FIn.peek() == '\n') {
      continue;
    } else {
      field += static_cast<char>(c);
    }
  }
  record.Fields.push_back(std::move(field));
  return true;
}

std::string CsvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}
