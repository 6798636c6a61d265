#pragma once
// What vanterra-batch says at the end of a run: every row that failed, in
// line order ("file:line: what"), then how many taxa were assessed, how many
// rows failed, how many taxa were listed in each category and, after it,
// how many fell into each of criterion E's, and what protection would change
// over the list.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "redlist/RedListReader.h"

// Does the work of one row (its assessment, its pictures) and says what
// failed in it, as the row's failure is said; "" when nothing failed.
std::string RowFailureOf(const std::function<void()>& work);

// What protection would change over a list: of the taxa listed threatened
// (CR, EN or VU), those listed below VU under the given protection, and the
// meshes more in all that would move each a step down, over those that some
// choice moves.
struct TProtectionTally {
  int Threatened = 0;
  int LeaveThreatened = 0;
  int Movable = 0;
  std::int64_t Meshes = 0;

  // A taxon by its listed category, the one under protection and its
  // protect_total cell (empty where no choice moves it).
  void Add(const std::string& listed, const std::string& listedProtected, const std::string& protectTotal);
  // "under protection 3 of 12 taxa listed threatened leave the threatened
  // categories; 45 meshes more in all would move 10 of them a step down".
  std::string Text() const;
};

// How many taxa were listed in a category, and how many fell into it by criterion E.
struct TCategoryCount {
  std::string Category;  // CR, EN, VU, NT or "-"
  int Listed = 0;
  int CriterionE = 0;
};

class TListSummary {
 public:
  TListSummary();

  // A taxon listed in `listed` (its red_list_category), whose criterion E
  // category is `criterionE`.
  void Assessed(const std::string& listed, const std::string& criterionE);
  // What protection changes for a taxon assessed (TProtectionTally::Add).
  void Protection(const std::string& listed, const std::string& listedProtected, const std::string& protectTotal);
  void Failed(TRowFailure failure);
  // A warning said among the failures in line order, not counted as one.
  void Warned(TRowFailure warning);
  // A file of the run that could not be written (a report page, on its
  // row's line; the run's own, on line 0): said among the failures, counted
  // apart from the rows, and a failure of the run.
  void Unwritten(TRowFailure failure);
  // A failed row or a file not written that the caller has said as it came,
  // for a list too long to hold its messages: counted, not kept.
  void FailedSaid() { ++FFailedSaid; }
  void UnwrittenSaid() { ++FUnwrittenSaid; }

  bool AnyFailed() const { return FailedRows() > 0 || !FUnwritten.empty() || FUnwrittenSaid > 0; }
  std::size_t FailedRows() const { return FFailures.size() + FFailedSaid; }
  // The failed rows, "source:line: what", in line order (rows of one line
  // in the order they failed).
  std::vector<std::string> FailureLines(const std::string& source) const;
  // "vanterra-batch: 2 taxa assessed, 3 rows failed; CR 2, EN 0, VU 0, NT 0, - 0; criterion E: CR 1, EN 0,
  // VU 0, NT 1, - 0", without the line end; "..., 3 rows failed, 1 file not written; CR ..." where files were
  // not written; then "; " and the protection's tally where a taxon is listed threatened.
  std::string CountsText() const;
  // The counts of CountsText, most threatened first.
  std::vector<TCategoryCount> Counts() const;

 private:
  std::size_t FAssessed = 0;
  std::vector<TRowFailure> FFailures;
  std::vector<TRowFailure> FWarnings;
  std::vector<TRowFailure> FUnwritten;
  std::size_t FFailedSaid = 0;
  std::size_t FUnwrittenSaid = 0;
  std::map<std::string, int> FListed;
  std::map<std::string, int> FCriterionE;
  TProtectionTally FProtection;
};
