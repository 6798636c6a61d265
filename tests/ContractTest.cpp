// What the model refuses: set-up calls that would make results meaningless
// are errors, and calls made out of order stop a debug build at once.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <vector>

#include "model/uSimulation.h"
#include "tests/ParamNames.h"

namespace {

struct TBadBounds {
  const char* name;
  std::vector<double> Bounds;
};

class RefusedBounds : public ::testing::TestWithParam<TBadBounds> {};

// Bounds outside [0, 1] or falling would let a mesh gain plants or a ratio
// run backwards; a refusal leaves the bounds set before in place.
TEST_P(RefusedBounds, ThrowAndKeepTheFormerBounds) {
  TTransition transition;
  transition.SetRanges(ChangeBounds);
  EXPECT_THROW(transition.SetRanges(GetParam().Bounds), std::invalid_argument);
  transition.SetCounts(std::array<std::int64_t, 6>{1, 1, 1, 1, 1, 1});
  ASSERT_TRUE(transition.IsReady()) << "still six classes";
  EXPECT_EQ(transition.Cumulative().size(), ChangeBounds.size());
}

INSTANTIATE_TEST_SUITE_P(
    Bounds, RefusedBounds,
    ::testing::Values(TBadBounds{"None", {}}, TBadBounds{"SevenClasses", {0.001, 0.01, 0.1, 0.5, 1.0, 1.0, 1.0}},
                      TBadBounds{"Falling", {0.001, 0.01, 0.1, 0.05, 1.0, 1.0}},
                      TBadBounds{"AboveOne", {0.001, 0.01, 0.1, 0.5, 1.0, 1.5}},
                      TBadBounds{"Negative", {-0.001, 0.01, 0.1, 0.5, 1.0, 1.0}},
                      TBadBounds{"NotANumber", {0.001, std::nan(""), 0.1, 0.5, 1.0, 1.0}},
                      TBadBounds{"Infinite", {0.001, 0.01, 0.1, 0.5, 1.0, std::numeric_limits<double>::infinity()}}),
    TByName());

TEST(RefusedCounts, OneCountPerClassAndOnePlantCountPerAbundanceClass) {
  TTransition transition;
  transition.SetRanges(ChangeBounds);
  EXPECT_THROW(transition.SetCounts(std::array<std::int64_t, 5>{1, 1, 1, 1, 1}), std::invalid_argument);
  EXPECT_FALSE(transition.IsReady());
  TPopulation population;
  EXPECT_THROW(population.Setup(ClassPlants, std::array<std::int32_t, 3>{1, 1, 1}), std::invalid_argument);
  EXPECT_FALSE(population.IsReady());
}

#ifndef NDEBUG
// Drawing from a distribution that was never built would run on stale or
// zero probabilities without a word.
TEST(BrokenOrderDeathTest, RunsNeedAReadyDistribution) {
  TTransition transition;
  transition.SetRanges(ChangeBounds);
  TPopulation population;
  TRunTally tally;
  const std::array<std::int32_t, 4> abundance{1, 0, 0, 0};
  EXPECT_DEATH(SimulateRun(population, transition, abundance, tally), "IsReady");
  EXPECT_DEATH(transition.ChangeCount(3), "FReady");
}
#endif

}  // namespace
