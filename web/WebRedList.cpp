#include "web/WebRedList.h"

#include <stdexcept>

#include "batch/Csv.h"
#include "batch/TextEncoding.h"

namespace {

// vanterra-batch's defaults: runs for rows without a runs column, and draws
// of the class shares for the bounds.
constexpr std::int32_t DefaultRuns = 10000;
constexpr std::int32_t DefaultDraws = 1000;

std::string RowMessage(const std::string& source, int line, const TRowError& e) {
  return source + ":" + std::to_string(line) + ": column " + e.Column + ": " + e.what();
}

}  // namespace

TWebRedList::TWebRedList(const std::string& bytes, const std::string& source) : FSource(source) {
  // Read as vanterra-batch reads files: UTF-8 or CP932, found from the bytes.
  const TDecodedText text = DecodeText(bytes, std::nullopt);
  TCsvReader reader(text.Utf8);
  TCsvRecord record;
  try {
    if (!reader.Next(record)) {
      FFailure = source + ": no header row";
      return;
    }
    TColumns columns;
    try {
      columns = TColumns::FromHeader(record.Fields);
    } catch (const std::invalid_argument& e) {
      FFailure = source + ":" + std::to_string(record.Line) + ": " + e.what();
      return;
    }
    while (reader.Next(record)) {
      if (record.IsBlank()) continue;
      if (!record.Error.empty()) {
        FReadErrors.push_back(source + ":" + std::to_string(record.Line) + ": malformed quoting: " + record.Error);
        continue;
      }
      try {
        FTaxa.push_back(ReadTaxon(record, columns, DefaultRuns));
      } catch (const TRowError& e) {
        FReadErrors.push_back(RowMessage(source, record.Line, e));
      }
    }
  } catch (const std::runtime_error& e) {
    FFailure = source + ": " + e.what();
    FTaxa.clear();
    return;
  }
  FTable = AssessmentHeader() + "\n";
}

bool TWebRedList::AssessNext() {
  if (FNext >= FTaxa.size()) return false;
  const TTaxon& taxon = FTaxa[FNext++];
  try {
    FTable += AssessmentRow(taxon, AssessTaxon(taxon, false, nullptr, DefaultDraws)) + "\n";
  } catch (const TRowError& e) {
    FAssessErrors.push_back(RowMessage(FSource, taxon.Line, e));
  }
  return FNext < FTaxa.size();
}

std::vector<std::string> TWebRedList::Errors() const {
  std::vector<std::string> errors = FReadErrors;
  errors.insert(errors.end(), FAssessErrors.begin(), FAssessErrors.end());
  return errors;
}
