#include "batch/RedListAssessment.h"

#include <utility>

#include "batch/AssessmentTable.h"
#include "batch/BatchDefaults.h"

TRedListAssessment::TRedListAssessment(std::string source, TFoundEncoding encoding)
    : FSource(std::move(source)),
      FReader(FSource, TRedListOptions{}, std::move(encoding)),
      FCells{AssessmentHeaderCells()} {}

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
          FWaiting.push_back(std::move(item.Taxon));
          ++FTaxaRead;
          break;
        case TRedListItem::TKind::Failure:
          FSummary.Failed(std::move(item.Failure));
          break;
        case TRedListItem::TKind::Warning:
          FWarnings.push_back(std::move(item.Warning));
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
  }
}

bool TRedListAssessment::AssessNext() {
  if (FWaiting.empty()) return false;
  const TTaxon taxon = std::move(FWaiting.front());
  FWaiting.pop_front();
  const std::string failure = RowFailureOf([&] {
    const TAssessment assessment = AssessTaxon(taxon, false, nullptr, DefaultDraws);
    FCells.push_back(AssessmentCells(taxon, assessment));
    FSummary.Assessed(assessment.Category);
  });
  if (!failure.empty()) FSummary.Failed({taxon.Line, failure});
  return true;
}

std::string TRedListAssessment::Table() const {
  std::string table;
  for (const std::vector<std::string>& row : FCells) table += CsvLine(row) + "\n";
  return table;
}

std::vector<std::string> TRedListAssessment::Messages() const {
  std::vector<std::string> messages = FWarnings;
  for (std::string& line : FSummary.FailureLines(FSource)) messages.push_back(std::move(line));
  return messages;
}
