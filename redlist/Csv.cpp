#include "redlist/Csv.h"

#include <algorithm>

#include "redlist/TextEncoding.h"

bool TCsvRecord::IsBlank() const {
  return Error.empty() && !FieldTooLong && std::all_of(Fields.begin(), Fields.end(), [](const std::string& field) {
           return field.find_first_not_of(" \t") == std::string::npos;
         });
}

bool TCsvReader::Next(TCsvRecord& record) { return Step(FText, true, record) == TCsvStep::Record; }

TCsvStep TCsvReader::Step(std::string_view text, bool whole, TCsvRecord& record) {
  FText = text;
  FWhole = whole;
  FRanOut = false;
  const std::size_t pos = FPos;
  const int line = FLine;
  const std::size_t recordStart = FRecordStart;
  const int recordLine = FRecordLine;
  const TCsvStep step = ReadRecord(record);
  if (!FRanOut) return step;
  FPos = pos;
  FLine = line;
  FRecordStart = recordStart;
  FRecordLine = recordLine;
  return TCsvStep::More;
}

TCsvStep TCsvReader::ReadRecord(TCsvRecord& record) {
  record.Fields.clear();
  record.Error.clear();
  record.FieldTooLong = false;
  if (!Holds(FPos)) return TCsvStep::End;
  record.Line = FRecordLine = FLine;
  const std::size_t start = FRecordStart = FPos;
  for (;;) {
    std::string field;
    switch (ReadField(field, record)) {
      case TFieldEnd::Delimiter:
        if (!record.FieldTooLong) record.Fields.push_back(std::move(field));
        continue;
      case TFieldEnd::Record:
        record.Fields.push_back(std::move(field));
        if (record.FieldTooLong) record.Fields.clear();
        return TCsvStep::Record;
      case TFieldEnd::Malformed:
      case TFieldEnd::Unclosed:
        // A quote that opens by mistake would take the lines after it into
        // its field: only the first line is given up, and reading goes on
        // from the next, so the rows after it are still read.
        record.Fields.clear();
        FRecordStart = start;
        RereadAfterFirstLine();
        record.LastLine = record.Line;
        return TCsvStep::Record;
    }
  }
}

TCsvReader::TFieldEnd TCsvReader::ReadField(std::string& field, TCsvRecord& record) {
  std::size_t quote = FPos;
  while (Holds(quote) && IsBlank(FText[quote])) ++quote;
  if (Holds(quote) && FText[quote] == '"') {
    FPos = quote + 1;
    return ReadQuoted(field, record);
  }
  return ReadPlain(field, record);
}

TCsvReader::TFieldEnd TCsvReader::ReadPlain(std::string& field, TCsvRecord& record) {
  const std::size_t start = FPos;
  while (Holds(FPos) && FText[FPos] != FDelimiter && !AtLineEnd()) {
    if (FText[FPos] == '"') {
      record.Error = "a quote inside a field that is not quoted";
      return TFieldEnd::Malformed;
    }
    ++FPos;
  }
  Keep(field, FText.substr(start, FPos - start), record);
  return EndField(record);
}

TCsvReader::TFieldEnd TCsvReader::ReadQuoted(std::string& field, TCsvRecord& record) {
  for (;;) {
    const std::size_t quote = FText.find('"', FPos);
    if (quote == std::string_view::npos) {
      Holds(FText.size());
      record.Error = "a quoted field is not closed";
      return TFieldEnd::Unclosed;
    }
    for (std::size_t i = FPos; i < quote; ++i)
      if (EndsLine(FText, i)) ++FLine;
    Keep(field, FText.substr(FPos, quote - FPos), record);
    FPos = quote + 1;
    if (Holds(FPos) && FText[FPos] == '"') {
      Keep(field, "\"", record);
      ++FPos;
      continue;
    }
    while (Holds(FPos) && IsBlank(FText[FPos])) ++FPos;
    if (Holds(FPos) && FText[FPos] != FDelimiter && !AtLineEnd()) {
      record.Error = "text after the closing quote of a field";
      return TFieldEnd::Malformed;
    }
    return EndField(record);
  }
}

// Adds `text` to the field, unless that makes it too long.
void TCsvReader::Keep(std::string& field, std::string_view text, TCsvRecord& record) {
  if (record.FieldTooLong || field.size() + text.size() > MaxFieldBytes) {
    record.FieldTooLong = true;
    field.clear();
    return;
  }
  field.append(text);
}

// Takes what ends a field: a delimiter, a line end or the end of the text.
TCsvReader::TFieldEnd TCsvReader::EndField(TCsvRecord& record) {
  if (Holds(FPos) && FText[FPos] == FDelimiter) {
    ++FPos;
    return TFieldEnd::Delimiter;
  }
  record.LastLine = FLine;
  TakeLineEnd();
  return TFieldEnd::Record;
}

void TCsvReader::TakeLineEnd() {
  if (!AtLineEnd()) return;
  if (FText[FPos] == '\r' && Holds(FPos + 1) && FText[FPos + 1] == '\n') ++FPos;
  ++FPos;
  ++FLine;
}

void TCsvReader::RereadAfterFirstLine() {
  FPos = FRecordStart;
  FLine = FRecordLine;
  SkipLine();
}

// Drops the rest of the line, quotes and all.
void TCsvReader::SkipLine() {
  while (Holds(FPos) && !AtLineEnd()) ++FPos;
  TakeLineEnd();
}

TCsvStep TCsvStream::Next(TCsvRecord& record) {
  // The text already read is dropped now and then, a share of it at a time,
  // so that a long file is copied about twice at most; the last record is
  // kept, which RereadAfterFirstLine may read again.
  const std::size_t done = FReader.RecordStart();
  if (done > 65536 && done > FText.size() / 2) {
    FText.erase(0, done);
    FReader.Dropped(done);
  }
  const std::size_t waiting = FText.size() - FReader.NextRecordStart();
  if (!FWhole && waiting < 2 * FTried) return TCsvStep::More;
  const TCsvStep step = FReader.Step(FText, FWhole, record);
  FTried = step == TCsvStep::More ? waiting : 0;
  return step;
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

std::string SpreadsheetCell(std::string_view cell) {
  if (cell.empty() || cell == "-" || std::string_view("=+-@\t\r").find(cell[0]) == std::string_view::npos)
    return std::string(cell);
  return "'" + std::string(cell);
}

std::string SpreadsheetRow(std::string_view row) {
  TCsvReader reader(row);
  TCsvRecord record;
  if (!reader.Next(record) || !record.Error.empty()) return std::string(row);
  bool changed = false;
  std::string safe;
  for (std::size_t i = 0; i < record.Fields.size(); ++i) {
    const std::string cell = SpreadsheetCell(record.Fields[i]);
    changed = changed || cell != record.Fields[i];
    if (i > 0) safe += ',';
    safe += CsvField(cell);
  }
  return changed ? safe : std::string(row);
}
