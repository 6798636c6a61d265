#pragma once
// The reference survey the speed targets are measured on.

#include <array>
#include <cstdint>

#include "model/uSimulation.h"

// Change counts as the distribution receives them: the died-out class already
// counts its one extra mesh (6 entered, 7 weighed).
inline constexpr std::array<std::int64_t, 6> ReferenceChanges{7, 10, 20, 30, 50, 100};
inline constexpr std::array<std::int32_t, 4> ReferenceAbundance{100, 50, 30, 20};

inline std::array<std::int32_t, 4> ScaledAbundance(std::int32_t factor) {
  std::array<std::int32_t, 4> counts = ReferenceAbundance;
  for (std::int32_t& c : counts) c *= factor;
  return counts;
}

// Runs of the reference survey from a fresh start, as a Calculate makes them.
struct TReferenceRuns {
  TReferenceRuns() {
    Transition.SetRanges(ChangeBounds);
    Transition.SetCounts(ReferenceChanges);
  }

  void Run(std::int32_t runs) {
    SimulateRuns(Population, Transition, ReferenceAbundance, runs, Tally, [](const TTrajectory&) {});
  }

  TTransition Transition;
  TPopulation Population;
  TRunTally Tally;
};
