#include "report/ListSummary.h"

#include <algorithm>
#include <new>
#include <utility>

#include "assess/Criteria.h"
#include "redlist/CategoryTable.h"

std::string RowFailureOf(const std::function<void()>& work) {
  try {
    work();
  } catch (const TRowError& e) {
    return "column " + e.Column + ": " + e.what();
  } catch (const std::bad_alloc&) {
    return "not enough memory";
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "failed for a reason unknown";
  }
  return "";
}

namespace {

// The categories counted are those a criterion gives, most threatened
// first (the category table's order); the listing's and criterion E's alike.
std::map<std::string, int> NoneYet() {
  std::map<std::string, int> counts;
  for (const TCategoryKind& kind : CategoryKinds)
    if (kind.FromCriteria) counts[std::string(kind.Code)] = 0;
  return counts;
}

std::string CountsOf(const std::vector<TCategoryCount>& counts, int TCategoryCount::*count) {
  std::string text;
  for (const TCategoryCount& c : counts)
    text += (text.empty() ? "" : ", ") + c.Category + " " + std::to_string(c.*count);
  return text;
}

}  // namespace

TListSummary::TListSummary() : FListed(NoneYet()), FCriterionE(NoneYet()) {}

void TListSummary::Assessed(const std::string& listed, const std::string& criterionE) {
  ++FAssessed;
  ++FListed[listed];
  ++FCriterionE[criterionE];
}

void TProtectionTally::Add(const std::string& listed, const std::string& listedProtected,
                           const std::string& protectTotal) {
  if (ThreatRank(listed) == 0) return;
  ++Threatened;
  if (ThreatRank(listedProtected) == 0) ++LeaveThreatened;
  if (protectTotal.empty()) return;
  ++Movable;
  Meshes += std::stoll(protectTotal);
}

std::string TProtectionTally::Text() const {
  return "under protection " + std::to_string(LeaveThreatened) + " of " + std::to_string(Threatened) +
         (Threatened == 1 ? " taxon" : " taxa") + " listed threatened leave the threatened categories; " +
         std::to_string(Meshes) + (Meshes == 1 ? " mesh" : " meshes") + " more in all would move " +
         std::to_string(Movable) + " of them a step down";
}

void TListSummary::Protection(const std::string& listed, const std::string& listedProtected,
                              const std::string& protectTotal) {
  FProtection.Add(listed, listedProtected, protectTotal);
}

void TListSummary::Failed(TRowFailure failure) { FFailures.push_back(std::move(failure)); }

void TListSummary::Warned(TRowFailure warning) { FWarnings.push_back(std::move(warning)); }

void TListSummary::Unwritten(TRowFailure failure) { FUnwritten.push_back(std::move(failure)); }

std::vector<std::string> TListSummary::FailureLines(const std::string& source) const {
  std::vector<TRowFailure> failures = FFailures;
  failures.insert(failures.end(), FWarnings.begin(), FWarnings.end());
  failures.insert(failures.end(), FUnwritten.begin(), FUnwritten.end());
  std::stable_sort(failures.begin(), failures.end(),
                   [](const TRowFailure& a, const TRowFailure& b) { return a.Line < b.Line; });
  std::vector<std::string> lines;
  lines.reserve(failures.size());
  for (const TRowFailure& failure : failures)
    lines.push_back(failure.Line == 0 ? "vanterra-batch: " + failure.What : RowFailureText(source, failure));
  return lines;
}

std::string TListSummary::CountsText() const {
  const std::size_t failed = FailedRows();
  const std::size_t unwritten = FUnwritten.size() + FUnwrittenSaid;
  return "vanterra-batch: " + std::to_string(FAssessed) + (FAssessed == 1 ? " taxon" : " taxa") + " assessed, " +
         std::to_string(failed) + (failed == 1 ? " row" : " rows") + " failed" +
         (unwritten == 0 ? ""
                         : ", " + std::to_string(unwritten) + (unwritten == 1 ? " file" : " files") + " not written") +
         "; " + CountsOf(Counts(), &TCategoryCount::Listed) +
         "; criterion E: " + CountsOf(Counts(), &TCategoryCount::CriterionE) +
         (FProtection.Threatened > 0 ? "; " + FProtection.Text() : "");
}

std::vector<TCategoryCount> TListSummary::Counts() const {
  std::vector<TCategoryCount> counts;
  counts.reserve(FListed.size());
  for (const TCategoryKind& kind : CategoryKinds) {
    if (!kind.FromCriteria) continue;
    const std::string category(kind.Code);
    counts.push_back({category, FListed.at(category), FCriterionE.at(category)});
  }
  return counts;
}
