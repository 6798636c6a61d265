#include "driver/RedListAssessment.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "driver/ListRow.h"
#include "report/AssessmentTable.h"
#include "report/ListSummary.h"

namespace {

// Bytes written and read in the one build's own layout: both ends of a
// transfer are the same program.
class TBytesOut {
 public:
  template <typename T>
  void Put(const T& value) {
    char raw[sizeof value];
    std::memcpy(raw, &value, sizeof value);
    FBytes.append(raw, sizeof value);
  }
  void PutText(const std::string& text) {
    Put(static_cast<std::uint64_t>(text.size()));
    FBytes += text;
  }
  std::string Bytes() && { return std::move(FBytes); }

 private:
  std::string FBytes;
};

class TBytesIn {
 public:
  explicit TBytesIn(std::string_view bytes) : FBytes(bytes) {}
  template <typename T>
  T Get() {
    T value{};
    std::memcpy(&value, Take(sizeof value).data(), sizeof value);
    return value;
  }
  std::string GetText() { return std::string(Take(Get<std::uint64_t>())); }
  bool AtEnd() const { return FBytes.empty(); }

 private:
  std::string_view Take(std::uint64_t size) {
    if (size > FBytes.size()) throw std::invalid_argument("a taxon or row cut short on its way between workers");
    const auto length = static_cast<std::size_t>(size);
    const std::string_view taken = FBytes.substr(0, length);
    FBytes.remove_prefix(length);
    return taken;
  }
  std::string_view FBytes;
};

}  // namespace

TAssessedRow AssessRow(const TTaxon& taxon, std::int32_t draws, TAttitude attitude, double protectionSuccess) {
  TListRow<std::vector<std::string>> listed =
      AssessListRow<std::vector<std::string>>(taxon, [&](const TTaxon& t, const std::function<void()>& afterEachRun) {
        return AssessmentCells(t, AssessTaxon(t, false, nullptr, draws, afterEachRun, attitude, protectionSuccess));
      });
  return {listed.Line, std::move(listed.Result).value_or(std::vector<std::string>{}), std::move(listed.Failure)};
}

std::string TaxonBytes(const TTaxon& taxon) {
  TBytesOut out;
  out.PutText(taxon.Name);
  for (std::int32_t count : taxon.Abundance) out.Put(count);
  for (std::int32_t count : taxon.Changes) out.Put(count);
  out.Put(taxon.Unknown);
  out.Put(taxon.Runs);
  out.Put(static_cast<std::uint8_t>(taxon.GenerationYears.has_value()));
  out.Put(taxon.GenerationYears.value_or(0.0));
  out.Put(taxon.Line);
  for (std::int32_t count : taxon.Protected) out.Put(count);
  out.Put(static_cast<std::uint64_t>(taxon.AssessorFields.size()));
  for (const TAssessorField& field : taxon.AssessorFields) {
    out.PutText(field.Name);
    out.PutText(field.Value);
  }
  for (const std::string* text : {&taxon.PreviousCategory, &taxon.OverrideCategory, &taxon.OverrideReason})
    out.PutText(*text);
  return std::move(out).Bytes();
}

TTaxon TaxonFromBytes(std::string_view bytes) {
  TBytesIn in(bytes);
  TTaxon taxon;
  taxon.Name = in.GetText();
  for (std::int32_t& count : taxon.Abundance) count = in.Get<std::int32_t>();
  for (std::int32_t& count : taxon.Changes) count = in.Get<std::int32_t>();
  taxon.Unknown = in.Get<std::int32_t>();
  taxon.Runs = in.Get<std::int32_t>();
  const bool hasGeneration = in.Get<std::uint8_t>() != 0;
  const auto generation = in.Get<double>();
  if (hasGeneration) taxon.GenerationYears = generation;
  taxon.Line = in.Get<int>();
  for (std::int32_t& count : taxon.Protected) count = in.Get<std::int32_t>();
  const auto fields = in.Get<std::uint64_t>();
  for (std::uint64_t i = 0; i < fields; ++i) {
    std::string name = in.GetText();
    taxon.AssessorFields.push_back({std::move(name), in.GetText()});
  }
  for (std::string* text : {&taxon.PreviousCategory, &taxon.OverrideCategory, &taxon.OverrideReason})
    *text = in.GetText();
  return taxon;
}

std::string RowBytes(const TAssessedRow& row) {
  TBytesOut out;
  out.Put(row.Line);
  out.PutText(row.Failure);
  for (const std::string& cell : row.Cells) out.PutText(cell);
  return std::move(out).Bytes();
}

TAssessedRow RowFromBytes(std::string_view bytes) {
  TBytesIn in(bytes);
  TAssessedRow row;
  row.Line = in.Get<int>();
  row.Failure = in.GetText();
  while (!in.AtEnd()) row.Cells.push_back(in.GetText());
  return row;
}

TRedListAssessment::TRedListAssessment(std::string source, TFoundEncoding encoding, std::int32_t defaultRuns,
                                       std::string generationColumn)
    : FSource(std::move(source)),
      FReader(FSource, TRedListOptions{std::nullopt, ',', defaultRuns, std::move(generationColumn)}, encoding) {}

