#pragma once
// Change distributions as tests build them: from counts as the distribution
// weighs them (the died-out one already counting its extra mesh), from a
// chosen random state, or with every draw falling into one class.

#include <array>
#include <cstdint>

#include "model/uTransition.h"

using Counts = std::array<std::int64_t, 6>;

inline TTransition MakeTransition(const Counts& weighed, std::uint32_t state = 0) {
  TTransition transition;
  transition.SetRanges(ChangeBounds);
  transition.SetCounts(weighed);
  transition.Random().Seed = state;
  return transition;
}

// Counts that put every draw into one class.
inline Counts OnlyClass(int cls) {
  Counts counts{};
  counts.at(static_cast<std::size_t>(cls)) = 1;
  return counts;
}
