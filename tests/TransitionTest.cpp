#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>

#include "model/uTransition.h"
#include "tests/Distributions.h"
#include "tests/RandomStates.h"

namespace {

TEST(RandomSource, FirstDrawsAfterStartFollowTheRecurrence) {
  TRandomSource random;
  EXPECT_EQ(random.NextUniform(), 0x1p-32);
  EXPECT_EQ(random.NextUniform(), 134775814.0 * 0x1p-32);
  EXPECT_EQ(random.Seed, 134775814u);
  random.NextUniform();
  EXPECT_EQ(random.Seed, 134775814u * 134775813u + 1u);
  // The state wraps modulo 2^32 and the value stays below 1.
  random.Seed = 0xFFFFFFFFu;
  const double u = random.NextUniform();
  EXPECT_EQ(random.Seed, 0xFFFFFFFFu * 134775813u + 1u);
  EXPECT_LT(u, 1.0);
}

TEST(RandomSource, LargestDrawIsOneMinusTwoToTheMinus32) {
  TRandomSource random;
  random.Seed = StateBefore(0xFFFFFFFFu, 1);
  EXPECT_EQ(random.NextUniform(), 1.0 - 0x1p-32);
}

TEST(SetCounts, CumulativeValuesAreRoundedOnlyWhenStored) {
  const TTransition diedOut = MakeTransition({1, 0, 0, 0, 0, 0});
  for (double c : diedOut.Cumulative()) EXPECT_EQ(c, 1.0);

  const TTransition even = MakeTransition({1, 1, 1, 1, 1, 1});
  const auto cum = even.Cumulative();
  EXPECT_EQ(cum[0], 1.0 / 6.0);
  EXPECT_EQ(cum[5], 1.0 - 0x1p-53);
  EXPECT_GT(cum[5], 1.0 - 0x1p-32) << "no draw can fall past the last class";
}

TEST(SetCounts, SumOfZeroOrLessLeavesNotReadyAndKeepsThePreviousValues) {
  TTransition transition = MakeTransition({1, 1, 0, 0, 0, 0});
  ASSERT_TRUE(transition.IsReady());
  for (const Counts& counts : {Counts{}, Counts{-3, 1, 1, 0, 0, 0}}) {
    transition.SetCounts(counts);
    EXPECT_FALSE(transition.IsReady());
    EXPECT_EQ(transition.Cumulative()[0], 0.5);
    EXPECT_EQ(transition.Cumulative()[5], 1.0);
  }
}

TEST(SetCounts, SumIsFormedWithoutWrapping) {
  // Two counts of 2^31 - 1 sum past the 32-bit range.
  const TTransition transition = MakeTransition({2147483647, 2147483647, 0, 0, 0, 0});
  ASSERT_TRUE(transition.IsReady());
  EXPECT_EQ(transition.Cumulative()[0], 0.5);
  EXPECT_EQ(transition.Cumulative()[5], 1.0);
}

TEST(SetCounts, RejectsAWrongNumberOfCounts) {
  TTransition transition;
  transition.SetRanges(ChangeBounds);
  const std::array<std::int64_t, 4> tooFew{1, 1, 1, 1};
  EXPECT_THROW(transition.SetCounts(tooFew), std::invalid_argument);
  EXPECT_FALSE(transition.IsReady());
}

struct ClassDraws {
  int cls;
  std::int32_t plants;
  std::int32_t expected;  // with the draws after a fresh start
  unsigned draws;
};

void PrintTo(const ClassDraws& c, std::ostream* os) { *os << "class " << c.cls << ", " << c.plants << " plants"; }

class DrawsPerClass : public ::testing::TestWithParam<ClassDraws> {};

TEST_P(DrawsPerClass, ConsumesOneDrawInTheDiedOutClassAndTwoElsewhere) {
  const ClassDraws c = GetParam();
  TTransition transition = MakeTransition(OnlyClass(c.cls));
  EXPECT_EQ(transition.ChangeCount(c.plants), c.expected);
  EXPECT_EQ(transition.Random().Seed, StateAfter(0, c.draws));
}

// After a fresh start the ratio draw is 134775814 / 2^32, about 0.0314 of the way
// through the class's range.
INSTANTIATE_TEST_SUITE_P(Classes, DrawsPerClass,
                         ::testing::Values(ClassDraws{0, 999, 0, 1},      // 0.999 plants: gone
                                           ClassDraws{0, 3162, 3, 1},     // 3.162 survives the factor 1.0
                                           ClassDraws{1, 3162, 0, 2},     // 3162 * 0.00128^2 < 1
                                           ClassDraws{2, 3162, 0, 2},     // ratio 0.0128: 40.6 * 0.0128 < 1
                                           ClassDraws{3, 3162, 356, 2},   // ratio 0.1126
                                           ClassDraws{4, 3162, 1631, 2},  // ratio 0.5157
                                           ClassDraws{5, 3162, 3162, 2},  // kept, yet two draws
                                           ClassDraws{5, 1, 1, 2}, ClassDraws{4, 0, 0, 0},  // empty meshes take no draw
                                           ClassDraws{4, -5, 0, 0}));

struct DiedOutCase {
  std::int32_t plants;
  std::int32_t expected;
};

void PrintTo(const DiedOutCase& c, std::ostream* os) { *os << c.plants << " plants"; }

class DiedOutClass : public ::testing::TestWithParam<DiedOutCase> {};

// The died-out class keeps round(p * 0.001) plants when p * 0.001 >= 1.
TEST_P(DiedOutClass, KeepsARoundedThousandthOfLargeMeshes) {
  TTransition transition = MakeTransition(OnlyClass(0));
  EXPECT_EQ(transition.ChangeCount(GetParam().plants), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Thresholds, DiedOutClass,
                         ::testing::Values(DiedOutCase{3, 0}, DiedOutCase{999, 0}, DiedOutCase{1000, 1},
                                           DiedOutCase{1499, 1}, DiedOutCase{1500, 2}, DiedOutCase{3162, 3},
                                           DiedOutCase{2147483647, 2147484}));

struct RatioCase {
  std::uint32_t ratioState;  // the state whose draw gives the ratio
  std::int32_t expected;
};

void PrintTo(const RatioCase& c, std::ostream* os) { *os << "ratio state " << c.ratioState; }

class SurvivalTest : public ::testing::TestWithParam<RatioCase> {};

// Three plants falling to between 1/2 and the former number: the new count
// must survive the same ratio once more, not merely round to a plant.
TEST_P(SurvivalTest, ThreePlantsInTheClassDownToOne) {
  TTransition transition = MakeTransition(OnlyClass(4));
  transition.Random().Seed = StateBefore(GetParam().ratioState, 2);
  EXPECT_EQ(transition.ChangeCount(3), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Ratios, SurvivalTest,
                         ::testing::Values(RatioCase{858993459, 2},   // ratio 0.6: 1.8 * 0.6 >= 1, keeps 2
                                           RatioCase{429496730, 0},   // ratio 0.55: 1.65 * 0.55 < 1
                                           RatioCase{0, 0},           // ratio 0.5: 1.5 * 0.5 < 1
                                           RatioCase{0xFFFFFFFFu, 3}  // ratio just below 1
                                           ));

TEST(ChangeCount, FirstDrawFallsIntoTheLowestClassWithPositiveProbability) {
  // A negative died-out count makes the first cumulative value negative.
  TTransition transition = MakeTransition({-1, 2, 0, 0, 0, 1});
  ASSERT_TRUE(transition.IsReady());
  transition.ChangeCount(5);
  EXPECT_EQ(transition.Random().Seed, StateAfter(0, 2)) << "class 1 draws a ratio";
}

TEST(ChangeCount, NonMonotonicCumulativeValuesSelectTheFirstClassAboveTheDraw) {
  // Cumulative 1.0, 0.0, 0.0, 1.0, ...: every draw is below the first value.
  TTransition transition = MakeTransition({2, -2, 0, 1, 0, 1});
  for (int i = 0; i < 50; ++i) transition.ChangeCount(999);
  EXPECT_EQ(transition.Random().Seed, StateAfter(0, 50));
}

TEST(ChangeCount, DrawAboveTheLastCumulativeValueFallsIntoTheLastClass) {
  // Cancelling counts leave the last cumulative value visibly below 1 and
  // every other one below 0.
  TTransition transition = MakeTransition({-1999999999, 0, 0, 0, 0, 2000000002});
  const double last = transition.Cumulative()[5];
  ASSERT_LT(last, 1.0 - 0x1p-32) << "the fixture needs a last value below the largest draw";
  transition.Random().Seed = StateBefore(0xFFFFFFFFu, 1);
  EXPECT_EQ(transition.ChangeCount(77), 77);
  EXPECT_EQ(transition.Random().Seed, StateAfter(0xFFFFFFFFu, 1));
}

}  // namespace
