// The run loop every front end makes, its tallies and its rate text.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "model/uSimulation.h"
#include "tests/Distributions.h"
#include "tests/ParamNames.h"
#include "tests/RandomStates.h"

namespace {

// The died-out class is the first of the six and gains one mesh (6 becomes 7); the result is
// 64-bit, so 2147483647 becomes 2147483648 rather than wrapping, and the other classes, even a
// negative one, pass through unchanged.
TEST(WeighedChanges, TheDiedOutClassCountsOneMeshMore) {
  EXPECT_EQ(WeighedChanges(std::array<std::int32_t, 6>{6, 10, 20, 30, 50, 100}),
            (std::array<std::int64_t, 6>{7, 10, 20, 30, 50, 100}));
  EXPECT_EQ(WeighedChanges(std::array<std::int32_t, 6>{2147483647, 0, 0, 0, 0, -1}),
            (std::array<std::int64_t, 6>{2147483648, 0, 0, 0, 0, -1}))
      << "the extra mesh does not wrap a full count around";
}

// One rate case: the extinct and run counts, the decimal separator to use and the text expected.
struct TRate {
  const char* name;
  std::int32_t Extinct;
  std::int32_t Runs;
  const char* Separator;
  const char* Text;
};

class RateText : public ::testing::TestWithParam<TRate> {};

TEST_P(RateText, PercentWithOneDecimalAsTheWindowShowsIt) {
  const TRate& r = GetParam();
  EXPECT_EQ(ExtinctRateText(r.Extinct, r.Runs, r.Separator), r.Text) << r.Extinct << " of " << r.Runs;
}

// 1 of 16 is 6.25 percent and reads 6.3, while 3 of 80, 3.75 percent, reads 3.7; no runs read 0.0,
// and the largest counts must not overflow on the way to 100.0.
INSTANTIATE_TEST_SUITE_P(Shares, RateText,
                         ::testing::Values(TRate{"NoRunsYet", 0, 0, ".", "0.0"}, TRate{"OneOfThree", 1, 3, ".", "33.3"},
                                           TRate{"TwoOfThree", 2, 3, ".", "66.7"},
                                           TRate{"ExactHalfTenthRoundsUp", 1, 16, ".", "6.3"},
                                           TRate{"StoredJustBelowTheHalfTenth", 3, 80, ".", "3.7"},
                                           TRate{"All", 10, 10, ".", "100.0"},
                                           TRate{"CommaSeparator", 1, 16, ",", "6,3"},
                                           TRate{"LargestCounts", 2147483647, 2147483647, ".", "100.0"},
                                           TRate{"OneOfTheMost", 1, 2147483647, ".", "0.0"}),
                         TByName());

// The text is formed from whole tenths; it must read as the tenths divided by
// ten in fixed notation with one decimal would.
TEST(RateText, EqualsTheFixedNotationOfEveryTenth) {
  // Every extinct count from none to all, for run counts that give repeating, exact and half-tenth
  // shares; the first mismatch stops the loop.
  for (std::int32_t runs : {1000, 7, 3, 80, 999}) {
    for (std::int32_t extinct = 0; extinct <= runs; ++extinct) {
      const std::int32_t tenths = ExtinctTenthsOfPercent(extinct, runs);
      // printf rather than std::to_chars, which not every library has for doubles yet.
      char buffer[32];
      std::snprintf(buffer, sizeof buffer, "%.1f", tenths / 10.0);
      ASSERT_EQ(ExtinctRateText(extinct, runs), buffer) << extinct << " of " << runs;
    }
  }
}

// The trajectory holds Periods + 1 counts: the start and one per period. Two identical runs leave
// 2 extinct counts from index 2 onward, since index 1 still holds 3 plants.
TEST(SimulateRun, TalliesEveryPeriodWithNoPlantLeftAndTheWorkDone) {
  // One mesh of 3162 plants, nothing but dying out: 3 plants after the first
  // period, none from the second on.
  TTransition transition = MakeTransition({1, 0, 0, 0, 0, 0});
  TPopulation population;
  TRunTally tally;
  const std::array<std::int32_t, 4> abundance{0, 0, 0, 1};
  const TTrajectory expected{3162, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(SimulateRun(population, transition, abundance, tally), expected);
  EXPECT_EQ(SimulateRun(population, transition, abundance, tally), expected) << "each run starts afresh";
  EXPECT_EQ(tally.RunCount, 2);
  EXPECT_EQ(tally.ExtinctCounts, (std::array<std::int32_t, Periods + 1>{0, 0, 2, 2, 2, 2, 2, 2, 2, 2, 2}));
  EXPECT_EQ(tally.MeshSteps, 4) << "two changes a run: the mesh is empty from the second period on";
  EXPECT_EQ(transition.Random().Seed, StateAfter(0, 4)) << "one draw a change in the died-out class";
  EXPECT_EQ(tally.RateText(0), "0.0");
  EXPECT_EQ(tally.RateText(Periods), "100.0");
}

// Five single runs on one transition give the reference; a second transition with the same counts
// starts from the same random state, so the batch must match them run for run, tally for tally and
// in its final state.
TEST(SimulateRuns, HandsEveryRunOverAndStopsWhenAsked) {
  const std::array<std::int32_t, 4> abundance{100, 50, 30, 20};
  TTransition one = MakeTransition({7, 10, 20, 30, 50, 100});
  TPopulation population;
  TRunTally single;
  std::vector<TTrajectory> expected;
  expected.reserve(5);
  for (int run = 0; run < 5; ++run) expected.push_back(SimulateRun(population, one, abundance, single));

  TTransition batch = MakeTransition({7, 10, 20, 30, 50, 100});
  TRunTally tally;
  std::vector<TTrajectory> seen;
  EXPECT_EQ(SimulateRuns(population, batch, abundance, 5, tally, [&](const TTrajectory& t) { seen.push_back(t); }), 5);
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(tally.ExtinctCounts, single.ExtinctCounts);
  EXPECT_EQ(tally.MeshSteps, single.MeshSteps);
  EXPECT_EQ(batch.Random().Seed, one.Random().Seed);

  // The callback's result tells whether to go on: after the first run RunCount is 1 and the batch
  // continues, after the second it is 2 and the batch stops.
  TRunTally stopped;
  const auto stopAfterTwo = [&](const TTrajectory&) { return stopped.RunCount < 2; };
  EXPECT_EQ(SimulateRuns(population, batch, abundance, 5, stopped, stopAfterTwo), 2);
  EXPECT_EQ(stopped.RunCount, 2) << "the run that asked to stop is counted";
  // Zero or negative run counts run nothing and leave the tally as it was.
  EXPECT_EQ(SimulateRuns(population, batch, abundance, 0, stopped, stopAfterTwo), 0);
  EXPECT_EQ(SimulateRuns(population, batch, abundance, -3, stopped, stopAfterTwo), 0);
  EXPECT_EQ(stopped.RunCount, 2);
}

}  // namespace