void TRedListAssessment::Add(std::string_view bytes) {
  if (FReadAll) return;
  FReader.Add(bytes);
  Read();
}

void TRedListAssessment::Close() {
  if (FReadAll) return;
  FReader.Close();
  Read();
}

void TRedListAssessment::Read() {
  try {
    for (;;) {
      TRedListItem item = FReader.Next();
      switch (item.Kind) {
        case TRedListItem::TKind::Taxon:
          FWaiting.push_back({FRows.size(), std::move(item.Taxon)});
          FRows.emplace_back();
          FDone.push_back(false);
          break;
        case TRedListItem::TKind::Failure:
          Failed(std::move(item.Failure));
          break;
        case TRedListItem::TKind::Header:
          FAssessorColumns = std::move(item.AssessorColumns);
          break;
        case TRedListItem::TKind::Warning:
          if (FWarnings.size() < MessageLimit) FWarnings.push_back(std::move(item.Warning));
          ++FWarningCount;
          break;
        case TRedListItem::TKind::End:
          FReadAll = true;
          return;
        case TRedListItem::TKind::More:
          return;
      }
    }
  } catch (const TRedListError& e) {
    FFailure = e.what();
    FReadAll = true;
    FWaiting.clear();
    FRows.clear();
    FDone.clear();
  }
}

void TRedListAssessment::Failed(TRowFailure failure) {
  ++FFailedRows;
  FFailures.push_back(std::move(failure));
  // Only the lowest lines can be shown: trimmed now and then, so that a
  // million bad rows cost the failures of two thousand.
  if (FFailures.size() >= 2 * MessageLimit) {
    std::stable_sort(FFailures.begin(), FFailures.end(),
                     [](const TRowFailure& a, const TRowFailure& b) { return a.Line < b.Line; });
    FFailures.resize(MessageLimit);
  }
}

std::optional<TListedTaxon> TRedListAssessment::NextTaxon() {
  if (FWaiting.empty()) return std::nullopt;
  TListedTaxon next = std::move(FWaiting.front());
  FWaiting.pop_front();
  return next;
}

void TRedListAssessment::Assessed(std::size_t index, TAssessedRow row) {
  ++FTaxaAssessed;
  FDone.at(index) = true;
  if (!row.Failure.empty()) {
    Failed({row.Line, std::move(row.Failure)});
    return;
  }
  FRows.at(index) = std::move(row.Cells);
  FNewlyAssessed.push_back(index);
}

std::vector<std::pair<std::size_t, std::vector<std::string>>> TRedListAssessment::TakeAssessed() {
  std::vector<std::pair<std::size_t, std::vector<std::string>>> rows;
  for (const std::size_t index : FNewlyAssessed)
    if (!FRows[index].empty()) rows.emplace_back(index, FRows[index]);
  FNewlyAssessed.clear();
  return rows;
}

std::size_t TRedListAssessment::KeepUnbrokenStart() {
  const auto gap = std::find(FDone.begin(), FDone.end(), false);
  const auto held = static_cast<std::size_t>(gap - FDone.begin());
  for (std::size_t i = held; i < FRows.size(); ++i) FRows[i].clear();
  return held;
}

bool TRedListAssessment::AssessNext() {
  std::optional<TListedTaxon> next = NextTaxon();
  if (!next) return false;
  Assessed(next->Index, AssessRow(next->Taxon));
  return true;
}

std::vector<std::string> TRedListAssessment::HeaderCells() const { return AssessmentHeaderCells(FAssessorColumns); }

std::vector<std::vector<std::string>> TRedListAssessment::Cells() const {
  std::vector<std::vector<std::string>> cells{HeaderCells()};
  for (const std::vector<std::string>& row : FRows)
    if (!row.empty()) cells.push_back(row);
  return cells;
}

std::string TRedListAssessment::WholeTable(bool excel) const {
  std::string table = TableStart(excel) + TableLine(AssessmentHeader(FAssessorColumns), excel);
  for (const std::vector<std::string>& row : FRows)
    if (!row.empty()) table += TableLine(CsvLine(row), excel);
  return table;
}

std::string TRedListAssessment::Table() const { return WholeTable(false); }

std::string TRedListAssessment::ExcelTable() const { return WholeTable(true); }

std::vector<std::string> TRedListAssessment::Messages() const {
  TListSummary failures;
  for (const TRowFailure& failure : FFailures) failures.Failed(failure);
  std::vector<std::string> messages = FWarnings;
  for (std::string& line : failures.FailureLines(FSource)) {
    if (messages.size() >= MessageLimit) break;
    messages.push_back(std::move(line));
  }
  return messages;
}

std::vector<TCategoryCount> TRedListAssessment::Counts() const {
  const std::vector<std::string> header = AssessmentHeaderCells();
  const auto column = [&](const char* name) {
    return static_cast<std::size_t>(std::find(header.begin(), header.end(), name) - header.begin());
  };
  const std::size_t listed = column("red_list_category");
  const std::size_t criterionE = column("category");
  TListSummary summary;
  for (const std::vector<std::string>& row : FRows)
    if (!row.empty()) summary.Assessed(row[listed], row[criterionE]);
  return summary.Counts();
}

std::size_t TRedListAssessment::MessagesLeftOut() const { return FWarningCount + FFailedRows - Messages().size(); }
