// ChangeCounts must give every mesh exactly what ChangeCount gives it and
// leave the random state where ChangeCount would, for every input and state.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "model/uTransition.h"
#include "tests/RandomStates.h"

namespace {

using Counts = std::array<std::int64_t, 6>;
using Meshes = std::vector<std::int32_t>;

TTransition Ready(const Counts& counts, std::uint32_t state) {
  TTransition transition;
  transition.SetRanges(ChangeBounds);
  transition.SetCounts(counts);
  transition.Random().Seed = state;
  return transition;
}

// Runs both paths from the same state; returns false (with a message) on the
// first difference.
::testing::AssertionResult SameAsReference(const Counts& counts, std::uint32_t state, const Meshes& meshes) {
  TTransition fast = Ready(counts, state);
  TTransition reference = Ready(counts, state);
  if (!fast.IsReady()) return ::testing::AssertionSuccess();
  Meshes changed = meshes;
  fast.ChangeCounts(changed);
  for (std::size_t i = 0; i < meshes.size(); ++i) {
    const std::int32_t expected = reference.ChangeCount(meshes[i]);
    if (changed[i] != expected)
      return ::testing::AssertionFailure() << "mesh " << i << " of " << meshes[i] << " plants from state " << state
                                           << ": " << changed[i] << ", the rules give " << expected;
  }
  if (fast.Random().Seed != reference.Random().Seed)
    return ::testing::AssertionFailure() << "the walk ends at " << fast.Random().Seed << ", not "
                                         << reference.Random().Seed;
  return ::testing::AssertionSuccess();
}

const Counts Reference{7, 10, 20, 30, 50, 100};

Counts OnlyClass(int cls) {
  Counts counts{};
  counts[cls] = 1;
  return counts;
}

TEST(ChangeCounts, AgreesWithTheRulesOnRandomInputsAndStates) {
  std::mt19937_64 random(7);
  for (int trial = 0; trial < 3000; ++trial) {
    Counts counts;
    const bool negatives = trial % 4 == 3;
    for (std::int64_t& c : counts) c = static_cast<std::int64_t>(random() % 60) - (negatives ? 15 : 0);
    if (trial % 7 == 0) counts[random() % 6] = static_cast<std::int64_t>(random() % 2147483647);
    Meshes meshes(1 + random() % 700);  // across block boundaries
    for (std::int32_t& p : meshes) {
      const auto pick = random() % 10;
      p = pick < 7   ? static_cast<std::int32_t>(1 + random() % 3162)
          : pick < 9 ? static_cast<std::int32_t>(1 + random() % 20)
                     : static_cast<std::int32_t>(1 + random() % 2147483647);
    }
    ASSERT_TRUE(SameAsReference(counts, static_cast<std::uint32_t>(random()), meshes)) << "trial " << trial;
  }
}

// States whose ratio draw lies within `spread` of the draw v, for one mesh.
void ScanRatioDraws(int cls, std::int32_t plants, double v, int spread) {
  const auto centre = static_cast<std::int64_t>(std::floor(v * 0x1p32));
  for (std::int64_t s = centre - spread; s <= centre + spread; ++s) {
    const auto ratioState = static_cast<std::uint32_t>(s);
    ASSERT_TRUE(SameAsReference(OnlyClass(cls), StateBefore(ratioState, 2), {plants})) << "class " << cls;
  }
}

// The ratio draw at which a class's ratio reaches r.
double DrawFor(int cls, double r) { return (r - ChangeBounds[cls - 1]) / (ChangeBounds[cls] - ChangeBounds[cls - 1]); }

TEST(ChangeCounts, SurvivalTestAtItsBoundary) {
  // p * ratio^2 = 1 at ratio = 1 / sqrt(p).
  ScanRatioDraws(4, 2, DrawFor(4, 1 / std::sqrt(2.0)), 3000);
  ScanRatioDraws(4, 3, DrawFor(4, 1 / std::sqrt(3.0)), 3000);
  ScanRatioDraws(3, 10, DrawFor(3, 1 / std::sqrt(10.0)), 3000);
  ScanRatioDraws(2, 3162, DrawFor(2, 1 / std::sqrt(3162.0)), 3000);
  ScanRatioDraws(1, 2147483647, DrawFor(1, 1 / std::sqrt(2147483647.0)), 3000);
}

TEST(ChangeCounts, RoundingAtAHalf) {
  // p * ratio = k + 0.5 with the survival test passed.
  ScanRatioDraws(4, 3, DrawFor(4, 2.5 / 3), 3000);
  ScanRatioDraws(4, 7, DrawFor(4, 4.5 / 7), 3000);
  ScanRatioDraws(3, 3162, DrawFor(3, 500.5 / 3162), 3000);
  ScanRatioDraws(4, 2147483647, DrawFor(4, 1234567890.5 / 2147483647), 3000);
}

TEST(ChangeCounts, DiedOutClassAtItsThresholds) {
  Meshes meshes;
  for (std::int32_t p : {1, 999, 1000, 1001, 1499, 1500, 1501, 2499, 2500, 2501, 3162, 2147483647}) meshes.push_back(p);
  ASSERT_TRUE(SameAsReference(OnlyClass(0), 0, meshes));
}

TEST(ChangeCounts, ClassChoiceAtEveryCumulativeValue) {
  for (const Counts& counts : {Counts{1, 1, 1, 1, 1, 1}, Reference, Counts{3, 0, 0, 1, 0, 2}}) {
    const TTransition transition = Ready(counts, 0);
    for (double cumulative : transition.Cumulative()) {
      const auto edge = static_cast<std::int64_t>(std::ceil(cumulative * 0x1p32));
      for (std::int64_t s = edge - 3; s <= edge + 3; ++s) {
        if (s < 0 || s > 0xFFFFFFFF) continue;
        ASSERT_TRUE(SameAsReference(counts, StateBefore(static_cast<std::uint32_t>(s), 1), {3162, 31, 3}));
      }
    }
  }
}

TEST(ChangeCounts, LargestAndSmallestPlantCountsInEveryClass) {
  for (int cls = 0; cls < 6; ++cls)
    for (std::uint32_t state : {0u, 1u, 0x80000000u, 0xFFFFFFFFu, 123456789u})
      ASSERT_TRUE(SameAsReference(OnlyClass(cls), state, {1, 2147483647, 1, 2147483646, 2}));
}

TEST(ChangeCounts, NonMonotonicCumulativeValues) {
  std::mt19937 random(11);
  for (const Counts& counts :
       {Counts{3, -2, 1, 0, 2, 1}, Counts{-1, 2, 0, 0, 0, 1}, Counts{2, -2, 0, 1, 0, 1}, Counts{0, 5, -3, 4, -1, 1}})
    for (int trial = 0; trial < 200; ++trial) {
      Meshes meshes(50);
      for (std::int32_t& p : meshes) p = static_cast<std::int32_t>(1 + random() % 3162);
      ASSERT_TRUE(SameAsReference(counts, random(), meshes));
    }
}

TEST(ChangeCounts, LastCumulativeValueBelowOne) {
  const Counts counts{-1999999999, 0, 0, 0, 0, 2000000002};
  ASSERT_LT(Ready(counts, 0).Cumulative()[5], 1.0 - 0x1p-32);
  for (std::uint32_t s = 0xFFFFFF00u; s != 0; ++s)  // the largest draws, past the last value
    ASSERT_TRUE(SameAsReference(counts, StateBefore(s, 1), {3162, 5}));
}

TEST(ChangeCounts, EmptySpanDrawsNothing) {
  TTransition transition = Ready(Reference, 42);
  transition.ChangeCounts({});
  EXPECT_EQ(transition.Random().Seed, 42u);
}

}  // namespace
