#pragma once
// One row of a red list, the same wherever and however it is assessed
// (vanterra-batch's workers, R's, the page's Web Workers): the row's result
// or its failure, caught as the row's; the work its runs count for a
// progress; and the cancel that stops it at its next run. Standard library
// only.

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "model/Periods.h"
#include "redlist/RedListReader.h"
#include "report/ListSummary.h"

// The work of one run of `taxon` as every progress counts it: a change of
// each of its meshes in each period, so that a long taxon moves a bar too.
inline std::int64_t RunWork(const TTaxon& taxon) { return taxon.MeshCount() * Periods; }
// The work of all its runs.
inline std::int64_t TaxonWork(const TTaxon& taxon) { return RunWork(taxon) * taxon.Runs; }
// The work of one Dirichlet draw of the bounds (Uncertainty.h) in the same
// units: a draw walks the classes' curves whatever the taxon's meshes, in
// about the time of 5,000 changes of a mesh in a run (some 30 us against
// 5 ns, measured with vanterra-batch -j 1 on 50,000 draws and on 10^6 runs of
// 18 meshes), so that the draws move a bar too.
inline constexpr std::int64_t DrawWork = 5000;
// The work of `readings` sets of `draws` draws (the table's bounds, and each
// reading of a sensitivity).
inline std::int64_t DrawsWork(std::int32_t draws, std::int64_t readings = 1) { return DrawWork * draws * readings; }

// One row of the list once done.
template <typename TResult>
struct TListRow {
  int Line = 0;
  std::optional<TTaxon> Taxon;    // none where the reader could not read the row
  std::string Name;               // the taxon's, or where the row could not be read, its cell's where that could
  std::optional<TResult> Result;  // none where the row failed
  std::string Failure;            // why it failed, as a failed row is named after its line; "" where assessed
};

// Thrown inside an assessment once the list is cancelled; never reaches a row.
struct TListCancelled {};

// One taxon's row, wherever it is assessed: assess(taxon, afterEachRun)
// gives its result, or the row's failure is what it threw (RowFailureOf).
// After each run the run's work goes to `advance` (where given), or, once
// `cancelled` (where given) is set, the assessment stops: no result and no
// failure. The runs a failure or a cancel left unmade count as done.
template <typename TResult, typename TAssessTaxon>
TListRow<TResult> AssessListRow(const TTaxon& taxon, const TAssessTaxon& assess,
                                const std::function<void(std::int64_t)>& advance = {},
                                const std::atomic<bool>* cancelled = nullptr) {
  TListRow<TResult> row;
  row.Line = taxon.Line;
  row.Taxon = taxon;
  row.Name = taxon.Name;
  if (cancelled != nullptr && *cancelled) return row;
  const std::int64_t perRun = RunWork(taxon);
  std::int64_t advanced = 0;
  row.Failure = RowFailureOf([&] {
    try {
      row.Result = assess(taxon, [&] {
        if (cancelled != nullptr && *cancelled) throw TListCancelled{};
        if (advance) advance(perRun);
        advanced += perRun;
      });
    } catch (const TListCancelled&) {
    }
  });
  if (!row.Failure.empty()) row.Result.reset();
  if (advance) advance(TaxonWork(taxon) - advanced);
  return row;
}
