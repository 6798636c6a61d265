#include "report/ListSummary.h"

#include <algorithm>
#include <new>
#include <utility>

#include "assess/Criteria.h"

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

TListSummary::TListSummary() : FCategories{{"CR", 0}, {"EN", 0}, {"VU", 0}, {"NT", 0}, {"-", 0}} {}

void TListSummary::Assessed(const std::string& category) {
  ++FAssessed;
  ++FCategories[category];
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
  const std::size_t failed = FFailures.size();
  const auto count = [this](const char* category) { return std::to_string(FCategories.at(category)); };
  return "vanterra-batch: " + std::to_string(FAssessed) + (FAssessed == 1 ? " taxon" : " taxa") + " assessed, " +
         std::to_string(failed) + (failed == 1 ? " row" : " rows") + " failed" +
         (FUnwritten.empty() ? ""
                             : ", " + std::to_string(FUnwritten.size()) +
                                   (FUnwritten.size() == 1 ? " file" : " files") + " not written") +
         "; CR " + count("CR") + ", EN " + count("EN") + ", VU " + count("VU") + ", NT " + count("NT") + ", - " +
         count("-") + (FProtection.Threatened > 0 ? "; " + FProtection.Text() : "");
}
