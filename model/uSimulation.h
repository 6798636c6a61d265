#pragma once
// The run loop that every front end makes. One run rebuilds the population
// from the survey's abundance counts, so that every run starts from the same
// initial state, advances it ten periods under the change distribution,
// records its plant totals and tallies the periods in which no plant is left.
// Drawing a run is the caller's: it receives each trajectory as it is made.
//
// REQUIRES: the transition ready (SetCounts with a positive sum). Runs draw
// from the transition's one random source, so runs made one after another
// continue one random sequence, whoever makes them.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "model/Periods.h"
#include "model/uPopulation.h"
#include "model/uTransition.h"

// Meshes per kind of recent change as the distribution weighs them: the
// died-out class counts one mesh more than entered, so that no survey makes
// dying out impossible.
std::array<std::int64_t, 6> WeighedChanges(std::span<const std::int32_t, 6> entered);

// The model of one survey as every front end makes it: the change
// distribution over ChangeBounds' ratios, and the population of the survey's
// meshes. It lives as long as its front end's state: its random source goes
// on from run to run, and from one survey to the next.
struct TSurveyModel {
  TSurveyModel() { Transition.SetRanges(ChangeBounds); }

  // The survey's counts: the entered changes weighed (WeighedChanges), each
  // mesh of `abundance` holding its class's ClassPlants. Either part is not
  // ready where its counts give nothing to run (IsReady). Throws as
  // TPopulation::Setup does, the change distribution then set already.
  void Set(std::span<const std::int32_t, 6> changes, std::span<const std::int32_t, 4> abundance);
  bool IsReady() const { return Transition.IsReady() && Population.IsReady(); }

  TTransition Transition;
  TPopulation Population;
};

// A count of meshes as it is read from the survey: a negative one counts as
// none (and the window's field then shows 0), so that no count makes a
// probability negative.
constexpr std::int32_t CountedMeshes(std::int32_t entered) { return entered < 0 ? 0 : entered; }

// The runs made since the tally was last cleared and, per period index, how
// many of them had no plant left then. A run goes on after dying out, so each
// later period of that run counts as well; index 0 stays 0, since every run
// starts with plants.
struct TRunTally {
  std::int32_t RunCount = 0;
  std::array<std::int32_t, Periods + 1> ExtinctCounts{};
  // Changes of a mesh with plants over all these runs: the work they took.
  std::int64_t MeshSteps = 0;

  // The share of runs extinct at period index s as the window shows it: a
  // percent with one decimal ("33.3"), "0.0" before the first run.
  std::string RateText(int period, std::string_view decimalSeparator = ".") const;
};

// The share of runs extinct, in tenths of a percent, as the window shows it:
// the share is stored as a double first, then times 1000 plus 0.5 in extended
// precision, truncated. So a share just below a half tenth, as 3 of 80, rounds
// down. 0 when there are no runs.
std::int32_t ExtinctTenthsOfPercent(std::int32_t extinctRuns, std::int32_t runs);

// The rate text of `extinctRuns` extinct runs out of `runs`.
std::string ExtinctRateText(std::int32_t extinctRuns, std::int32_t runs, std::string_view decimalSeparator = ".");

// One run from the initial state of `abundance` (meshes per abundance class,
// each holding its class's ClassPlants), tallied into `tally`. Throws as
// TPopulation::Setup does for a survey too large to hold.
TTrajectory SimulateRun(TPopulation& population, TTransition& transition, std::span<const std::int32_t, 4> abundance,
                        TRunTally& tally);

// `runs` runs one after another (none when runs <= 0). After each run is
// tallied, onRun(trajectory) is called; where it returns bool, false stops
// the batch after that run. Returns the number of runs made.
template <class OnRun>
std::int32_t SimulateRuns(TPopulation& population, TTransition& transition, std::span<const std::int32_t, 4> abundance,
                          std::int32_t runs, TRunTally& tally, OnRun&& onRun) {
  std::int32_t made = 0;
  while (made < runs) {
    const TTrajectory trajectory = SimulateRun(population, transition, abundance, tally);
    ++made;
    if constexpr (std::is_same_v<decltype(onRun(trajectory)), bool>) {
      if (!onRun(trajectory)) break;
    } else {
      onRun(trajectory);
    }
  }
  return made;
}
