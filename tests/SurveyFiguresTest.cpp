// A fixed set of surveys, thousands of runs each after a fresh start: every
// extinction count, every rate and the final random state must be those
// recorded on x86-64, on whichever machine the model runs.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "model/uPopulation.h"
#include "model/uSimulation.h"
#include "model/uTransition.h"

namespace {

struct Survey {
  std::array<std::int32_t, 4> abundance;
  std::array<std::int32_t, 6> changes;  // as entered, before the added died-out mesh
  std::int32_t runs;
  std::array<std::int32_t, 11> extinctRuns;
  std::array<std::int32_t, 11> tenthsOfPercent;
  std::uint32_t finalState;
};

// The reference survey, the window's examples and 36 random surveys; for the
// random ones each abundance class holds 0, up to 10 or up to 60 meshes, and
// each change class 0 or up to 60 meshes, now and then 500 to 2000 or a
// negative count.
const std::vector<Survey> Surveys{
#include "tests/SurveyFigures.inc"
};

void PrintTo(const Survey& s, std::ostream* os) {
  *os << "abundance";
  for (std::int32_t a : s.abundance) *os << " " << a;
  *os << ", changes";
  for (std::int32_t c : s.changes) *os << " " << c;
}

class RecordedSurveys : public ::testing::TestWithParam<Survey> {};

TEST_P(RecordedSurveys, GiveTheRecordedRatesAndFinalState) {
  const Survey& survey = GetParam();
  TTransition transition;
  transition.SetRanges(ChangeBounds);
  transition.SetCounts(WeighedChanges(survey.changes));
  ASSERT_TRUE(transition.IsReady());
  TPopulation population;
  TRunTally tally;
  SimulateRuns(population, transition, survey.abundance, survey.runs, tally, [](const TTrajectory&) {});

  std::array<std::int32_t, 11> tenths{};
  for (std::size_t i = 0; i < tenths.size(); ++i)
    tenths[i] = ExtinctTenthsOfPercent(tally.ExtinctCounts[i], tally.RunCount);
  EXPECT_EQ(tally.ExtinctCounts, survey.extinctRuns);
  EXPECT_EQ(tenths, survey.tenthsOfPercent);
  EXPECT_EQ(transition.Random().Seed, survey.finalState);
}

INSTANTIATE_TEST_SUITE_P(Surveys, RecordedSurveys, ::testing::ValuesIn(Surveys));

}  // namespace
